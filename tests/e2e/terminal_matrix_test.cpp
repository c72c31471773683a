// The terminal matrix: one fixed session (title, menu moves, Lists
// Filenames, Lists Management paged and tagged, Esc, N at the save prompt)
// run by the real program under every emulator × TERM × locale a SysOp
// plausibly has, and every screen compared cell by cell with the page the
// same keys give in memory, then the text left after the program's end.
//
// The emulators: libvterm alone (the program straight on the test's
// pseudo-terminal), and tmux and GNU screen inside it, each with no
// configuration of the user's (tmux: only the status line off, so that the
// page has the 25 rows; screen: only the start-up message off, and its
// defaults altscreen off and defbce off). A multiplexer draws on libvterm what
// it understood of the program's output, so libvterm's cells show whether
// the multiplexer understood it. The program is told the TERM under test, as
// users' settings so often tell it, whatever the multiplexer emulates.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "harness.h"
#include "matrix_expect.h"
#include "platform/headless/headless_backend.h"
#include "platform/page/console.h"
#include "platform/page/text_page.h"
#include "pty_terminal.h"
#include "screens_e2e_support.h"
#include "ui/program_state.h"

namespace e2e::matrix {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

enum class Emulator { kLibvterm, kTmux, kScreen };

struct Combination {
  Emulator emulator;
  std::string term;
  bool utf8;
  int rows = 25;  // 24: the default size of xterm, PuTTY and VTE
};

// A key as the terminal's keyboard sends it, and as the page's keyboard
// delivers it.
struct Step {
  std::string name;
  std::function<bool(PtyTerminal&)> press;
  platform::KeyEvent key;
};

Step Special(const char* name, Key key, platform::KeyEvent pc) {
  return {name, [key](PtyTerminal& t) { return t.SendKey(key); }, pc};
}
Step Typed(const char* name, char c) {
  return {name, [c](PtyTerminal& t) { return t.SendKeys(std::string(1, c)); }, platform::keys::Char(c)};
}

// The fixed session, through every screen. Menu: 1 Miscellaneous, 2 Lists
// Filenames, 3 Lists Management, 4 View Designs.
std::vector<Step> FixedSession() {
  namespace k = platform::keys;
  return {Typed("title key", ' '),
          Special("Down", Key::kDown, k::Down),
          Special("Down", Key::kDown, k::Down),
          Special("Up", Key::kUp, k::Up),
          Special("Enter: Lists Filenames", Key::kEnter, k::Enter),
          Special("Esc", Key::kEsc, k::Esc),
          Special("Down", Key::kDown, k::Down),
          Special("Enter: Lists Management", Key::kEnter, k::Enter),
          Special("Enter: list 1", Key::kEnter, k::Enter),
          Special("PgDn", Key::kPgDn, k::PgDn),
          Typed("Space: tag", ' '),
          Special("Esc", Key::kEsc, k::Esc),
          Special("Esc", Key::kEsc, k::Esc),
          Special("Down", Key::kDown, k::Down),
          Special("Enter: View Designs", Key::kEnter, k::Enter),
          Special("Enter: AREA.CFG, its last line on row 25", Key::kEnter, k::Enter),
          Typed("Space: back", ' '),
          Special("Home", Key::kHome, k::Home),
          Special("Enter: Miscellaneous", Key::kEnter, k::Enter),
          Special("Esc", Key::kEsc, k::Esc),
          Special("Esc: save prompt", Key::kEsc, k::Esc),
          Typed("N", 'n')};
}

// The BBS directory: a DV.CFG that names the Remote-Access directory and
// some list files, a FILES.RA of 25 areas (three pages), and an AREA.CFG.
void MakeBbs(const TempBbs& bbs) {
  std::string cfg = DefaultConfig();
  mkdir(bbs.File("RA").c_str(), 0777);
  cfg::PutString(cfg, cfg::kRaPath, DosPath(bbs.File("RA")));
  cfg::PutString(cfg, cfg::ListFileOffset(1), "C:\\LISTS\\ALLFILES.TXT");
  cfg::PutString(cfg, cfg::ListFileOffset(2), "C:\\LISTS\\NEWFILES.TXT");
  WriteFile(bbs.File("DV.CFG"), cfg);
  std::vector<std::string> names;
  for (int i = 1; i <= 25; ++i) names.push_back("Area " + std::to_string(i) + " Uploads");
  WriteFilesRa(bbs.File("RA/FILES.RA"), names, RaLayout::k1xx);
  // A design long enough to scroll the preview up to its prompt on row 25.
  std::string design;
  for (int i = 1; i <= 30; ++i) design += "Line " + std::to_string(i) + ": %N  %#\n";
  WriteFile(bbs.File("AREA.CFG"), design);
}

// The pages the program shows, run in memory on the same files: the first
// while it waits for the first key, then one after each step; and the text
// it leaves after its end.
struct Expectation {
  std::vector<platform::TextPageBytes> pages;
  std::vector<int> cursorRows;  // the console cursor's row (from 0) with each page
  std::vector<std::string> leftLines;
};

Expectation Expect(const std::string& dir, const std::vector<Step>& steps, bool utf8) {
  Expectation e;
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  std::vector<platform::KeyEvent> keys;
  for (std::size_t n = 0; n <= steps.size(); ++n) {
    const testing_support::RunResult r = testing_support::RunHeadless(keys);
    if (n < steps.size()) {
      EXPECT_TRUE(r.scriptRanOut) << "the session ended early, after " << n << " keys";
      e.pages.push_back(testing_support::Headless().Presented());
      e.cursorRows.push_back(platform::Console.y);
      keys.push_back(steps[n].key);
    } else {
      EXPECT_EQ(r.exitCode, 0);
      EXPECT_TRUE(r.leaveScreen);
      std::istringstream text(platform::FinalScreenText(utf8));
      for (std::string line; std::getline(text, line);) e.leftLines.push_back(line);
    }
  }
  // The in-memory runs end as a process would: the start-up directory and
  // the one-editor lock given up, so that the real program may take them.
  ui::ResetProgramState();
  std::filesystem::current_path(previous);
  return e;
}

// Waits until the terminal shows the page, giving up once nothing has come
// for `quiet` (the program waits for its next key) or at the bound; then the
// cells that differ.
// On 24 rows the view shows page rows 2 to 25 while the console cursor is
// on row 25, else rows 1 to 24.
::testing::AssertionResult AwaitPage(PtyTerminal& t, const platform::TextPageBytes& page, int cursorRow,
                                     const Look& look, const std::string& step, milliseconds quiet) {
  const int top = t.Rows() < platform::kRows && cursorRow == platform::kRows - 1 ? 1 : 0;
  const auto deadline = Clock::now() + std::chrono::seconds(20);
  auto lastOutput = Clock::now();
  std::vector<std::string> diff = Differences(t, page, look, top);
  while (!diff.empty() && Clock::now() < deadline && Clock::now() - lastOutput < quiet) {
    if (t.Pump(milliseconds(20)) > 0) {
      lastOutput = Clock::now();
      diff = Differences(t, page, look, top);
    }
  }
  if (diff.empty()) return ::testing::AssertionSuccess();
  auto failure = ::testing::AssertionFailure();
  failure << "after " << step << ": " << diff.size() << " cells differ (view from page row " << top + 1 << ")\n";
  for (std::size_t i = 0; i < diff.size() && i < 16; ++i) failure << "  " << diff[i] << "\n";
  if (diff.size() > 16) failure << "  ...\n";
  return failure << t.ScreenDump();
}

// The screen's rows after the end, against the lines the program leaves
// above its cursor (the rest blank).
// The text left after the end: the lines stand right above the row where
// the cursor was left, the shell's next line, and every other row is blank.
// With an alternate screen the shell's blank screen comes back with its
// cursor at the top, so the lines begin on row 1; without one (GNU screen's
// default, TERM=linux or vt100) the screen is blanked and the lines end
// above the cursor, wherever the terminal left it.
::testing::AssertionResult AwaitLeft(PtyTerminal& t, const std::vector<std::string>& lines, int rows) {
  auto wanted = [&](const PtyTerminal& pt) {
    std::vector<std::string> want(static_cast<std::size_t>(rows));
    const int first = pt.CursorPos().row - static_cast<int>(lines.size());  // 1-based row of the first line
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const int row = first + static_cast<int>(i);
      if (row >= 1 && row <= rows) want[static_cast<std::size_t>(row - 1)] = lines[i];
    }
    return want;
  };
  auto shown = [&](const PtyTerminal& pt) {
    std::vector<std::string> got = pt.ScreenLines();
    got.resize(static_cast<std::size_t>(rows));
    return got;
  };
  t.WaitFor([&](const PtyTerminal& pt) { return shown(pt) == wanted(pt); }, std::chrono::seconds(3));
  const std::vector<std::string> got = shown(t);
  const std::vector<std::string> want = wanted(t);
  if (got == want) return ::testing::AssertionSuccess();
  auto failure = ::testing::AssertionFailure();
  failure << "the text left after the end differs:\n";
  for (std::size_t i = 0; i < want.size(); ++i)
    if (got[i] != want[i]) failure << "  row " << i + 1 << ": '" << got[i] << "', want '" << want[i] << "'\n";
  return failure << t.ScreenDump();
}

// How the program is started under the emulator, and how its end is seen.
class Emulated {
 public:
  Emulated(const Combination& c, const TempBbs& bbs) : c_(c), bbs_(bbs) {}
  ~Emulated() {
    // The multiplexer's server lives in a session of its own; end it.
    if (c_.emulator == Emulator::kTmux) RunCaptured({"/usr/bin/tmux", "-S", bbs_.File("tmux.sock"), "kill-server"}, "/");
    if (c_.emulator == Emulator::kScreen) RunCaptured({"/usr/bin/screen", "-S", "matrix", "-X", "quit"}, "/");
  }

  bool Start(PtyTerminal& t) {
    const std::string locale = c_.utf8 ? "C.UTF-8" : "C";
    if (c_.emulator == Emulator::kLibvterm)
      return t.Start({kBinary}, bbs_.Path(), {{"TERM", c_.term}, {"LANG", locale}}, 80, c_.rows);
    // Inside a multiplexer the program runs from a script, which then keeps
    // the window open, unchanged, for the text left after the end. The
    // multiplexer's server outlives a test that is killed; the bounds end
    // it then.
    WriteFile(bbs_.File("run.sh"), "cd '" + bbs_.Path() + "'\nTERM='" + c_.term + "' LANG=" + locale +
                                       " timeout --foreground -s KILL 300 '" + kBinary +
                                       "'\necho $? > status\nexec sleep 120\n");
    if (c_.emulator == Emulator::kTmux) {
      // No status line, so that the pane has all 25 rows; and no wait
      // after an Esc (tmux holds a lone one 500 ms by default to see whether
      // a sequence follows), so that the Esc steps answer within their bound.
      WriteFile(bbs_.File("tmux.conf"), "set -g status off\nset -s escape-time 0\n");
      return t.Start({"/usr/bin/tmux", "-S", bbs_.File("tmux.sock"), "-f", bbs_.File("tmux.conf"), "new-session",
                      "/bin/sh " + bbs_.File("run.sh")},
                     bbs_.Path(), {}, 80, c_.rows);
    }
    WriteFile(bbs_.File("screenrc"), "startup_message off\n");
    mkdir(bbs_.File("screens").c_str(), 0700);
    setenv("SCREENDIR", bbs_.File("screens").c_str(), 1);  // for the quit at the end
    return t.Start({"/usr/bin/screen", "-U", "-c", bbs_.File("screenrc"), "-S", "matrix", "/bin/sh",
                    bbs_.File("run.sh")},
                   bbs_.Path(), {{"SCREENDIR", bbs_.File("screens")}, {"SYSSCREENRC", "/dev/null"}}, 80, c_.rows);
  }

  // The program's exit status once it has ended.
  std::optional<int> AwaitExit(PtyTerminal& t) {
    if (c_.emulator == Emulator::kLibvterm) {
      const auto status = t.WaitForExit(std::chrono::seconds(10));
      if (!status || status->signal != 0) return std::nullopt;
      return status->code;
    }
    // The status file is written without a byte to the terminal, so it is
    // looked for every 50 ms rather than only when output comes.
    std::optional<std::string> text;
    const auto written = [&](const PtyTerminal&) {
      text = ReadFile(bbs_.File("status"));
      return text && !text->empty() && text->back() == '\n';
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!t.WaitFor(written, std::chrono::milliseconds(50)) && std::chrono::steady_clock::now() < deadline) {
    }
    if (!text || text->empty()) return std::nullopt;
    return std::atoi(text->c_str());
  }

 private:
  const Combination c_;
  const TempBbs& bbs_;
};

void RunSession(const Combination& c) {
  TempBbs bbs;
  MakeBbs(bbs);
  const std::vector<Step> steps = FixedSession();
  const Expectation expected = Expect(bbs.Path(), steps, c.utf8);
  ASSERT_EQ(expected.pages.size(), steps.size());
  // The preview's prompt on row 25, where a terminal of 24 rows moves its view.
  ASSERT_NE(std::count(expected.cursorRows.begin(), expected.cursorRows.end(), platform::kRows - 1), 0);
  const Look look{DepthOf(c.term), c.utf8 ? Glyphs::kUnicode : Glyphs::kLineDrawing};

  PtyTerminal t;
  Emulated session(c, bbs);
  ASSERT_TRUE(session.Start(t)) << t.Error();
  // The first screen may wait for the multiplexer to start.
  EXPECT_TRUE(AwaitPage(t, expected.pages[0], expected.cursorRows[0], look, "the start", std::chrono::seconds(5)));
  for (std::size_t i = 0; i < steps.size(); ++i) {
    ASSERT_TRUE(steps[i].press(t)) << "key " << steps[i].name << ": " << t.Error();
    if (i + 1 == steps.size()) break;
    EXPECT_TRUE(AwaitPage(t, expected.pages[i + 1], expected.cursorRows[i + 1], look,
                          "key " + std::to_string(i + 1) + " (" + steps[i].name + ")", std::chrono::seconds(1)));
  }
  const std::optional<int> status = session.AwaitExit(t);
  ASSERT_TRUE(status) << "the program did not end after N\n" << t.ScreenDump();
  EXPECT_EQ(*status, 0);
  EXPECT_TRUE(AwaitLeft(t, expected.leftLines, c.rows));
  // GNU screen shows no alternate screen by default, as mosh and the Linux
  // console: the end clears it and leaves the text at its top, the PC's way.
  if (c.emulator == Emulator::kScreen && !expected.leftLines.empty()) {
    EXPECT_EQ(t.RowTextTrimmed(1), expected.leftLines.front()) << t.ScreenDump();
  }
}

class MatrixCase : public ::testing::Test {
 public:
  explicit MatrixCase(Combination c) : c_(std::move(c)) {}
  void TestBody() override { RunSession(c_); }

 private:
  Combination c_;
};

struct TermName {
  const char* term;
  const char* shortName;
};
constexpr TermName kTerms[] = {
    {"xterm-256color", "xterm256"}, {"xterm", "xterm"},   {"tmux-256color", "tmux256"},
    {"screen-256color", "screen256"}, {"screen", "screen"}, {"putty-256color", "putty256"},
    {"rxvt-unicode-256color", "rxvt256"}, {"linux", "linux"}, {"vt100", "vt100"},
    {"vt220", "vt220"},           {"xterm-color", "xtermcolor"}, {"putty", "putty"},
    {"mlterm", "mlterm"},
};
constexpr TermName kTerms24[] = {{"xterm-256color", "xterm256"}, {"xterm", "xterm"}, {"putty", "putty"}};

// One test per combination, named emulator_term_locale, so that CTest runs
// them side by side.
void RegisterMatrix() {
  const std::pair<Emulator, const char*> emulators[] = {
      {Emulator::kLibvterm, "libvterm"}, {Emulator::kTmux, "tmux"}, {Emulator::kScreen, "screen"}};
  for (const auto& [emulator, emulatorName] : emulators)
    for (const TermName& term : kTerms)
      for (const bool utf8 : {true, false}) {
        const std::string name = std::string(emulatorName) + "_" + term.shortName + (utf8 ? "_utf8" : "_c");
        const Combination c{emulator, term.term, utf8};
        ::testing::RegisterTest("Matrix", name.c_str(), nullptr, nullptr, __FILE__, __LINE__,
                                [c]() -> ::testing::Test* { return new MatrixCase(c); });
      }
  // 80 x 24, the default size of the emulators that set these types.
  for (const auto& [emulator, emulatorName] : emulators)
    for (const TermName& term : kTerms24) {
      const std::string name = std::string(emulatorName) + "_" + term.shortName + "_24rows";
      const Combination c{emulator, term.term, true, 24};
      ::testing::RegisterTest("Matrix", name.c_str(), nullptr, nullptr, __FILE__, __LINE__,
                              [c]() -> ::testing::Test* { return new MatrixCase(c); });
    }
}

}  // namespace
}  // namespace e2e::matrix

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  e2e::matrix::RegisterMatrix();
  return RUN_ALL_TESTS();
}
