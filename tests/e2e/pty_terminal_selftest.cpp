// Tests of the end-to-end driver itself, with small shell programs in place
// of the editor: if these pass, a failing end-to-end test is about the
// program, not about how its screen was read.
#include "pty_terminal.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <thread>

namespace e2e {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::vector<std::string> Sh(const std::string& script) { return {"/bin/sh", "-c", script}; }

// Renders control bytes the way `cat -v` does, for readable failure output.
std::string Visible(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c == 0x7f) {
      out += "^?";
    } else if (c < 0x20) {
      out += '^';
      out += static_cast<char>(c + '@');
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

TEST(PtyTerminal, ShowsTextWhereTheProgramPutIt) {
  PtyTerminal t;
  // A box-drawing line and a double-width character check that cells, not
  // bytes, are counted.
  ASSERT_TRUE(t.Start(Sh("printf '\\033[2J\\033[5;10HHello \342\224\200\\033[7;1H\344\270\255x"
                         "\\033[25;80HZ\\033[3;4H'; exec sleep 30")))
      << t.Error();
  ASSERT_TRUE(t.WaitForText("Z")) << t.ScreenDump();
  ASSERT_TRUE(t.WaitQuiet()) << t.ScreenDump();

  EXPECT_EQ(t.Cols(), 80);
  EXPECT_EQ(t.Rows(), 25);
  EXPECT_EQ(t.CellChar(10, 5), U'H');
  EXPECT_EQ(t.CellChar(14, 5), U'o');
  EXPECT_EQ(t.CellChar(15, 5), U' ');
  EXPECT_EQ(t.CellChar(16, 5), U'\u2500');
  EXPECT_EQ(t.CellChar(1, 1), U' ');
  EXPECT_EQ(t.CellChar(80, 25), U'Z');
  EXPECT_EQ(t.RowTextTrimmed(5), "         Hello \u2500");
  EXPECT_EQ(t.RowText(5), "         Hello \u2500" + std::string(64, ' '));
  EXPECT_EQ(t.RowText(1), std::string(80, ' '));
  EXPECT_EQ(t.RowTextTrimmed(25), std::string(79, ' ') + "Z");
  EXPECT_EQ(t.Find("Hello"), (CellPos{10, 5}));
  EXPECT_EQ(t.Find("\u2500"), (CellPos{16, 5}));

  EXPECT_EQ(t.CellChar(1, 7), U'\u4e2d');
  EXPECT_EQ(t.CellChar(2, 7), 0u) << "right half of a wide character";
  EXPECT_EQ(t.CellChar(3, 7), U'x');
  EXPECT_EQ(t.RowTextTrimmed(7), "\u4e2dx");
  EXPECT_EQ(t.Find("x"), (CellPos{3, 7}));

  EXPECT_EQ(t.CursorPos(), (CellPos{4, 3}));
  EXPECT_TRUE(t.CursorVisible());
  EXPECT_FALSE(t.Find("nowhere").has_value());

  EXPECT_EQ(t.CellChar(81, 1), 0u);
  EXPECT_EQ(t.CellChar(1, 0), 0u);
  EXPECT_EQ(t.CellFg(1, 26), kNoCell);
  EXPECT_EQ(t.RowText(26), "");
}

// A character whose bytes arrive in two reads is shown whole: libvterm
// 0.1.4 alone shows U+FFFD for one cut off behind other text ("x" then the
// first byte of a glyph).
TEST(PtyTerminal, ShowsACharacterSplitAcrossReads) {
  PtyTerminal t;
  ASSERT_TRUE(t.Start(Sh("printf '\\033[2J\\033[1;1Hx\\342'; sleep 0.3; printf '\\226\\221Z'; exec sleep 30")))
      << t.Error();
  ASSERT_TRUE(t.WaitForText("Z")) << t.ScreenDump();
  EXPECT_EQ(t.CellChar(1, 1), U'x');
  EXPECT_EQ(t.CellChar(2, 1), U'\u2591');
  EXPECT_EQ(t.CellChar(3, 1), U'Z');
}

TEST(PtyTerminal, GivesTheProgramACleanEnvironment) {
  setenv("E2E_LEAK_CHECK", "from the test", 1);
  const std::string script =
      "[ -t 0 ] && [ -t 1 ] && tty=tty; "
      "printf '%s|%s|%s|%s|%s|%s|%s\\n' \"$tty\" \"$TERM\" \"${LANG-unset}\" \"${LC_ALL-unset}\" "
      "\"${E2E_LEAK_CHECK-unset}\" \"$(pwd)\" \"${FOO-unset}\"";
  struct Case {
    std::string cwd;
    EnvOverrides env;
    std::string expected;
  } cases[] = {
      {"/tmp", {}, "tty|xterm-256color|C.UTF-8|unset|unset|/tmp|unset"},
      {"/",
       {{"TERM", "vt100"}, {"LANG", std::nullopt}, {"LC_ALL", "C.UTF-8"}, {"FOO", "bar"}},
       "tty|vt100|unset|C.UTF-8|unset|/|bar"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    PtyTerminal t;
    ASSERT_TRUE(t.Start(Sh(script), c.cwd, c.env)) << t.Error();
    EXPECT_EQ(t.WaitForExit(), ExitStatus::Exited(0));
    EXPECT_EQ(t.RowTextTrimmed(1), c.expected) << t.ScreenDump();
  }
  unsetenv("E2E_LEAK_CHECK");
}

TEST(PtyTerminal, ReadsBackColoursAndAttributes) {
  struct Case {
    std::string sgr;
    int fg;
    int bg;
    bool bold = false;
    bool reverse = false;
    bool underline = false;
  };
  std::vector<Case> cases;
  for (int i = 0; i < 8; ++i) {
    cases.push_back({std::to_string(30 + i), i, kDefaultColor});
    cases.push_back({std::to_string(90 + i), 8 + i, kDefaultColor});
    cases.push_back({std::to_string(40 + i), kDefaultColor, i});
    cases.push_back({std::to_string(100 + i), kDefaultColor, 8 + i});
  }
  for (int i = 0; i < 16; ++i) {
    cases.push_back({"38;5;" + std::to_string(i) + ";48;5;" + std::to_string(15 - i), i, 15 - i});
  }
  cases.push_back({"0", kDefaultColor, kDefaultColor});
  cases.push_back({"31;42", 1, 2});
  cases.push_back({"1;37;44", 7, 4, true});  // bold does not brighten the index
  cases.push_back({"7", kDefaultColor, kDefaultColor, false, true});
  cases.push_back({"4;93", 11, kDefaultColor, false, false, true});
  cases.push_back({"38;5;200;48;5;17", 200, 17});
  // Direct colour equal to a palette entry (libvterm's own palette has
  // 224,0,0 for red and 64,64,255 for bright blue) reads as that index.
  cases.push_back({"38;2;224;0;0;48;2;64;64;255", 1, 12});
  cases.push_back({"38;2;1;2;3", kOtherColor, kDefaultColor});
  ASSERT_LE(cases.size(), 80u);

  // Cell i of row 1 shows case i.
  std::string format;
  for (const Case& c : cases) format += "\\033[0;" + c.sgr + "mX";
  PtyTerminal t;
  ASSERT_TRUE(t.Start(Sh("printf '\\033[H" + format + "\\033[0m'; exec sleep 30"))) << t.Error();
  const int last = static_cast<int>(cases.size());
  ASSERT_TRUE(t.WaitFor([last](const PtyTerminal& s) { return s.CellChar(last, 1) == U'X'; }))
      << t.ScreenDump();

  for (int i = 0; i < last; ++i) {
    const Case& c = cases[i];
    const int col = i + 1;
    SCOPED_TRACE("SGR " + c.sgr + " in column " + std::to_string(col));
    EXPECT_EQ(t.CellFg(col, 1), c.fg);
    EXPECT_EQ(t.CellBg(col, 1), c.bg);
    EXPECT_EQ(t.Bold(col, 1), c.bold);
    EXPECT_EQ(t.Reverse(col, 1), c.reverse);
    EXPECT_EQ(t.Underline(col, 1), c.underline);
  }
  EXPECT_EQ(t.CellFg(last + 1, 1), kDefaultColor) << "cell never written";
  EXPECT_EQ(t.CellBg(last + 1, 1), kDefaultColor);
}

TEST(PtyTerminal, PrimaryScreenComesBackWhenTheProgramLeavesTheAlternateOne) {
  PtyTerminal t;
  ASSERT_TRUE(t.Start(Sh("printf 'before\\n'; printf '\\033[?1049h\\033[2J\\033[Hon the alternate screen'; "
                         "read x; printf '\\033[?1049l'; printf 'after\\n'; exit 3")))
      << t.Error();
  ASSERT_TRUE(t.WaitForText("on the alternate screen")) << t.ScreenDump();
  EXPECT_TRUE(t.AltScreen());
  EXPECT_FALSE(t.ScreenContains("before")) << t.ScreenDump();

  const size_t mark = t.Mark();
  ASSERT_TRUE(t.SendKeys(keys::kEnter)) << t.Error();
  EXPECT_EQ(t.WaitForExit(), ExitStatus::Exited(3));

  EXPECT_FALSE(t.AltScreen());
  EXPECT_EQ(t.RowTextTrimmed(1), "before") << t.ScreenDump();
  EXPECT_EQ(t.RowTextTrimmed(2), "after") << t.ScreenDump();
  EXPECT_FALSE(t.ScreenContains("alternate")) << t.ScreenDump();

  // The log splits at the mark: the echoed Enter and everything after it.
  const std::string since = t.BytesSince(mark);
  EXPECT_EQ(since, "\r\n\x1b[?1049lafter\r\n") << Visible(since);
  EXPECT_EQ(t.RawOutput().substr(0, mark) + since, t.RawOutput());
  EXPECT_EQ(t.BytesSince(t.Mark()), "");
}

TEST(PtyTerminal, KeepsLinesThatScrollOffThePrimaryScreen) {
  PtyTerminal t;
  ASSERT_TRUE(t.Start(Sh("i=1; while [ $i -le 30 ]; do echo \"line $i\"; i=$((i+1)); done"))) << t.Error();
  EXPECT_EQ(t.WaitForExit(), ExitStatus::Exited(0));
  // 30 lines and a final newline on 25 rows: lines 1-6 scrolled away.
  std::vector<std::string> expected_screen;
  for (int i = 7; i <= 30; ++i) expected_screen.push_back("line " + std::to_string(i));
  expected_screen.push_back("");
  EXPECT_EQ(t.ScreenLines(), expected_screen) << t.ScreenDump();
  EXPECT_EQ(t.Scrollback(), (std::vector<std::string>{"line 1", "line 2", "line 3", "line 4", "line 5", "line 6"}));
}

TEST(PtyTerminal, ReportsHowTheProgramEnded) {
  const struct {
    const char* script;
    ExitStatus expected;
  } cases[] = {
      {"exit 0", ExitStatus::Exited(0)},
      {"printf 'last words'; exit 7", ExitStatus::Exited(7)},
      {"kill -TERM $$", ExitStatus::Signalled(SIGTERM)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    PtyTerminal t;
    ASSERT_TRUE(t.Start(Sh(c.script))) << t.Error();
    EXPECT_EQ(t.WaitForExit(), c.expected);
    EXPECT_FALSE(t.Running());
  }

  {
    // Output written just before the end is on the screen once
    // WaitForExit returns, without any further wait.
    PtyTerminal t;
    ASSERT_TRUE(t.Start(Sh("printf 'last words'; exit 7"))) << t.Error();
    EXPECT_EQ(t.WaitForExit(), ExitStatus::Exited(7));
    EXPECT_EQ(t.RowTextTrimmed(1), "last words") << t.ScreenDump();
  }
  {
    // A signal sent from the test reaches the program even though the test
    // process ignores it: ignored signals are not inherited.
    struct sigaction ignore {}, saved {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGINT, &ignore, &saved);
    PtyTerminal t;
    const bool started = t.Start(Sh("exec sleep 30"));
    sigaction(SIGINT, &saved, nullptr);
    ASSERT_TRUE(started) << t.Error();
    EXPECT_TRUE(t.Running());
    EXPECT_TRUE(t.Signal(SIGINT));
    EXPECT_EQ(t.WaitForExit(), ExitStatus::Signalled(SIGINT));
    EXPECT_FALSE(t.Signal(SIGINT)) << "no program left to signal";
  }
  {
    PtyTerminal t;
    EXPECT_FALSE(t.Start({"/nonexistent/program"}));
    EXPECT_NE(t.Error().find("No such file"), std::string::npos) << t.Error();
    PtyTerminal u;
    EXPECT_FALSE(u.Start({"sh"}, "/nonexistent-dir"));
    EXPECT_NE(u.Error().find("chdir /nonexistent-dir"), std::string::npos) << u.Error();
    PtyTerminal v;
    EXPECT_FALSE(v.Start({"no-such-program-e2e"}));
    EXPECT_NE(v.Error().find("not found"), std::string::npos) << v.Error();
  }
}

TEST(PtyTerminal, ResizeReachesTheProgram) {
  PtyTerminal t;
  // The trap runs on SIGWINCH, so the second line proves the signal came.
  ASSERT_TRUE(t.Start(Sh("trap 'stty size' WINCH; stty size; while :; do sleep 0.02; done"))) << t.Error();
  ASSERT_TRUE(t.WaitForRowContains(1, "25 80")) << t.ScreenDump();

  t.Resize(100, 30);
  EXPECT_EQ(t.Cols(), 100);
  EXPECT_EQ(t.Rows(), 30);
  ASSERT_TRUE(t.WaitForRowContains(2, "30 100")) << t.ScreenDump();
  EXPECT_EQ(t.RowText(30).size(), 100u);
  EXPECT_EQ(t.CellChar(100, 30), U' ');

  t.Resize(40, 10);
  ASSERT_TRUE(t.WaitForRowContains(3, "10 40")) << t.ScreenDump();
  EXPECT_EQ(t.CellChar(41, 1), 0u) << "outside the smaller screen";
}

TEST(PtyTerminal, AnswersTerminalQueries) {
  PtyTerminal t;
  // Ask for the cursor position the way ncurses' u7 does and show the reply.
  ASSERT_TRUE(t.Start(Sh("stty -icanon -echo min 6 time 10; printf '\\033[3;5H\\033[6n'; "
                         "r=$(dd bs=6 count=1 2>/dev/null); printf '\\033[H'; printf '%s' \"$r\" | cat -v")))
      << t.Error();
  EXPECT_EQ(t.WaitForExit(), ExitStatus::Exited(0));
  EXPECT_EQ(t.RowTextTrimmed(1), "^[[3;5R") << t.ScreenDump();
}

TEST(PtyTerminal, SendKeyFollowsTheCursorKeyMode) {
  struct Case {
    Key key;
    unsigned mods;
    const char* constant;  // the keys:: bytes for this key, if any
    std::string normal;    // as cat -v shows it, cursor keys in normal mode
    std::string app;       // after the program sent smkx
  };
  const Case cases[] = {
      {Key::kUp, kNoMod, keys::kUp, "^[[A", "^[OA"},
      {Key::kDown, kNoMod, keys::kDown, "^[[B", "^[OB"},
      {Key::kRight, kNoMod, keys::kRight, "^[[C", "^[OC"},
      {Key::kLeft, kNoMod, keys::kLeft, "^[[D", "^[OD"},
      {Key::kHome, kNoMod, keys::kHome, "^[[H", "^[OH"},
      {Key::kEnd, kNoMod, keys::kEnd, "^[[F", "^[OF"},
      {Key::kPgUp, kNoMod, keys::kPgUp, "^[[5~", "^[[5~"},
      {Key::kPgDn, kNoMod, keys::kPgDn, "^[[6~", "^[[6~"},
      {Key::kIns, kNoMod, keys::kIns, "^[[2~", "^[[2~"},
      {Key::kDel, kNoMod, keys::kDel, "^[[3~", "^[[3~"},
      {Key::kF1, kNoMod, keys::kF1, "^[OP", "^[OP"},
      {Key::kF10, kNoMod, nullptr, "^[[21~", "^[[21~"},
      {Key::kEnter, kNoMod, keys::kEnter, "^M", "^M"},
      {Key::kEsc, kNoMod, keys::kEsc, "^[", "^["},
      {Key::kBackspace, kNoMod, keys::kBackspace, "^?", "^?"},
      {Key::kTab, kShift, keys::kShiftTab, "^[[Z", "^[[Z"},
  };
  // Raw mode, and cat -v echoes every key as soon as it has read it.
  for (const bool app : {false, true}) {
    SCOPED_TRACE(app ? "application cursor keys" : "normal cursor keys");
    PtyTerminal t;
    const std::string smkx = app ? "\\033[?1h\\033=" : "";
    ASSERT_TRUE(t.Start(Sh("stty raw -echo; printf '" + smkx + "ready'; exec cat -v"))) << t.Error();
    ASSERT_TRUE(t.WaitForText("ready")) << t.ScreenDump();

    auto echo_of = [&t](const std::function<bool()>& send, size_t expected_size) {
      const size_t mark = t.Mark();
      if (!send()) return "send failed: " + t.Error();
      t.WaitFor([&](const PtyTerminal& s) { return s.BytesSince(mark).size() >= expected_size; }, 2s);
      return t.BytesSince(mark);
    };
    for (const Case& c : cases) {
      const std::string& expected = app ? c.app : c.normal;
      SCOPED_TRACE(expected);
      EXPECT_EQ(echo_of([&] { return t.SendKey(c.key, c.mods); }, expected.size()), expected);
      if (c.constant != nullptr && !app) {
        EXPECT_EQ(echo_of([&] { return t.SendKeys(c.constant); }, expected.size()), expected);
      }
    }
    EXPECT_EQ(echo_of([&] { return t.SendKeys(keys::F(5) + keys::Ctrl('q') + keys::Alt('x')); }, 9),
              "^[[15~^Q^[x");
  }
}

TEST(PtyTerminal, WaitsGiveUpInTime) {
  PtyTerminal t;
  ASSERT_TRUE(t.Start(Sh("printf ready; exec sleep 30"))) << t.Error();
  ASSERT_TRUE(t.WaitForText("ready")) << t.ScreenDump();

  auto start = Clock::now();
  EXPECT_FALSE(t.WaitForText("never", 300ms));
  EXPECT_FALSE(t.WaitForRowContains(1, "never", 100ms));
  EXPECT_FALSE(t.WaitForExit(100ms).has_value());
  auto took = Clock::now() - start;
  EXPECT_GE(took, 500ms);
  EXPECT_LT(took, 1500ms);

  start = Clock::now();
  EXPECT_TRUE(t.WaitQuiet(100ms, 2s));
  EXPECT_LT(Clock::now() - start, 1s);

  {
    PtyTerminal chatty;
    ASSERT_TRUE(chatty.Start(Sh("while :; do printf x; sleep 0.01; done"))) << chatty.Error();
    start = Clock::now();
    EXPECT_FALSE(chatty.WaitQuiet(300ms, 600ms)) << "output never paused for 300ms";
    took = Clock::now() - start;
    EXPECT_GE(took, 600ms);
    EXPECT_LT(took, 1500ms);
  }
  {
    // Once the program has closed the terminal the screen cannot change, so
    // a wait for text that is not there ends at once.
    PtyTerminal gone;
    ASSERT_TRUE(gone.Start(Sh("printf done"))) << gone.Error();
    ASSERT_TRUE(gone.WaitForExit().has_value());
    start = Clock::now();
    EXPECT_FALSE(gone.WaitForText("never", 10s));
    EXPECT_LT(Clock::now() - start, 1s);
    EXPECT_FALSE(gone.SendKeys("x"));
  }
}

// True while the process exists and is not a zombie.
bool Alive(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  size_t paren = line.rfind(')');
  return paren != std::string::npos && paren + 2 < line.size() && line[paren + 2] != 'Z';
}

TEST(PtyTerminal, DestructorEndsTheProgramAndWhatItStarted) {
  pid_t shell = -1;
  pid_t child = -1;
  auto start = Clock::now();
  {
    PtyTerminal t;
    // The shell ignores SIGHUP and SIGTERM; only SIGKILL ends it.
    ASSERT_TRUE(t.Start(Sh("trap '' HUP TERM; sleep 30 & echo \"child $!\"; wait; wait"))) << t.Error();
    ASSERT_TRUE(t.WaitForText("child ")) << t.ScreenDump();
    ASSERT_TRUE(t.WaitQuiet()) << t.ScreenDump();
    std::istringstream(t.RowTextTrimmed(1).substr(6)) >> child;
    shell = t.Pid();
    ASSERT_GT(child, 0) << t.ScreenDump();
    ASSERT_TRUE(Alive(child));
  }
  EXPECT_LT(Clock::now() - start, 3s);
  EXPECT_FALSE(Alive(shell));
  // Its child was reparented; give whoever reaps it a moment.
  for (int i = 0; i < 100 && Alive(child); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_FALSE(Alive(child));
}

}  // namespace
}  // namespace e2e
