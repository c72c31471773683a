// How the page reaches the terminal between two full repaints: the changes
// alone, in the terminal's own control sequences, must leave exactly the
// picture a full repaint of the same page gives, on every kind of terminal
// (256 colours, eight colours and bold, no colours at all, no cursor
// hiding); and a
// stop and continue, which hands the screen to the shell and takes it
// back, must neither lose the page nor leave the shell in the page's
// colours.
#include <gtest/gtest.h>
#include <signal.h>

#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "e2e_support.h"
#include "pty_terminal.h"
#include "screens_e2e_support.h"

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

struct Picture {
  std::vector<ShownCell> cells;  // the 80 x 25 page, row after row
  CellPos cursor;
  bool cursorVisible;
  bool operator==(const Picture&) const = default;
};

Picture Take(const PtyTerminal& t) {
  return {t.Cells(), t.CursorPos(), t.CursorVisible()};
}

// The cursor's place counts where the program shows the cursor: a terminal
// that cannot hide it leaves it anywhere otherwise.
::testing::AssertionResult SamePicture(const Picture& want, const Picture& got, bool cursorShown) {
  const bool cursorDiffers =
      want.cursorVisible != got.cursorVisible || (cursorShown && want.cursor != got.cursor);
  if (want.cells == got.cells && !cursorDiffers) return ::testing::AssertionSuccess();
  auto failure = ::testing::AssertionFailure();
  if (cursorDiffers)
    failure << "cursor " << got.cursor << (got.cursorVisible ? " shown" : " hidden") << ", want " << want.cursor
            << (want.cursorVisible ? " shown" : " hidden") << "\n";
  int listed = 0;
  for (std::size_t i = 0; i < want.cells.size() && listed < 10; ++i) {
    const ShownCell& w = want.cells[i];
    const ShownCell& g = got.cells[i];
    if (w == g) continue;
    ++listed;
    failure << "cell " << i % 80 + 1 << "," << i / 80 + 1 << ": U+" << std::hex << static_cast<unsigned>(g.ch)
            << std::dec << " " << g.fg << "/" << g.bg << (g.bold ? " bold" : "") << (g.reverse ? " reverse" : "")
            << ", want U+" << std::hex << static_cast<unsigned>(w.ch) << std::dec << " " << w.fg << "/" << w.bg
            << (w.bold ? " bold" : "") << (w.reverse ? " reverse" : "") << "\n";
  }
  return failure;
}

// What a full repaint of the page shows now: a resize makes one.
Picture Repainted(PtyTerminal& t) {
  for (const auto& [cols, rows] : {std::pair{81, 26}, std::pair{80, 25}}) {
    // Nothing in flight when the emulator changes size: bytes meant for the
    // old size, read after it, would be laid out on the new one.
    EXPECT_TRUE(t.WaitQuiet(200ms, 10s));
    const size_t mark = t.Mark();
    t.Resize(cols, rows);
    EXPECT_TRUE(t.WaitFor([mark](const PtyTerminal& pt) { return pt.Mark() > mark; }, 10s)) << "no repaint";
    EXPECT_TRUE(t.WaitQuiet(200ms, 10s));
  }
  return Take(t);
}

struct TermCase {
  const char* name;
  const char* term;
};

void PrintTo(const TermCase& c, std::ostream* os) { *os << c.term; }

class ChangesAlone : public ::testing::TestWithParam<TermCase> {};

// Menu moves (runs of one colour), a screen opened over the menu (frames and
// shade, runs of one glyph), a field edited with the cursor shown, and back:
// after each stretch the terminal must show what a full repaint shows.
TEST_P(ChangesAlone, LeaveThePictureOfAFullRepaint) {
  TempBbs bbs;
  PtyTerminal t;
  StartProgram(t, bbs.Path(), {{"TERM", GetParam().term}});
  ASSERT_TRUE(WaitForTitle(t));
  ASSERT_TRUE(TitleToMenu(t));

  struct Stretch {
    const char* name;
    std::vector<Key> keys;
    std::string text;  // typed after the keys
    const char* shown;  // on the screen once the stretch is done
    bool cursorShown;
  };
  const std::vector<Stretch> stretches = {
      {"menu moves", {Key::kDown, Key::kDown, Key::kDown, Key::kUp, Key::kPgDn, Key::kPgUp}, "", "Back to DOS", false},
      {"Miscellaneous opened", {Key::kEnter}, "", "Log-File", false},
      {"a field edited", {Key::kDown, Key::kDown, Key::kDown, Key::kDown, Key::kEnter}, "abc", "abc", true},
      {"the field kept", {Key::kEnter}, "", "abc", false},
      {"back to the menu", {Key::kEsc}, "", "Back to DOS", false},
  };
  for (const Stretch& s : stretches) {
    SCOPED_TRACE(s.name);
    for (Key k : s.keys) {
      ASSERT_TRUE(t.SendKey(k));
      ASSERT_TRUE(t.WaitQuiet(60ms, 10s));
    }
    if (!s.text.empty()) {
      ASSERT_TRUE(t.SendKeys(s.text));
    }
    ASSERT_TRUE(t.WaitForText(s.shown, 10s)) << t.ScreenDump();
    ASSERT_TRUE(t.WaitQuiet(200ms, 10s));
    const Picture changed = Take(t);
    EXPECT_TRUE(SamePicture(Repainted(t), changed, s.cursorShown)) << t.ScreenDump();
  }
  EXPECT_TRUE(LeaveWithoutSaving(t));
  // The farewell is all that is left: on row 1 where the shell's screen
  // comes back (the alternate screen), under the page's blank rows on a
  // terminal without one (vt220).
  int farewells = 0, others = 0;
  for (int row = 1; row <= 25; ++row) {
    const std::string text = t.RowTextTrimmed(row);
    if (text == kFarewell) ++farewells;
    else if (!text.empty()) ++others;
  }
  EXPECT_EQ(farewells, 1) << t.ScreenDump();
  EXPECT_EQ(others, 0) << t.ScreenDump();
  // Never a repeat, which many emulators show wrong, also where the
  // terminal's description has one (xterm-256color).
  static const std::regex kRepeat("\x1b\\[[0-9]+b");
  EXPECT_FALSE(std::regex_search(t.RawOutput(), kRepeat)) << "a repeat (REP) was sent";
}

INSTANTIATE_TEST_SUITE_P(Terms, ChangesAlone,
                         ::testing::Values(TermCase{"Colours256", "xterm-256color"},  // hpa, vpa
                                           TermCase{"Colours8", "xterm"},              // eight colours and bold
                                           TermCase{"Screen256", "screen-256color"},
                                           TermCase{"Monochrome", "vt220"},            // reverse and bold
                                           TermCase{"NoCursorHiding", "xterm-color"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The program's process under a shell: the shell's only child.
pid_t ChildOf(pid_t parent) {
  const std::string children = "/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) + "/children";
  const auto until = Clock::now() + 10s;
  while (Clock::now() < until) {
    const auto text = ReadFile(children);
    if (text && !text->empty()) return static_cast<pid_t>(std::stol(*text));
    std::this_thread::sleep_for(1ms);
  }
  return -1;
}

// The menu's pictures with the second and the third entry lit, reached
// from the title by moves of the highlight (sent as changes).
struct Moved {
  Picture second, third;
};

void MoveTwice(PtyTerminal& t, Moved* moved) {
  ASSERT_TRUE(WaitForTitle(t));
  ASSERT_TRUE(TitleToMenu(t));
  ASSERT_TRUE(t.SendKey(Key::kDown));
  ASSERT_TRUE(t.WaitQuiet(100ms, 10s));
  moved->second = Take(t);
  ASSERT_TRUE(t.SendKey(Key::kDown));
  ASSERT_TRUE(t.WaitQuiet(100ms, 10s));
  moved->third = Take(t);
  ASSERT_NE(moved->second, moved->third) << t.ScreenDump();
}

// Back from a stop: the page exactly as it was, and the next change drawn in
// its right colours on top of it; then the save prompt and the farewell.
void ComesBack(PtyTerminal& t, const Moved& moved) {
  ASSERT_TRUE(Eventually(t, [&](const PtyTerminal& pt) { return SamePicture(moved.third, Take(pt), false); }));
  ASSERT_TRUE(t.WaitQuiet(100ms, 10s));
  ASSERT_TRUE(t.SendKey(Key::kUp));
  ASSERT_TRUE(Eventually(t, [&](const PtyTerminal& pt) { return SamePicture(moved.second, Take(pt), false); }));
  ASSERT_TRUE(MenuToSavePrompt(t));
  ASSERT_TRUE(t.SendKeys("n"));
  ASSERT_TRUE(t.WaitForText(kFarewell, 10s)) << t.ScreenDump();
}

// The row that holds exactly `text`, or 0.
int RowOf(const PtyTerminal& t, const std::string& text) {
  for (int row = 1; row <= t.Rows(); ++row)
    if (t.RowTextTrimmed(row) == text) return row;
  return 0;
}

// Stopped under an interactive shell, on a terminal without an alternate
// screen that would bring the shell's colours back by itself (the Linux
// console, eight colours): the shell's lines come out in the terminal's
// plain colours, without the bold that bright colours are there, with the
// cursor shown; "fg" brings the page back.
TEST(StopAndContinue, UnderAnInteractiveShell) {
  TempBbs bbs;
  PtyTerminal t;
  ASSERT_TRUE(t.Start({"/bin/bash", "--norc", "--noprofile", "-i"}, bbs.Path(), {{"TERM", "linux"}, {"PS1", "$ "}}))
      << t.Error();
  ASSERT_TRUE(t.WaitForText("$", 10s)) << t.ScreenDump();
  ASSERT_TRUE(t.SendKeys(std::string(kBinary) + "\r"));
  Moved moved;
  ASSERT_NO_FATAL_FAILURE(MoveTwice(t, &moved));
  const pid_t program = ChildOf(t.Pid());
  ASSERT_GT(program, 0);
  ASSERT_EQ(kill(program, SIGTSTP), 0);
  ASSERT_TRUE(t.WaitForText("Stopped", 10s)) << t.ScreenDump();
  EXPECT_FALSE(t.AltScreen());
  EXPECT_TRUE(t.CursorVisible());
  ASSERT_TRUE(t.SendKeys("echo SHELL\r"));
  ASSERT_TRUE(t.WaitFor([](const PtyTerminal& pt) { return RowOf(pt, "SHELL") != 0; }, 10s)) << t.ScreenDump();
  const int row = RowOf(t, "SHELL");
  for (int col = 1; col <= 5; ++col) {
    EXPECT_EQ(t.CellFg(col, row), kDefaultColor) << col;
    EXPECT_EQ(t.CellBg(col, row), kDefaultColor) << col;
    EXPECT_FALSE(t.Bold(col, row)) << col;
  }
  ASSERT_TRUE(t.SendKeys("fg\r"));
  ASSERT_NO_FATAL_FAILURE(ComesBack(t, moved));
  // The program drops what was typed before its end: the shell's command
  // waits until it is gone.
  const auto until = Clock::now() + 10s;
  while (kill(program, 0) == 0 && Clock::now() < until) t.Pump(1ms);
  ASSERT_TRUE(t.SendKeys("exit\r"));
  ASSERT_TRUE(WaitForEnd(t));
  EXPECT_TRUE(TerminalRestored(t));
}

// Whatever ran while the program was stopped may leave the cursor keys in
// application mode, where Up comes as SS3, which the program reads as
// PuTTY's Ctrl-Up: back from the stop it puts them in normal mode again.
TEST(StopAndContinue, TheCursorKeysInNormalModeAgain) {
  TempBbs bbs;
  PtyTerminal t;
  ASSERT_TRUE(t.Start({"/bin/bash", "--norc", "--noprofile", "-i"}, bbs.Path(), {{"PS1", "$ "}})) << t.Error();
  ASSERT_TRUE(t.WaitForText("$", 10s)) << t.ScreenDump();
  ASSERT_TRUE(t.SendKeys(std::string(kBinary) + "\r"));
  Moved moved;
  ASSERT_NO_FATAL_FAILURE(MoveTwice(t, &moved));
  const pid_t program = ChildOf(t.Pid());
  ASSERT_GT(program, 0);
  ASSERT_EQ(kill(program, SIGTSTP), 0);
  ASSERT_TRUE(t.WaitForText("Stopped", 10s)) << t.ScreenDump();
  ASSERT_TRUE(t.SendKeys("printf '\\033[?1h'; echo SHELL\r"));
  ASSERT_TRUE(t.WaitFor([](const PtyTerminal& pt) { return RowOf(pt, "SHELL") != 0; }, 10s)) << t.ScreenDump();
  ASSERT_TRUE(t.SendKeys("fg\r"));
  ASSERT_NO_FATAL_FAILURE(ComesBack(t, moved));
  const auto until = Clock::now() + 10s;
  while (kill(program, 0) == 0 && Clock::now() < until) t.Pump(1ms);
  ASSERT_TRUE(t.SendKeys("exit\r"));
  ASSERT_TRUE(WaitForEnd(t));
}

// Where the stop cannot take effect (no shell to return to: the program
// leaves the screen and takes it again at once) and a stop that the
// program does not see coming (SIGSTOP, and SIGCONT after it).
TEST(StopAndContinue, WithoutAShellAndUnannounced) {
  for (const bool announced : {true, false}) {
    SCOPED_TRACE(announced ? "SIGTSTP" : "SIGSTOP");
    TempBbs bbs;
    PtyTerminal t;
    StartProgram(t, bbs.Path());
    Moved moved;
    ASSERT_NO_FATAL_FAILURE(MoveTwice(t, &moved));
    ASSERT_TRUE(t.Signal(announced ? SIGTSTP : SIGSTOP));
    std::this_thread::sleep_for(50ms);
    if (!announced) {
      ASSERT_TRUE(t.Signal(SIGCONT));
    }
    ASSERT_NO_FATAL_FAILURE(ComesBack(t, moved));
    const auto status = WaitForEnd(t);
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, ExitStatus::Exited(0));
    EXPECT_TRUE(TerminalRestored(t));
    EXPECT_EQ(t.RowTextTrimmed(1), kFarewell) << t.ScreenDump();
  }
}

// The size notice after the page has changed through the changes alone: it
// is all there is on the screen, and the page comes back exactly.
TEST(ChangesAlone, GiveWayToTheSizeNotice) {
  TempBbs bbs;
  PtyTerminal t;
  StartProgram(t, bbs.Path());
  ASSERT_TRUE(WaitForTitle(t));
  ASSERT_TRUE(TitleToMenu(t));
  ASSERT_TRUE(t.SendKey(Key::kEnter));  // Miscellaneous over the menu
  ASSERT_TRUE(t.WaitForText("Log-File", 10s)) << t.ScreenDump();
  ASSERT_TRUE(t.WaitQuiet(200ms, 10s));
  const Picture before = Take(t);

  t.Resize(79, 25);
  ASSERT_TRUE(t.WaitForRowContains(2, "(this one is 79 x 25).", 10s)) << t.ScreenDump();
  ASSERT_TRUE(t.WaitQuiet(200ms, 10s));
  for (int row = 4; row <= 25; ++row) EXPECT_EQ(t.RowTextTrimmed(row), "") << t.ScreenDump();
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 79; ++col)
      ASSERT_EQ(t.CellBg(col, row), VgaOf(0)) << col << "," << row << t.ScreenDump();

  t.Resize(80, 25);
  ASSERT_TRUE(t.WaitForText("Log-File", 10s)) << t.ScreenDump();
  ASSERT_TRUE(t.WaitQuiet(200ms, 10s));
  EXPECT_TRUE(SamePicture(before, Take(t), false));
}

}  // namespace
}  // namespace e2e
