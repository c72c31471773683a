// The terminal under the program: sizes and resizes, eight and 256 colours,
// a locale without UTF-8, every code page 437 byte as a glyph and never as a
// control character, keys that must stay keys, signals and a hang-up.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <sstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "e2e_support.h"
#include "pty_terminal.h"
#include "terminal_modes.h"

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

// The glyph of every code page 437 byte; 0 and 255 show as blanks.
constexpr std::array<char32_t, 256> kGlyph = {
    U' ',    U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•', U'◘', U'○', U'◙', U'♂', U'♀', U'♪', U'♫', U'☼',
    U'►',    U'◄', U'↕', U'‼', U'¶', U'§', U'▬', U'↨', U'↑', U'↓', U'→', U'←', U'∟', U'↔', U'▲', U'▼',
    U' ',    U'!', U'"', U'#', U'$', U'%', U'&', U'\'', U'(', U')', U'*', U'+', U',', U'-', U'.', U'/',
    U'0',    U'1', U'2', U'3', U'4', U'5', U'6', U'7', U'8', U'9', U':', U';', U'<', U'=', U'>', U'?',
    U'@',    U'A', U'B', U'C', U'D', U'E', U'F', U'G', U'H', U'I', U'J', U'K', U'L', U'M', U'N', U'O',
    U'P',    U'Q', U'R', U'S', U'T', U'U', U'V', U'W', U'X', U'Y', U'Z', U'[', U'\\', U']', U'^', U'_',
    U'`',    U'a', U'b', U'c', U'd', U'e', U'f', U'g', U'h', U'i', U'j', U'k', U'l', U'm', U'n', U'o',
    U'p',    U'q', U'r', U's', U't', U'u', U'v', U'w', U'x', U'y', U'z', U'{', U'|', U'}', U'~', U'⌂',
    U'Ç',    U'ü', U'é', U'â', U'ä', U'à', U'å', U'ç', U'ê', U'ë', U'è', U'ï', U'î', U'ì', U'Ä', U'Å',
    U'É',    U'æ', U'Æ', U'ô', U'ö', U'ò', U'û', U'ù', U'ÿ', U'Ö', U'Ü', U'¢', U'£', U'¥', U'₧', U'ƒ',
    U'á',    U'í', U'ó', U'ú', U'ñ', U'Ñ', U'ª', U'º', U'¿', U'⌐', U'¬', U'½', U'¼', U'¡', U'«', U'»',
    U'░',    U'▒', U'▓', U'│', U'┤', U'╡', U'╢', U'╖', U'╕', U'╣', U'║', U'╗', U'╝', U'╜', U'╛', U'┐',
    U'└',    U'┴', U'┬', U'├', U'─', U'┼', U'╞', U'╟', U'╚', U'╔', U'╩', U'╦', U'╠', U'═', U'╬', U'╧',
    U'╨',    U'╤', U'╥', U'╙', U'╘', U'╒', U'╓', U'╫', U'╪', U'┘', U'┌', U'█', U'▄', U'▌', U'▐', U'▀',
    U'α',    U'ß', U'Γ', U'π', U'Σ', U'σ', U'µ', U'τ', U'Φ', U'Θ', U'Ω', U'δ', U'∞', U'φ', U'ε', U'∩',
    U'≡',    U'±', U'≥', U'≤', U'⌠', U'⌡', U'÷', U'≈', U'°', U'∙', U'·', U'√', U'ⁿ', U'²', U'■', U' ',
};

std::string Hex(std::string_view bytes) {
  std::string out;
  char buf[4];
  for (unsigned char c : bytes) {
    std::snprintf(buf, sizeof buf, "%02X ", c);
    out += buf;
  }
  return out;
}

// Bytes 0x80 to 0x9F that are not part of a well-formed UTF-8 sequence: a
// C1 control as a terminal would take it. Returns the first one's offset.
std::optional<size_t> LoneC1(std::string_view raw) {
  for (size_t i = 0; i < raw.size();) {
    const unsigned char c = static_cast<unsigned char>(raw[i]);
    size_t n = c < 0x80 ? 1 : c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    for (size_t k = 1; k < n; ++k)
      if (i + k >= raw.size() || (static_cast<unsigned char>(raw[i + k]) & 0xC0) != 0x80) n = 0;
    if (n == 0) {
      if (c >= 0x80 && c <= 0x9F) return i;
      n = 1;
    }
    i += n;
  }
  return std::nullopt;
}

std::optional<size_t> HighByte(std::string_view raw) {
  for (size_t i = 0; i < raw.size(); ++i)
    if (static_cast<unsigned char>(raw[i]) >= 0x80) return i;
  return std::nullopt;
}

// ---------------------------------------------------------------------------
// Size


// The notice's three rows on a terminal that is too small, each cut to its
// width; the last asks "Save Config ? [Y/N]" once Esc was pressed with a
// configuration loaded.
std::vector<std::string> Notice(int cols, int rows, bool asking = false) {
  std::vector<std::string> lines = {"dvcfg needs a terminal of at least 80 x 24",
                                    "(this one is " + std::to_string(cols) + " x " + std::to_string(rows) + ").",
                                    asking ? kSavePrompt : "Make it larger, or press Esc to leave."};
  for (std::string& line : lines) {
    line = line.substr(0, static_cast<size_t>(cols));
    line.erase(line.find_last_not_of(' ') + 1);
  }
  return lines;
}

::testing::AssertionResult ShowsNotice(const PtyTerminal& t, bool asking = false) {
  std::vector<std::string> want = Notice(t.Cols(), t.Rows(), asking);
  want.resize(static_cast<size_t>(t.Rows()));
  if (t.ScreenLines() == want) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "not the notice" << (asking ? " asking" : "") << "\n" << t.ScreenDump();
}

struct Size {
  int cols, rows;
};

void PrintTo(const Size& s, std::ostream* os) { *os << s.cols << " x " << s.rows; }

class SmallTerminal : public ::testing::TestWithParam<Size> {};

// Shows the size notice, acts on no key but Esc meanwhile, and repaints the
// page once the terminal is large enough again.
TEST_P(SmallTerminal, NoticeNoKeyRepaint) {
  const Size s = GetParam();
  TempBbs bbs;
  PtyTerminal t;
  StartProgram(t, bbs.Path(), {}, s.cols, s.rows);
  EXPECT_TRUE(Eventually(t, [](const PtyTerminal& pt) { return ShowsNotice(pt); }));

  // Keys that would pass the title and choose in the menu do nothing.
  ASSERT_TRUE(t.SendKeys(" \rq"));
  ASSERT_TRUE(t.WaitQuiet(300ms, 5s));
  EXPECT_FALSE(Exists(bbs.File("DV.CFG"))) << "a key passed the title screen";
  EXPECT_TRUE(ShowsNotice(t));

  t.Resize(80, 25);
  ASSERT_TRUE(WaitForTitle(t));
  EXPECT_TRUE(Eventually(t, [](const PtyTerminal& pt) { return TitleScreenShown(pt); }));
  ASSERT_TRUE(TitleToMenu(t));
}

INSTANTIATE_TEST_SUITE_P(Sizes, SmallTerminal, ::testing::Values(Size{79, 25}, Size{80, 23}, Size{40, 10}),
                         [](const auto& info) {
                           return std::to_string(info.param.cols) + "x" + std::to_string(info.param.rows);
                         });

// Esc on the notice before the configuration is loaded: the end at once,
// nothing written, the farewell on the shell's screen.
TEST(SmallTerminal, EscBeforeLoadingEndsAtOnce) {
  TempBbs bbs;
  PtyTerminal t;
  StartProgram(t, bbs.Path(), {}, 60, 20);
  ASSERT_TRUE(Eventually(t, [](const PtyTerminal& pt) { return ShowsNotice(pt); }));
  ASSERT_TRUE(t.SendKey(Key::kEsc));
  const auto status = WaitForEnd(t);
  ASSERT_TRUE(status) << t.ScreenDump();
  EXPECT_EQ(*status, ExitStatus::Exited(0));
  EXPECT_FALSE(Exists(bbs.File("DV.CFG")));
  EXPECT_TRUE(TerminalRestored(t));
  EXPECT_EQ(t.RowTextTrimmed(1), kFarewell) << t.ScreenDump();
}

// Esc on the notice once the configuration is loaded asks whether to save:
// Esc goes back to the notice, Y saves (the file replaced by the save's new
// one), N leaves it as it was.
TEST(SmallTerminal, EscAfterLoadingAsksToSave) {
  for (const char* answer : {"y", "N"}) {
    SCOPED_TRACE(answer);
    TempBbs bbs;
    PtyTerminal t;
    StartProgram(t, bbs.Path());
    ASSERT_TRUE(WaitForTitle(t));
    ASSERT_TRUE(TitleToMenu(t));
    struct stat loaded {};
    ASSERT_EQ(stat(bbs.File("DV.CFG").c_str(), &loaded), 0);
    t.Resize(70, 20);
    ASSERT_TRUE(Eventually(t, [](const PtyTerminal& pt) { return ShowsNotice(pt); }));
    ASSERT_TRUE(t.SendKey(Key::kEsc));
    ASSERT_TRUE(Eventually(t, [](const PtyTerminal& pt) { return ShowsNotice(pt, true); }));
    ASSERT_TRUE(t.SendKey(Key::kEsc));
    ASSERT_TRUE(Eventually(t, [](const PtyTerminal& pt) { return ShowsNotice(pt); }));
    ASSERT_TRUE(t.SendKeys("\r"));
    ASSERT_TRUE(t.SendKey(Key::kEsc));
    ASSERT_TRUE(Eventually(t, [](const PtyTerminal& pt) { return ShowsNotice(pt, true); }));
    ASSERT_TRUE(t.SendKeys(answer));
    const auto status = WaitForEnd(t);
    ASSERT_TRUE(status) << t.ScreenDump();
    EXPECT_EQ(*status, ExitStatus::Exited(0));
    struct stat after {};
    ASSERT_EQ(stat(bbs.File("DV.CFG").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino != loaded.st_ino, *answer == 'y') << "saved or not";
    EXPECT_EQ(ReadFile(bbs.File("DV.CFG")), DefaultConfig());
    EXPECT_TRUE(TerminalRestored(t));
    EXPECT_TRUE(t.ScreenContains(kFarewell)) << t.ScreenDump();
  }
}

// The 80 x 25 page as it was, and everything beyond it blank black.
::testing::AssertionResult ShowsPage(const PtyTerminal& t, const std::vector<ShownCell>& page) {
  if (t.Cells() != page) return ::testing::AssertionFailure() << "the page differs\n" << t.ScreenDump();
  for (int row = 1; row <= t.Rows(); ++row)
    for (int col = row > 25 ? 1 : 81; col <= t.Cols(); ++col)
      if (t.CellChar(col, row) != U' ' || t.CellBg(col, row) != VgaOf(0))
        return ::testing::AssertionFailure() << "not blank black at " << col << "," << row << "\n" << t.ScreenDump();
  return ::testing::AssertionSuccess();
}

TEST(Resize, DuringAScreenRepaintsItExactly) {
  TempBbs bbs;
  PtyTerminal t;
  StartProgram(t, bbs.Path());
  ASSERT_TRUE(WaitForTitle(t));
  ASSERT_TRUE(TitleToMenu(t));
  const std::vector<ShownCell> menu = t.Cells();

  // Larger: the page stays in the top-left corner, the rest blank.
  t.Resize(120, 40);
  EXPECT_TRUE(Eventually(t, [&](const PtyTerminal& pt) { return ShowsPage(pt, menu); }));

  // Too small: the notice; Esc there asks to save, Esc again goes back.
  t.Resize(70, 20);
  ASSERT_TRUE(Eventually(t, [](const PtyTerminal& pt) { return ShowsNotice(pt); }));
  ASSERT_TRUE(t.SendKey(Key::kEsc));
  ASSERT_TRUE(Eventually(t, [](const PtyTerminal& pt) { return ShowsNotice(pt, true); }));
  ASSERT_TRUE(t.SendKey(Key::kEsc));
  ASSERT_TRUE(Eventually(t, [](const PtyTerminal& pt) { return ShowsNotice(pt); }));

  // Back to 80 x 25: the menu exactly as it was, still waiting for its key.
  t.Resize(80, 25);
  EXPECT_TRUE(Eventually(t, [&](const PtyTerminal& pt) { return ShowsPage(pt, menu); }));
  ASSERT_TRUE(t.WaitQuiet(200ms, 5s));
  EXPECT_FALSE(t.ScreenContains(kSavePrompt));
  ASSERT_TRUE(MenuToSavePrompt(t));
}

TEST(Resize, AtTheTitleRepaintsEveryCell) {
  TempBbs bbs;
  PtyTerminal t;
  StartProgram(t, bbs.Path(), {}, 100, 30);
  ASSERT_TRUE(WaitForTitle(t));
  EXPECT_TRUE(TitleScreenShown(t));
  t.Resize(81, 26);
  EXPECT_TRUE(Eventually(t, [](const PtyTerminal& pt) { return TitleScreenShown(pt); }));
}

// ---------------------------------------------------------------------------
// Colours

struct Terminal {
  const char* term;
  Palette palette;
};

void PrintTo(const Terminal& t, std::ostream* os) { *os << t.term; }

class Colours : public ::testing::TestWithParam<Terminal> {};

TEST_P(Colours, EveryCellOfTheTitleInItsColours) {
  TempBbs bbs;
  PtyTerminal t;
  StartProgram(t, bbs.Path(), {{"TERM", GetParam().term}});
  ASSERT_TRUE(WaitForTitle(t));
  EXPECT_TRUE(TitleScreenShown(t, GetParam().palette));
  ASSERT_TRUE(TitleToMenu(t));
  ASSERT_TRUE(MenuToSavePrompt(t));
  ASSERT_TRUE(t.SendKeys("n"));
  auto status = WaitForEnd(t);
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, ExitStatus::Exited(0));
  EXPECT_TRUE(TerminalRestored(t));
}

INSTANTIATE_TEST_SUITE_P(Terms, Colours,
                         ::testing::Values(Terminal{"xterm", Palette::kVga}, Terminal{"putty", Palette::kVga},
                                           Terminal{"screen", Palette::kEight},
                                           Terminal{"xterm-16color", Palette::kSixteen},
                                           Terminal{"xterm-256color", Palette::kVga}),
                         [](const auto& info) {
                           std::string name = info.param.term;
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

// ---------------------------------------------------------------------------
// Locale

struct Locale {
  const char* name;
  EnvOverrides env;
  Palette palette;
};

void PrintTo(const Locale& l, std::ostream* os) { *os << l.name; }

class NonUtf8Locale : public ::testing::TestWithParam<Locale> {};

// Draws the frames in the terminal's line drawing and sends no byte above 127.
TEST_P(NonUtf8Locale, LineDrawingNoByteAbove127) {
  TempBbs bbs;
  PtyTerminal t;
  StartProgram(t, bbs.Path(), GetParam().env);
  ASSERT_TRUE(WaitForTitle(t));
  EXPECT_TRUE(TitleScreenShown(t, GetParam().palette, Glyphs::kLineDrawing));
  ASSERT_TRUE(TitleToMenu(t));
  ASSERT_TRUE(MenuToSavePrompt(t));
  ASSERT_TRUE(t.SendKeys("n"));
  auto status = WaitForEnd(t);
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, ExitStatus::Exited(0));
  EXPECT_EQ(t.RowTextTrimmed(1), kFarewell);
  const auto high = HighByte(t.RawOutput());
  EXPECT_FALSE(high) << "byte above 127 at " << *high << ": " << Hex(t.RawOutput().substr(*high, 16));
  // The terminal library repeats single-byte glyphs (line drawing, here)
  // where the description has a repeat: many emulators show that wrong, and
  // the program takes it out of the description.
  static const std::regex kRepeat("\x1b\\[[0-9]+b");
  EXPECT_FALSE(std::regex_search(t.RawOutput(), kRepeat)) << "a repeat (REP) was sent";
}

// xterm-256color and putty-256color have a "repeat character" capability.
INSTANTIATE_TEST_SUITE_P(
    Locales, NonUtf8Locale,
    ::testing::Values(Locale{"LangC", {{"LANG", "C"}, {"TERM", "xterm-256color"}}, Palette::kVga},
                      Locale{"LcAllC", {{"LANG", "C.UTF-8"}, {"LC_ALL", "C"}, {"TERM", "putty-256color"}},
                             Palette::kVga},
                      Locale{"NoLocale", {{"LANG", std::nullopt}, {"TERM", "xterm-color"}}, Palette::kEight}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Glyphs: every byte a file can put on the page

// An escape sequence and two C1 controls that a terminal would obey.
const std::string kHostile = std::string("\x1b[99X") + "\x9b" "9Y" "\x9d" "Z";

// The five text settings of the Miscellaneous screen: the bytes 0 to 255 in
// order, then the hostile bytes.
struct TextField {
  size_t offset;  // of the length byte in DV.CFG
  int row;        // where the screen shows it, from column 17
};
constexpr TextField kFields[5] = {{12, 6}, {68, 7}, {3284, 8}, {3342, 10}, {3400, 13}};

std::string FieldBytes(int field) {
  std::string bytes;
  for (int b = field * 55; b < std::min(256, field * 55 + 55); ++b) bytes += static_cast<char>(b);
  if (field == 4) bytes += kHostile;
  return bytes;
}

std::string AllBytesConfig() {
  std::string cfg = DefaultConfig();
  for (int f = 0; f < 5; ++f) {
    const std::string bytes = FieldBytes(f);
    cfg[kFields[f].offset] = static_cast<char>(bytes.size());
    cfg.replace(kFields[f].offset + 1, bytes.size(), bytes);
  }
  return cfg;
}

void OpenMiscellaneous(PtyTerminal& t, const std::string& dir, const EnvOverrides& env) {
  WriteFile(dir + "/DV.CFG", AllBytesConfig());
  StartProgram(t, dir, env);
  ASSERT_TRUE(WaitForTitle(t));
  ASSERT_TRUE(TitleToMenu(t));
  ASSERT_TRUE(t.SendKeys("\r"));  // Miscellaneous, the first entry
  ASSERT_TRUE(t.WaitForText("Log-File", 10s)) << t.ScreenDump();
  ASSERT_TRUE(t.WaitQuiet(200ms, 5s));
}

TEST(PageGlyphs, EveryByteShowsAsItsGlyphAndNoneAsAControl) {
  TempBbs bbs;
  PtyTerminal t;
  OpenMiscellaneous(t, bbs.Path(), {});
  for (int f = 0; f < 5; ++f) {
    const std::string bytes = FieldBytes(f);
    for (size_t i = 0; i < bytes.size(); ++i) {
      const unsigned char b = static_cast<unsigned char>(bytes[i]);
      EXPECT_EQ(t.CellChar(17 + static_cast<int>(i), kFields[f].row), kGlyph[b])
          << "byte " << int(b) << " at column " << 17 + i << ", row " << kFields[f].row << "\n"
          << t.ScreenDump();
    }
    // Nothing was shifted: the field's closing bracket stands where it belongs.
    EXPECT_EQ(t.CellChar(72, kFields[f].row), U']') << t.ScreenDump();
  }
  EXPECT_EQ(t.RawOutput().find("\x1b[99X"), std::string::npos) << "the file's escape sequence reached the terminal";
  const auto c1 = LoneC1(t.RawOutput());
  EXPECT_FALSE(c1) << "C1 control at " << *c1 << ": " << Hex(t.RawOutput().substr(*c1 - 8, 16));
}

TEST(PageGlyphs, WithoutUtf8EveryByteIsPrintableAsciiOrLineDrawing) {
  TempBbs bbs;
  PtyTerminal t;
  OpenMiscellaneous(t, bbs.Path(), {{"LANG", "C"}, {"TERM", "screen-256color"}});  // no repeats, as above
  // The glyphs of the terminal's line-drawing set.
  const std::u32string lineDrawing = U"┌┐└┘─│┼├┤┬┴▒";
  const std::pair<unsigned char, char32_t> shouldBeLines[] = {{196, U'─'}, {179, U'│'}, {218, U'┌'},
                                                               {191, U'┐'}, {192, U'└'}, {217, U'┘'},
                                                               {197, U'┼'}, {205, U'─'}, {186, U'│'}};
  for (int f = 0; f < 5; ++f) {
    const std::string bytes = FieldBytes(f);
    for (size_t i = 0; i < bytes.size(); ++i) {
      const unsigned char b = static_cast<unsigned char>(bytes[i]);
      const char32_t shown = t.CellChar(17 + static_cast<int>(i), kFields[f].row);
      const bool ascii = shown >= 0x20 && shown < 0x7F;
      EXPECT_TRUE(ascii || lineDrawing.find(shown) != std::u32string::npos)
          << "byte " << int(b) << " shows as U+" << std::hex << unsigned(shown) << std::dec;
      if (b >= 0x20 && b < 0x7F) {
        EXPECT_EQ(shown, char32_t(b)) << "ASCII byte " << int(b);
      }
      for (auto [from, want] : shouldBeLines) {
        if (b == from) {
          EXPECT_EQ(shown, want) << "byte " << int(b);
        }
      }
    }
    EXPECT_EQ(t.CellChar(72, kFields[f].row), U']') << t.ScreenDump();
  }
  const auto high = HighByte(t.RawOutput());
  EXPECT_FALSE(high) << "byte above 127 at " << *high << ": " << Hex(t.RawOutput().substr(*high, 16));
  EXPECT_EQ(t.RawOutput().find("\x1b[99X"), std::string::npos);
}

// The error screen of an unreachable Remote-Access directory shows the path,
// and it stays in the shell after the end: the hostile bytes as glyphs there
// too. The settings are written back first.
TEST(PageGlyphs, ErrorScreenShowsTheFilesBytesAsGlyphsAndLeavesThemSo) {
  TempBbs bbs;
  std::string cfg = DefaultConfig();
  const std::string path = "C:\\NO" + kHostile + "\x07\x08\r\nWHERE";
  cfg[12] = static_cast<char>(path.size());
  cfg.replace(13, path.size(), path);
  WriteFile(bbs.File("DV.CFG"), cfg);

  PtyTerminal t;
  StartProgram(t, bbs.Path());
  ASSERT_TRUE(WaitForTitle(t));
  ASSERT_TRUE(TitleToMenu(t));
  ASSERT_TRUE(t.SendKey(Key::kDown));
  ASSERT_TRUE(t.SendKey(Key::kDown));
  ASSERT_TRUE(t.SendKey(Key::kEnter));  // Lists Management: the list chooser
  ASSERT_TRUE(t.WaitQuiet(200ms, 5s));
  ASSERT_TRUE(t.SendKey(Key::kEnter));  // list 1: its areas are read
  auto status = WaitForEnd(t);
  ASSERT_TRUE(status) << t.ScreenDump();
  EXPECT_EQ(*status, ExitStatus::Exited(0));

  EXPECT_EQ(t.Find(" Unable to access directory : C:\\NO\u2190[99X\u00a29Y\u00a5Z\u2022\u25d8\u266a\u25d9WHERE"),
            (CellPos{10, 7}))
      << t.ScreenDump();
  EXPECT_EQ(t.RowTextTrimmed(10), kFarewell) << t.ScreenDump();
  EXPECT_EQ(t.RawOutput().find("\x1b[99X"), std::string::npos);
  EXPECT_EQ(t.RawOutput().find("\x07"), std::string::npos);
  const auto c1 = LoneC1(t.RawOutput());
  EXPECT_FALSE(c1) << "C1 control at " << *c1;
  EXPECT_EQ(FileDifference(ReadFile(bbs.File("DV.CFG")), cfg), "");
}

// ---------------------------------------------------------------------------
// Keys

TEST(Keys, CtrlCZAndBackslashAreKeysNotSignals) {
  TempBbs bbs;
  PtyTerminal t;
  StartProgram(t, bbs.Path());
  ASSERT_TRUE(WaitForTitle(t));
  // Ctrl-C is a key like any other at the title.
  ASSERT_TRUE(t.SendKeys("\x03"));
  ASSERT_TRUE(t.WaitForText("Back to DOS", 10s)) << t.ScreenDump();
  ASSERT_TRUE(t.WaitQuiet(100ms, 5s));
  ASSERT_TRUE(MenuToSavePrompt(t));
  for (const char* key : {"\x03", "\x1a", "\x1c"}) {
    ASSERT_TRUE(t.SendKeys(key));
    ASSERT_TRUE(t.WaitQuiet(200ms, 5s));
    ASSERT_TRUE(t.Running()) << "ended by key " << int(key[0]);
    EXPECT_TRUE(t.ScreenContains(kSavePrompt)) << t.ScreenDump();
  }
  ASSERT_TRUE(t.SendKeys("N"));
  auto status = WaitForEnd(t);
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, ExitStatus::Exited(0));
}

// The menu's highlighted entry: the row whose first cell has a black
// background (the others are on cyan).
int HighlightedEntry(const PtyTerminal& t) {
  int found = 0;
  for (int entry = 1; entry <= 5; ++entry)
    if (t.CellBg(4, 3 + entry) == VgaOf(0)) found = found == 0 ? entry : -1;
  return found;
}

TEST(Keys, CursorKeySequencesAreNeverSplitIntoEscAndLetters) {
  TempBbs bbs;
  PtyTerminal t;
  StartProgram(t, bbs.Path());
  ASSERT_TRUE(WaitForTitle(t));
  ASSERT_TRUE(TitleToMenu(t));
  ASSERT_EQ(HighlightedEntry(t), 1) << t.ScreenDump();
  struct Step {
    Key key;
    int entry;
  };
  for (Step s : {Step{Key::kDown, 2}, Step{Key::kDown, 3}, Step{Key::kEnd, 5}, Step{Key::kUp, 4},
                 Step{Key::kHome, 1}, Step{Key::kPgDn, 5}, Step{Key::kPgUp, 1}}) {
    ASSERT_TRUE(t.SendKey(s.key));
    ASSERT_TRUE(t.WaitFor([&](const PtyTerminal& pt) { return HighlightedEntry(pt) == s.entry; }))
        << "want entry " << s.entry << "\n" << t.ScreenDump();
  }
  // Several sequences in one read.
  ASSERT_TRUE(t.SendKeys("\x1b[B\x1b[B"));
  ASSERT_TRUE(t.WaitFor([](const PtyTerminal& pt) { return HighlightedEntry(pt) == 3; })) << t.ScreenDump();
  ASSERT_TRUE(t.WaitQuiet(200ms, 5s));
  EXPECT_FALSE(t.ScreenContains(kSavePrompt)) << "an Esc was seen in a cursor key";
  EXPECT_TRUE(t.Running());
}

TEST(Keys, ALoneEscIsTakenAtOnce) {
  TempBbs bbs;
  PtyTerminal t;
  StartProgram(t, bbs.Path());
  ASSERT_TRUE(WaitForTitle(t));
  ASSERT_TRUE(TitleToMenu(t));
  const auto sent = Clock::now();
  ASSERT_TRUE(t.SendKey(Key::kEsc));
  ASSERT_TRUE(t.WaitForText(kSavePrompt, 5s)) << t.ScreenDump();
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent);
  // The terminal library would otherwise wait a whole second for more bytes;
  // the bound leaves room for a loaded machine.
  EXPECT_LT(took.count(), 700) << "Esc took " << took.count() << " ms";
}

// Typed text reaches a field as code page 437: RA Path is edited and saved.
struct Typing {
  const char* name;
  EnvOverrides env;
  std::vector<std::string> writes;  // sent apart, with a pause between
  std::string stored;               // what DV.CFG then holds as RaPath
};

void PrintTo(const Typing& t, std::ostream* os) { *os << t.name; }

class TypedText : public ::testing::TestWithParam<Typing> {};

TEST_P(TypedText, ArrivesInTheFieldAsCodePage437) {
  const Typing& p = GetParam();
  TempBbs bbs;
  PtyTerminal t;
  StartProgram(t, bbs.Path(), p.env);
  ASSERT_TRUE(WaitForTitle(t));
  ASSERT_TRUE(TitleToMenu(t));
  ASSERT_TRUE(t.SendKeys("\r"));  // Miscellaneous
  ASSERT_TRUE(t.WaitForText("Log-File", 10s)) << t.ScreenDump();
  ASSERT_TRUE(t.WaitQuiet(100ms, 5s));
  ASSERT_TRUE(t.SendKeys("\r"));  // edit RA Path
  ASSERT_TRUE(t.WaitQuiet(100ms, 5s));
  for (const std::string& w : p.writes) {
    ASSERT_TRUE(t.SendKeys(w));
    std::this_thread::sleep_for(100ms);
  }
  ASSERT_TRUE(t.WaitForText("C:\\RA")) << t.ScreenDump();
  ASSERT_TRUE(t.SendKeys("\r"));
  ASSERT_TRUE(t.WaitQuiet(100ms, 5s));
  ASSERT_TRUE(t.SendKey(Key::kEsc));  // leave Miscellaneous
  ASSERT_TRUE(t.WaitForText("Press ESC to quit", 10s));
  ASSERT_TRUE(t.WaitQuiet(100ms, 5s));
  ASSERT_TRUE(MenuToSavePrompt(t));
  ASSERT_TRUE(t.SendKeys("Y"));
  auto status = WaitForEnd(t);
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, ExitStatus::Exited(0));
  const auto cfg = ReadFile(bbs.File("DV.CFG"));
  ASSERT_TRUE(cfg);
  ASSERT_EQ(cfg->size(), 3456u);
  EXPECT_EQ(Hex(cfg->substr(12, 1 + p.stored.size())), Hex(std::string(1, char(p.stored.size())) + p.stored));
}

INSTANTIATE_TEST_SUITE_P(
    Input, TypedText,
    ::testing::Values(
        // é ü ñ £ ½ ─ ß, then € and ☺ that code page 437 lacks.
        Typing{"Utf8", {}, {"\u00e9\u00fc\u00f1\u00a3\u00bd\u2500\u00df\u20ac\u263aC:\\RA"},
               "\x82\x81\xa4\x9c\xab\xc4\xe1" "C:\\RA"},
        // A character whose bytes come apart (a slow line) is still one.
        Typing{"Utf8InPieces", {}, {"\xc3", "\xa9", "\xe2\x94", "\x80", "C:\\RA"}, "\x82\xc4" "C:\\RA"},
        // Without UTF-8 a byte above 127 is taken as Latin-1.
        Typing{"Latin1", {{"LANG", "C"}, {"TERM", "screen-256color"}}, {"\xe9\xfc" "C:\\RA"}, "\x82\x81" "C:\\RA"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Signals and the end of the terminal

TEST(OrdinaryEnd, GivesTheModesBackAndDrainsPendingInput) {
  TempBbs bbs;
  PtyTerminal t;
  StartProgram(t, bbs.Path());
  const int side = OpenProgramSide(t.Pid());
  ASSERT_GE(side, 0) << std::strerror(errno);
  ASSERT_TRUE(WaitForTitle(t));
  ASSERT_TRUE(TitleToMenu(t));
  ASSERT_TRUE(MenuToSavePrompt(t));
  // The answer and what the user typed on behind it, in one go.
  ASSERT_TRUE(t.SendKeys("Necho SPILLED\r"));
  auto status = t.WaitForExit(10s);
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, ExitStatus::Exited(0));
  struct termios modes {};
  ASSERT_EQ(tcgetattr(side, &modes), 0);
  EXPECT_TRUE(SameModes(modes, FreshModes()));
  int pending = -1;
  ASSERT_EQ(ioctl(side, FIONREAD, &pending), 0);
  EXPECT_EQ(pending, 0) << "typed input left for the shell";
  close(side);
  ReadToClose(t);
}

TEST(OrdinaryEnd, SurvivesBeingStoppedAndContinued) {
  TempBbs bbs;
  PtyTerminal t;
  StartProgram(t, bbs.Path());
  ASSERT_TRUE(WaitForTitle(t));
  ASSERT_TRUE(TitleToMenu(t));
  for (int sig : {SIGSTOP, SIGTSTP}) {
    ASSERT_TRUE(t.Signal(sig));
    std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(t.Signal(SIGCONT));
    ASSERT_TRUE(t.WaitQuiet(200ms, 5s));
    ASSERT_TRUE(t.Running()) << "ended by a stop and continue (signal " << sig << ")";
  }
  ASSERT_TRUE(t.WaitForText("Back to DOS")) << t.ScreenDump();
  ASSERT_TRUE(MenuToSavePrompt(t));
  ASSERT_TRUE(t.SendKeys("n"));
  auto status = WaitForEnd(t);
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, ExitStatus::Exited(0));
}

// CPU seconds the process has used so far.
double CpuSeconds(pid_t pid) {
  const auto text = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  if (!text) return -1;
  // Fields after "(comm)": state is the 3rd field, utime the 14th, stime the 15th.
  std::istringstream in(text->substr(text->rfind(')') + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && in >> field; ++i) {
    if (i == 14) utime = std::stol(field);
    if (i == 15) stime = std::stol(field);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

TEST(Waiting, ForAKeyBurnsNoCpu) {
  TempBbs bbs;
  PtyTerminal t;
  StartProgram(t, bbs.Path());
  ASSERT_TRUE(WaitForTitle(t));
  ASSERT_TRUE(TitleToMenu(t));
  // Also with half a UTF-8 character typed: the rest may never come.
  for (const char* typed : {"", "\xc3"}) {
    ASSERT_TRUE(t.SendKeys(typed));
    const double before = CpuSeconds(t.Pid());
    std::this_thread::sleep_for(1s);
    const double used = CpuSeconds(t.Pid()) - before;
    EXPECT_LT(used, 0.2) << "used " << used << " s of CPU in a second of waiting";
  }
  ASSERT_TRUE(t.SendKeys("\xa9"));  // the character completed: a key the menu ignores
  ASSERT_TRUE(MenuToSavePrompt(t));
}

// The terminal goes away under the program (its window closed): the end of
// a hang-up, at once, not a loop on a dead terminal. Run on a terminal of our
// own, since the master side has to be closed.
struct HangUp {
  const char* name;
  // Whether the program leads the terminal's session (and so gets SIGHUP);
  // otherwise its parent does, and ignores it, and only the failing read
  // tells the program.
  bool leader;
};

void PrintTo(const HangUp& h, std::ostream* os) { *os << h.name; }

class TerminalHangUp : public ::testing::TestWithParam<HangUp> {};

TEST_P(TerminalHangUp, EndsTheProgramAtOnce) {
  TempBbs bbs;
  struct rusage before {};
  getrusage(RUSAGE_CHILDREN, &before);

  struct winsize ws {};
  ws.ws_row = 25;
  ws.ws_col = 80;
  int master = -1;
  const bool leader = GetParam().leader;
  const std::string dir = bbs.Path();
  const pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  ASSERT_GE(pid, 0) << std::strerror(errno);
  if (pid == 0) {
    char* const argv[] = {const_cast<char*>(kBinary), nullptr};
    char* const envp[] = {const_cast<char*>("TERM=xterm-256color"), const_cast<char*>("LANG=C.UTF-8"), nullptr};
    if (chdir(dir.c_str()) != 0) _exit(120);
    if (leader) {
      execve(kBinary, argv, envp);
      _exit(121);
    }
    signal(SIGHUP, SIG_IGN);
    const pid_t program = fork();
    if (program == 0) {
      signal(SIGHUP, SIG_DFL);
      execve(kBinary, argv, envp);
      _exit(121);
    }
    int st = 0;
    waitpid(program, &st, 0);
    _exit(WIFEXITED(st) ? WEXITSTATUS(st) : 200 + WTERMSIG(st));
  }

  // Wait for the title, then close our side of the terminal.
  std::string raw;
  const auto until = Clock::now() + 10s;
  while (raw.find("[Configuration]") == std::string::npos && Clock::now() < until) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 100) > 0) {
      char buf[8192];
      const ssize_t n = read(master, buf, sizeof buf);
      if (n > 0) raw.append(buf, static_cast<size_t>(n));
      if (n <= 0) break;
    }
  }
  ASSERT_NE(raw.find("[Configuration]"), std::string::npos) << "no title screen";
  std::this_thread::sleep_for(100ms);  // into the blocking read
  close(master);

  const auto closed = Clock::now();
  int st = 0;
  pid_t r = 0;
  while ((r = waitpid(pid, &st, WNOHANG)) == 0 && Clock::now() - closed < 5s) std::this_thread::sleep_for(2ms);
  if (r == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &st, 0);
  }
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - closed);
  ASSERT_EQ(r, pid) << "still running 5 s after the hang-up";
  // Normally a matter of milliseconds; the bound allows for a loaded machine.
  EXPECT_LT(took.count(), 2000) << "took " << took.count() << " ms to end";
  ASSERT_TRUE(WIFEXITED(st)) << "killed by signal " << WTERMSIG(st);
  EXPECT_EQ(WEXITSTATUS(st), 128 + SIGHUP);

  struct rusage after {};
  getrusage(RUSAGE_CHILDREN, &after);
  auto seconds = [](const timeval& tv) { return static_cast<double>(tv.tv_sec) + tv.tv_usec / 1e6; };
  const double cpu = seconds(after.ru_utime) + seconds(after.ru_stime) - seconds(before.ru_utime) -
                     seconds(before.ru_stime);
  EXPECT_LT(cpu, 1.0) << "the program burned " << cpu << " s of CPU";
  // Nothing was saved: the configuration is created at load, after the title.
  EXPECT_FALSE(Exists(bbs.File("DV.CFG")));
}

INSTANTIATE_TEST_SUITE_P(Leaders, TerminalHangUp,
                         ::testing::Values(HangUp{"SessionLeader", true}, HangUp{"ChildOfTheShell", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

// NO_COLOR set and not empty: the monochrome look on a terminal of 256
// colours; set but empty, the colours.
TEST(NoColour, GivesTheMonochromeLook) {
  for (const char* value : {"1", ""}) {
    SCOPED_TRACE(std::string("NO_COLOR='") + value + "'");
    TempBbs bbs;
    PtyTerminal t;
    StartProgram(t, bbs.Path(), {{"NO_COLOR", value}});
    ASSERT_TRUE(WaitForTitle(t));
    const bool mono = *value != '\0';
    // The desktop (black on light grey) and the title box (on blue).
    EXPECT_EQ(t.Reverse(40, 5), mono) << t.ScreenDump();
    EXPECT_EQ(t.CellBg(40, 5), mono ? kDefaultColor : VgaOf(7));
    EXPECT_EQ(t.CellFg(35, 11), mono ? kDefaultColor : VgaOf(14));
    EXPECT_EQ(t.Bold(35, 11), mono) << "yellow as bold";
    if (!mono) {
      EXPECT_TRUE(TitleScreenShown(t));
    }
    ASSERT_TRUE(TitleToMenu(t));
    ASSERT_TRUE(LeaveWithoutSaving(t));
  }
}

// The cursor keys put in normal mode at start; on the types of xterm and
// mlterm the meta key sends Esc for the run, its setting kept before and
// given back at the end; elsewhere neither is touched.
TEST(KeyModes, CursorKeysNormalAndTheMetaKeyForTheRun) {
  struct Row {
    const char* term;
    bool meta;
  };
  for (const Row r : {Row{"xterm-256color", true}, Row{"mlterm", true}, Row{"putty-256color", false},
                      Row{"screen-256color", false}}) {
    SCOPED_TRACE(r.term);
    TempBbs bbs;
    PtyTerminal t;
    StartProgram(t, bbs.Path(), {{"TERM", r.term}});
    ASSERT_TRUE(WaitForTitle(t));
    const std::string start = t.RawOutput();
    EXPECT_NE(start.find("\x1b[?1l"), std::string::npos) << "cursor keys in normal mode";
    EXPECT_EQ(start.find("\x1b[?1036s\x1b[?1036h") != std::string::npos, r.meta);
    ASSERT_TRUE(TitleToMenu(t));
    ASSERT_TRUE(LeaveWithoutSaving(t));
    const std::string& all = t.RawOutput();
    EXPECT_EQ(all.find("\x1b[?1036r", start.size()) != std::string::npos, r.meta) << "given back";
    EXPECT_TRUE(TerminalRestored(t));
  }
}

// Without an alternate screen (the Linux console, a vt220) the end clears
// the screen and leaves the farewell on its first row, the shell's next line
// under it.
TEST(NoAlternateScreen, TheFarewellOnTheFirstRow) {
  for (const char* term : {"linux", "vt220"}) {
    SCOPED_TRACE(term);
    TempBbs bbs;
    PtyTerminal t;
    StartProgram(t, bbs.Path(), {{"TERM", term}});
    ASSERT_TRUE(WaitForTitle(t));
    ASSERT_TRUE(TitleToMenu(t));
    ASSERT_TRUE(LeaveWithoutSaving(t));
    ReadToClose(t);
    EXPECT_FALSE(t.AltScreen());
    EXPECT_EQ(t.RowTextTrimmed(1), kFarewell) << t.ScreenDump();
    for (int row = 2; row <= 25; ++row) EXPECT_EQ(t.RowTextTrimmed(row), "") << row << t.ScreenDump();
    EXPECT_EQ(t.CursorPos().row, 2);
  }
}

}  // namespace
}  // namespace e2e
