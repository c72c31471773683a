/*
 * Gives the end-to-end tests their steps and checks: files to read, write and compare, a terminal
 * session to start, drive and end, and a program to run with its output in pipes. The road through
 * a session is StartProgram, WaitForTitle, TitleToMenu, then one of the Leave helpers, each
 * expecting the screen the one before it left. These steps share no state but the PtyTerminal
 * passed in, and report failure as an AssertionResult carrying a screen dump where that helps.
 * TitleScreenShown compares the terminal cell by cell with a page built here from PC character
 * codes and attributes. RunCaptured stands apart and needs no PtyTerminal.
 */
#include "e2e_support.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace e2e {

std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  // For an empty file this insertion sets the failbit of s, which is not looked at, so the result
  // is an empty string and not nullopt.
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) ADD_FAILURE() << "cannot write " << path;
}

bool Exists(const std::string& path) {
  struct stat st;
  // lstat does not follow a link, so a symbolic link counts as existing even when its target is
  // gone.
  return lstat(path.c_str(), &st) == 0;
}

std::vector<std::string> ListDir(const std::string& path) {
  std::vector<std::string> names;
  std::error_code ec;
  // With the error code given, a directory that cannot be opened yields no entries instead of an
  // exception, and the list comes back empty.
  for (const auto& entry : std::filesystem::directory_iterator(path, ec)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// "abc" against "abd" gives "3 bytes, want 3; they part at offset 2: 99, want 100". When one is a
// prefix of the other, the offset is the shorter length and no byte values follow.
std::string FileDifference(const std::optional<std::string>& got, const std::string& want) {
  if (!got) return "no file";
  if (*got == want) return "";
  size_t i = 0;
  while (i < got->size() && i < want.size() && (*got)[i] == want[i]) ++i;
  std::string out = std::to_string(got->size()) + " bytes, want " + std::to_string(want.size()) +
                    "; they part at offset " + std::to_string(i);
  if (i < got->size() && i < want.size())
    out += ": " + std::to_string(static_cast<unsigned char>((*got)[i])) + ", want " +
           std::to_string(static_cast<unsigned char>(want[i]));
  return out;
}

std::string DefaultConfig() {
  std::string b(3456, '\0');
  const unsigned char stamp[6] = {0x81, 0x66, 0x66, 0x66, 0x66, 0x26};
  std::memcpy(&b[0], stamp, 6);
  b[6] = '\x81';  // Remote-Access version 1.0
  b[3340] = 0x1E;  // 30 days back
  const std::string missing = " -=[ This File Can Be ReQuested From The SysOp ! =- ";
  // Strings lie in the record as a length byte followed by the text, here 52 and then 52
  // characters. Each replace swaps equally many bytes, so the record keeps its 3456 bytes and
  // later offsets hold.
  b[3342] = static_cast<char>(missing.size());
  b.replace(3343, missing.size(), missing);
  b[3398] = 0x02;  // statistics everywhere
  b[3400] = 6;
  b.replace(3401, 6, "DV.LOG");
  return b;
}

int AnsiOf(int pc) {
  static constexpr int kBase[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  // The table swaps bits 0 and 2 of the colour, and the brightness bit 8 is added back unchanged:
  // PC 9, bright blue, becomes 4 + 8 = 12.
  return kBase[pc & 7] + (pc & 8);
}

int VgaOf(int pc) {
  // #000000, #0000AA, #00AA00, #00AAAA, #AA0000, #AA00AA, #AA5500, #AAAAAA,
  // #555555, #5555FF, #55FF55, #55FFFF, #FF5555, #FF55FF, #FFFF55, #FFFFFF.
  static constexpr int kNearest[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};
  // The cube entries are 16 + 36r + 6g + b with levels 0 to 5: brown #AA5500 has levels 3, 1, 0
  // and gives 16 + 108 + 6 = 130. The two greys come from the ramp, which starts at 232.
  return kNearest[pc & 15];
}

int ColourIn(Palette palette, int pc) {
  switch (palette) {
    case Palette::kVga: return VgaOf(pc);
    case Palette::kSixteen: return AnsiOf(pc);
    case Palette::kEight: break;
  }
  // Eight colours have no bright half, so the bit is dropped here and TitleScreenShown expects
  // bold in its place: PC 12 gives 1, as PC 4 does.
  return AnsiOf(pc & 7);
}

void StartProgram(PtyTerminal& t, const std::string& dir, const EnvOverrides& env, int cols, int rows) {
  // A failed ASSERT returns from this function only; the calling test runs on unless it checks for
  // a fatal failure itself.
  ASSERT_TRUE(t.Start({kBinary}, dir, env, cols, rows)) << t.Error();
}

::testing::AssertionResult WaitForTitle(PtyTerminal& t) {
  // The title box's last text and the page's last cell (the terminal gets
  // the page row by row), then a pause: the program is waiting.
  const bool drawn = t.WaitFor(
      [](const PtyTerminal& pt) { return pt.ScreenContains("[Configuration]") && pt.CellChar(80, 25) == U'\u2518'; },
      10s);
  if (!drawn || !t.WaitQuiet(100ms, 5s))
    return ::testing::AssertionFailure() << "no title screen:\n" << t.ScreenDump();
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult TitleToMenu(PtyTerminal& t) {
  if (!t.SendKeys(" ")) return ::testing::AssertionFailure() << t.Error();
  const bool drawn = t.WaitFor(
      [](const PtyTerminal& pt) { return pt.ScreenContains("Back to DOS") && pt.ScreenContains("Press ESC to quit"); },
      10s);
  if (!drawn || !t.WaitQuiet(100ms, 5s))
    return ::testing::AssertionFailure() << "no main menu:\n" << t.ScreenDump();
  return ::testing::AssertionSuccess();
}

std::optional<ExitStatus> WaitForEnd(PtyTerminal& t, PtyTerminal::ms timeout) {
  auto status = t.WaitForExit(timeout);
  // Drained only after the exit: while the program runs its side stays open, and the read would
  // merely use up its own time limit.
  if (status) ReadToClose(t);
  return status;
}

::testing::AssertionResult Eventually(PtyTerminal& t,
                                      const std::function<::testing::AssertionResult(const PtyTerminal&)>& check,
                                      PtyTerminal::ms timeout) {
  // The outcome of the wait is dropped on purpose: the check runs once more below, so that a
  // timeout returns the check's own message.
  t.WaitFor([&](const PtyTerminal& pt) { return static_cast<bool>(check(pt)); }, timeout);
  return check(t);
}

void ReadToClose(PtyTerminal& t) {
  // The condition never holds, so the wait goes on reading until the close or the five seconds are
  // over.
  t.WaitFor([](const PtyTerminal&) { return false; }, 5s);
}

::testing::AssertionResult MenuToSavePrompt(PtyTerminal& t) {
  if (!t.SendKey(Key::kEsc)) return ::testing::AssertionFailure() << t.Error();
  if (!t.WaitForText(kSavePrompt, 10s) || !t.WaitQuiet(100ms, 5s))
    return ::testing::AssertionFailure() << "no save prompt:\n" << t.ScreenDump();
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult LeaveAnswering(PtyTerminal& t, const std::string& answer) {
  if (auto prompt = MenuToSavePrompt(t); !prompt) return prompt;
  if (!t.SendKeys(answer)) return ::testing::AssertionFailure() << t.Error();
  const auto status = WaitForEnd(t);
  if (!status) return ::testing::AssertionFailure() << "still running after " << answer << ":\n" << t.ScreenDump();
  if (*status != ExitStatus::Exited(0)) return ::testing::AssertionFailure() << "ended with " << *status;
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult LeaveWithoutSaving(PtyTerminal& t) {
  if (auto left = LeaveAnswering(t, "n"); !left) return left;
  // Looked at only now, because LeaveAnswering has read the output to its end; before that the
  // closing sequences might still be on their way.
  return TerminalRestored(t);
}

::testing::AssertionResult TerminalRestored(const PtyTerminal& t) {
  if (t.AltScreen()) return ::testing::AssertionFailure() << "still on the alternate screen\n" << t.ScreenDump();
  if (!t.CursorVisible()) return ::testing::AssertionFailure() << "cursor left hidden\n" << t.ScreenDump();
  // Each mode the program switched on is switched off after its last switch.
  const std::string& raw = t.RawOutput();
  const std::pair<const char*, const char*> modes[] = {{"\x1b[?1h", "\x1b[?1l"}, {"\x1b[?1034h", "\x1b[?1034l"}};
  for (const auto& [on, off] : modes) {
    // Only the last switching on counts: on, off, on fails, while a mode never switched on passes.
    // The message skips the escape byte, so that printing it does not switch the mode.
    const size_t at = raw.rfind(on);
    if (at != std::string::npos && raw.find(off, at) == std::string::npos)
      return ::testing::AssertionFailure() << "mode " << (on + 1) << " left on";
  }
  // The meta key's setting is kept before it is switched, and given back.
  if (const size_t on = raw.rfind("\x1b[?1036h"); on != std::string::npos) {
    // rfind searches backwards from the switch, so the setting must have been kept before it; the
    // find below searches forwards for its return.
    if (raw.rfind("\x1b[?1036s", on) == std::string::npos)
      return ::testing::AssertionFailure() << "the meta key switched without keeping its setting";
    if (raw.find("\x1b[?1036r", on) == std::string::npos)
      return ::testing::AssertionFailure() << "the meta key's setting not given back";
  }
  return ::testing::AssertionSuccess();
}

namespace {

// One cell as PC text memory holds it: a code page 437 byte, and an attribute with the foreground
// in the low four bits and the background above them. 0x19 is bright blue (9) on blue (1).
struct PageCell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
};
using Page = std::array<std::array<PageCell, 81>, 26>;  // [row][col], 1-based

// Arguments come column first, while the array is indexed row first.
void Put(Page& p, int col, int row, std::uint8_t ch, std::uint8_t attr) { p[row][col] = {ch, attr}; }

void Text(Page& p, int col, int row, std::uint8_t attr, std::string_view s) {
  for (char c : s) Put(p, col++, row, static_cast<std::uint8_t>(c), attr);
}

void Frame(Page& p, int l, int t, int r, int b, std::uint8_t attr) {
  for (int c = l; c <= r; ++c) {
    Put(p, c, t, 196, attr);
    Put(p, c, b, 196, attr);
  }
  for (int row = t; row <= b; ++row) {
    Put(p, l, row, 179, attr);
    Put(p, r, row, 179, attr);
  }
  // The corners come last, since both edge loops have already written line pieces into them.
  Put(p, l, t, 218, attr);
  Put(p, r, t, 191, attr);
  Put(p, l, b, 192, attr);
  Put(p, r, b, 217, attr);
}

Page TitlePage() {
  Page p;
  Frame(p, 1, 1, 80, 25, 0x70);
  for (int row = 2; row <= 24; ++row)
    for (int c = 2; c <= 79; ++c) Put(p, c, row, 176, 0x70);
  Text(p, 30, 1, 0x70, " Dorvandine 1.30 ");
  // The shadow darkens the cells under and right of the box; their glyphs stay.
  for (int row = 9; row <= 16; ++row)
    for (int c = 32; c <= 52; ++c) p[row][c].attr = 0x08;
  // Drawn after the shadow, which overlaps it: of columns 32 to 52 and rows 9 to 16, only columns
  // 51 and 52 and the row 16 stay dark.
  Frame(p, 30, 8, 50, 15, 0x19);
  for (int row = 9; row <= 14; ++row)
    for (int c = 31; c <= 49; ++c) Put(p, c, row, ' ', 0x19);
  Text(p, 31, 10, 0x17, "    Dorvandine    ");
  Text(p, 31, 11, 0x1E, "   Version 1.30   ");
  Text(p, 31, 13, 0x1F, "  [Configuration] ");
  return p;
}

// Maps just the line and shade codes that TitlePage uses; other bytes pass through unchanged,
// which is right for ASCII. A page with further codes above 127 needs cases for them here.
char32_t GlyphOf(std::uint8_t ch, Glyphs glyphs) {
  switch (ch) {
    case 218: return U'\u250C';
    case 191: return U'\u2510';
    case 192: return U'\u2514';
    case 217: return U'\u2518';
    case 196: return U'\u2500';
    case 179: return U'\u2502';
    case 176: return glyphs == Glyphs::kUnicode ? U'\u2591' : U'\u2592';
    default: return ch;
  }
}

// Encodes up to three bytes, enough for code points through U+FFFF: U+2518 becomes E2 94 98.
std::string Utf8(char32_t c) {
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

}  // namespace

::testing::AssertionResult TitleScreenShown(const PtyTerminal& t, Palette palette, Glyphs glyphs) {
  const Page page = TitlePage();
  std::ostringstream out;
  int count = 0;
  auto report = [&](int col, int row, const std::string& what) {
    // Every difference is counted but only the first eight are written, so a wholly wrong screen
    // still gives a readable message.
    if (++count <= 8) out << "(" << col << "," << row << "): " << what << "\n";
  };
  for (int row = 1; row <= t.Rows(); ++row) {
    for (int col = 1; col <= t.Cols(); ++col) {
      if (row > 25 || col > 80) {
        if (t.CellChar(col, row) != U' ' || t.CellBg(col, row) != ColourIn(palette, 0))
          report(col, row, "beyond the page, not blank black (bg " + std::to_string(t.CellBg(col, row)) + ")");
        continue;
      }
      const PageCell& want = page[row][col];
      const int fg = want.attr & 15, bg = want.attr >> 4;
      const char32_t glyph = GlyphOf(want.ch, glyphs);
      const int wantFg = ColourIn(palette, fg), wantBg = ColourIn(palette, bg);
      const bool wantBold = palette == Palette::kEight && (fg & 8) != 0;
      if (t.CellChar(col, row) != glyph)
        report(col, row, "glyph U+" + std::to_string(static_cast<unsigned>(t.CellChar(col, row))) + " '" +
                             Utf8(t.CellChar(col, row)) + "', want '" + Utf8(glyph) + "'");
      // A blank shows no foreground; its background is all there is to see.
      if (want.ch != ' ' && (t.CellFg(col, row) != wantFg || t.Bold(col, row) != wantBold))
        report(col, row, "fg " + std::to_string(t.CellFg(col, row)) + (t.Bold(col, row) ? " bold" : "") +
                             ", want " + std::to_string(wantFg) + (wantBold ? " bold" : ""));
      if (t.CellBg(col, row) != wantBg)
        report(col, row, "bg " + std::to_string(t.CellBg(col, row)) + ", want " + std::to_string(wantBg));
      if (t.Reverse(col, row)) report(col, row, "reverse video");
    }
  }
  if (count > 8) out << "... " << count - 8 << " more\n";
  if (count == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << out.str() << t.ScreenDump();
}

Captured RunCaptured(const std::vector<std::string>& argv, const std::string& cwd, const std::string& stdinPath) {
  Captured result;
  int outPipe[2], errPipe[2];
  // Close-on-exec keeps the original pipe ends out of the started program; the copies dup2 makes
  // on 1 and 2 do not inherit the flag and stay open.
  if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe2: " << std::strerror(errno);
    return result;
  }
  std::vector<std::string> args = argv;
  std::vector<char*> cargs;
  // The pointers lead into args, which must therefore stay unchanged until execv.
  for (auto& a : args) cargs.push_back(a.data());
  cargs.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();  // no controlling terminal: the program cannot reach the test's
    const int in = open(stdinPath.c_str(), O_RDWR);
    // _exit leaves without flushing stdio buffers or running exit handlers inherited from the
    // test. Status 126 means the set-up failed, 127 that execv did. stdinPath is opened before
    // chdir, so a relative one counts from the test's directory.
    if (in < 0 || dup2(in, 0) < 0 || dup2(outPipe[1], 1) < 0 || dup2(errPipe[1], 2) < 0) _exit(126);
    if (chdir(cwd.c_str()) != 0) _exit(126);
    execv(cargs[0], cargs.data());
    _exit(127);
  }
  // The parent must give up its write ends, or read would never report the end of the output.
  close(outPipe[1]);
  close(errPipe[1]);
  // Read both pipes until both are closed, for at most ten seconds.
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  // Both pipes are watched together: reading one to its end first could leave the program blocked
  // on the other once that is full.
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int openCount = 2;
  while (openCount > 0 && std::chrono::steady_clock::now() < deadline) {
    // The short timeout lets the loop look at the deadline again even when nothing arrives.
    if (poll(fds, 2, 100) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buf[4096];
      const ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        sinks[i]->append(buf, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        close(fds[i].fd);
        // poll ignores a negative descriptor, and the clean-up below the loop does not close it a
        // second time.
        fds[i].fd = -1;
        --openCount;
      }
    }
  }
  for (auto& f : fds)
    if (f.fd >= 0) close(f.fd);
  int st = 0;
  // Stays 0 when reading has used up all the time, as the waiting loop then never runs; the
  // program is killed and reaped below, normally giving status 128 + 9 = 137.
  pid_t r = 0;
  while (std::chrono::steady_clock::now() < deadline && (r = waitpid(pid, &st, WNOHANG)) == 0) usleep(2000);
  if (r != pid) {
    kill(pid, SIGKILL);
    waitpid(pid, &st, 0);
    ADD_FAILURE() << argv[0] << " did not end within ten seconds";
  }
  result.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  return result;
}

}  // namespace e2e
