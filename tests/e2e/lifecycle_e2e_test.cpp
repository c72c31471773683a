// The program's life as a terminal shows it: the title screen, the save
// prompt and what each answer leaves in DV.CFG, the farewell, the error box
// of an unreadable DV.CFG, the command line, a start without a terminal and
// an end through a failing file operation.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "tests/other_users.h"
#include "pty_terminal.h"

namespace e2e {
namespace {

TEST(TitleScreen, ShowsTheDesktopAndTheTitleBoxInTheirColours) {
  TempBbs bbs;
  PtyTerminal t;
  StartProgram(t, bbs.Path());
  ASSERT_TRUE(WaitForTitle(t));
  EXPECT_TRUE(TitleScreenShown(t));
  EXPECT_TRUE(t.AltScreen());
  EXPECT_FALSE(t.CursorVisible());
  // The configuration is loaded only after the title's key.
  EXPECT_FALSE(Exists(bbs.File("DV.CFG")));
}

TEST(TitleScreen, KeysTypedBeforeTheTitleDoNotPassIt) {
  TempBbs bbs, aside;
  // The program starts once the keys are in the terminal's input queue.
  const std::string go = aside.File("go");
  PtyTerminal t;
  ASSERT_TRUE(t.Start({"/bin/sh", "-c", "while [ ! -e \"$1\" ]; do sleep 0.01; done; exec \"$0\"", kBinary, go},
                      bbs.Path()))
      << t.Error();
  ASSERT_TRUE(t.SendKeys("x\r"));
  char link[64];
  std::snprintf(link, sizeof link, "/proc/%d/fd/0", static_cast<int>(t.Pid()));
  const int side = open(link, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(side, 0);
  int pending = 0;
  for (int i = 0; i < 5000 && (ioctl(side, FIONREAD, &pending) != 0 || pending < 2); ++i) usleep(1000);
  close(side);
  ASSERT_EQ(pending, 2) << "the typed keys never reached the terminal";
  WriteFile(go, "");

  ASSERT_TRUE(WaitForTitle(t));
  ASSERT_TRUE(t.WaitQuiet(300ms, 5s));
  EXPECT_TRUE(t.ScreenContains("[Configuration]")) << t.ScreenDump();
  EXPECT_FALSE(Exists(bbs.File("DV.CFG")));
  ASSERT_TRUE(TitleToMenu(t));
}

TEST(SavePrompt, NewConfigurationIsWrittenWithTheDefaultsAndTheFarewellStays) {
  TempBbs bbs;
  PtyTerminal t;
  StartProgram(t, bbs.Path());
  ASSERT_TRUE(WaitForTitle(t));
  ASSERT_TRUE(TitleToMenu(t));
  ASSERT_TRUE(MenuToSavePrompt(t));
  ASSERT_TRUE(t.SendKeys("N"));
  auto status = WaitForEnd(t);
  ASSERT_TRUE(status) << t.ScreenDump();
  EXPECT_EQ(*status, ExitStatus::Exited(0));

  EXPECT_EQ(FileDifference(ReadFile(bbs.File("DV.CFG")), DefaultConfig()), "");
  EXPECT_EQ(ListDir(bbs.Path()), std::vector<std::string>{"DV.CFG"});

  EXPECT_TRUE(TerminalRestored(t));
  std::vector<std::string> want(25);
  want[0] = kFarewell;
  EXPECT_EQ(t.ScreenLines(), want) << t.ScreenDump();
}

// Each answer after a run of keys the prompt ignores: Y writes the record
// in memory over DV.CFG, N and Esc write nothing. The file is spoilt behind
// the program's back once it is loaded, so a write shows.
struct Answer {
  const char* name;
  std::string keys;
  bool writes;
};

void PrintTo(const Answer& a, std::ostream* os) { *os << a.name; }

class SavePromptAnswer : public ::testing::TestWithParam<Answer> {};

TEST_P(SavePromptAnswer, WritesOnYesOnly) {
  TempBbs bbs;
  PtyTerminal t;
  StartProgram(t, bbs.Path());
  ASSERT_TRUE(WaitForTitle(t));
  ASSERT_TRUE(TitleToMenu(t));
  const std::string spoilt(3456, '\x55');
  WriteFile(bbs.File("DV.CFG"), spoilt);
  ASSERT_TRUE(MenuToSavePrompt(t));

  // Enter, Space, a letter, digits and the extended keys (whose second codes
  // are letters too) change nothing.
  ASSERT_TRUE(t.SendKeys("\r x1"));
  for (Key k : {Key::kUp, Key::kDown, Key::kLeft, Key::kRight, Key::kF1, Key::kDel}) ASSERT_TRUE(t.SendKey(k));
  ASSERT_TRUE(t.WaitQuiet(200ms, 5s));
  ASSERT_TRUE(t.Running()) << t.ScreenDump();
  EXPECT_TRUE(t.ScreenContains(kSavePrompt)) << t.ScreenDump();
  EXPECT_EQ(FileDifference(ReadFile(bbs.File("DV.CFG")), spoilt), "");

  const Answer& a = GetParam();
  ASSERT_TRUE(t.SendKeys(a.keys));
  auto status = WaitForEnd(t);
  ASSERT_TRUE(status) << t.ScreenDump();
  EXPECT_EQ(*status, ExitStatus::Exited(0));
  EXPECT_EQ(FileDifference(ReadFile(bbs.File("DV.CFG")), a.writes ? DefaultConfig() : spoilt), "");
  EXPECT_TRUE(TerminalRestored(t));
  EXPECT_EQ(t.RowTextTrimmed(1), kFarewell) << t.ScreenDump();
}

INSTANTIATE_TEST_SUITE_P(Answers, SavePromptAnswer,
                         ::testing::Values(Answer{"Y", "Y", true}, Answer{"y", "y", true},
                                           Answer{"N", "N", false}, Answer{"n", "n", false},
                                           Answer{"Esc", "\x1b", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A DV.CFG that cannot be read as one record: the error box, nothing
// written, exit 0, and the box and the farewell stay readable in the shell.
struct BadConfig {
  const char* name;
  int size;  // bytes of the file; -1: a directory of that name
};

void PrintTo(const BadConfig& b, std::ostream* os) { *os << b.name; }

class DefectiveConfig : public ::testing::TestWithParam<BadConfig> {};

TEST_P(DefectiveConfig, EndsOnTheErrorBoxWritingNothing) {
  TempBbs bbs;
  const BadConfig& bad = GetParam();
  std::string before;
  if (bad.size < 0) {
    ASSERT_EQ(mkdir(bbs.File("DV.CFG").c_str(), 0755), 0);
  } else {
    before = DefaultConfig().substr(0, static_cast<size_t>(bad.size));
    WriteFile(bbs.File("DV.CFG"), before);
  }
  PtyTerminal t;
  StartProgram(t, bbs.Path());
  ASSERT_TRUE(WaitForTitle(t));
  ASSERT_TRUE(t.SendKeys(" "));
  auto status = WaitForEnd(t);
  ASSERT_TRUE(status) << t.ScreenDump();
  EXPECT_EQ(*status, ExitStatus::Exited(0));

  EXPECT_TRUE(TerminalRestored(t));
  EXPECT_EQ(t.Find(" CONFIG file is Defected or not Current version -"), (CellPos{10, 7})) << t.ScreenDump();
  EXPECT_EQ(t.Find(" Try Running CFGUPGRD.EXE otherwise Delete DV.CFG ."), (CellPos{10, 8})) << t.ScreenDump();
  EXPECT_EQ(t.Find(" Dorvandine 1.30 Error-handler "), (CellPos{20, 4})) << t.ScreenDump();
  EXPECT_EQ(t.CellChar(2, 2), U'\u250C');
  EXPECT_EQ(t.CellChar(78, 9), U'\u2518');
  EXPECT_EQ(t.RowTextTrimmed(10), kFarewell) << t.ScreenDump();

  if (bad.size >= 0) {
    EXPECT_EQ(FileDifference(ReadFile(bbs.File("DV.CFG")), before), "");
    EXPECT_EQ(ListDir(bbs.Path()), std::vector<std::string>{"DV.CFG"});
  }
}

INSTANTIATE_TEST_SUITE_P(Files, DefectiveConfig,
                         ::testing::Values(BadConfig{"Empty", 0}, BadConfig{"OneByte", 1},
                                           BadConfig{"OneByteShort", 3455}, BadConfig{"Directory", -1}),
                         [](const auto& info) { return std::string(info.param.name); });

// Standard input or output not a terminal: a word on standard error, exit
// 2, the terminal never taken over and no file touched.
struct Redirect {
  const char* name;
  const char* shell;  // runs "$0" (the program) with stderr to "$1"
};

void PrintTo(const Redirect& r, std::ostream* os) { *os << r.name; }

class NoTerminal : public ::testing::TestWithParam<Redirect> {};

TEST_P(NoTerminal, RefusesToStart) {
  TempBbs bbs, aside;
  const std::string err = aside.File("stderr");
  PtyTerminal t;
  ASSERT_TRUE(t.Start({"/bin/sh", "-c", GetParam().shell, kBinary, err, aside.File("stdout")}, bbs.Path()))
      << t.Error();
  auto status = WaitForEnd(t);
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, ExitStatus::Exited(2));
  const auto text = ReadFile(err);
  ASSERT_TRUE(text);
  EXPECT_NE(text->find("terminal"), std::string::npos) << *text;
  EXPECT_EQ(text->find('\n'), text->size() - 1) << "one line: " << *text;
  EXPECT_EQ(t.RawOutput().find("\x1b[?1049h"), std::string::npos) << "the terminal was taken over";
  EXPECT_TRUE(ListDir(bbs.Path()).empty());
}

INSTANTIATE_TEST_SUITE_P(Redirects, NoTerminal,
                         ::testing::Values(Redirect{"StdinFromDevNull", "exec \"$0\" </dev/null 2>\"$1\""},
                                           Redirect{"StdoutToFile", "exec \"$0\" >\"$2\" 2>\"$1\""},
                                           Redirect{"StdinFromPipe", "echo Y | \"$0\" 2>\"$1\""}),
                         [](const auto& info) { return std::string(info.param.name); });

// A terminal the program cannot draw on (unknown, unnamed, or unable to
// place the cursor): the same refusal, exit 2, no file touched.
struct UnusableTerm {
  const char* name;
  std::optional<std::string> term;
  const char* message = nullptr;  // where it matters
};

void PrintTo(const UnusableTerm& u, std::ostream* os) { *os << u.name; }

class UnusableTerminal : public ::testing::TestWithParam<UnusableTerm> {};

TEST_P(UnusableTerminal, RefusesToStart) {
  TempBbs bbs, aside;
  const std::string err = aside.File("stderr");
  PtyTerminal t;
  ASSERT_TRUE(t.Start({"/bin/sh", "-c", "exec \"$0\" 2>\"$1\"", kBinary, err}, bbs.Path(), {{"TERM", GetParam().term}}))
      << t.Error();
  auto status = WaitForEnd(t);
  ASSERT_TRUE(status) << t.ScreenDump();
  EXPECT_EQ(*status, ExitStatus::Exited(2));
  const auto text = ReadFile(err);
  ASSERT_TRUE(text);
  EXPECT_EQ(text->substr(0, 7), "dvcfg: ") << *text;
  EXPECT_EQ(text->find('\n'), text->size() - 1) << "one line: " << *text;
  if (GetParam().message) {
    EXPECT_EQ(*text, std::string(GetParam().message) + "\n");
  }
  EXPECT_TRUE(ListDir(bbs.Path()).empty());
}

INSTANTIATE_TEST_SUITE_P(Terms, UnusableTerminal,
                         ::testing::Values(UnusableTerm{"Unknown", "no-such-terminal",
                                                                        "dvcfg: terminal type \"no-such-terminal\" is unknown here"}, UnusableTerm{"Unset", std::nullopt},
                                           UnusableTerm{"Dumb", "dumb"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A DV.CFG that cannot be written when Y is pressed: the one-line report on
// standard error, its error number as exit code, no farewell, the terminal
// given back.
struct Failure {
  const char* name;
  bool asOrdinaryUser;
  void (*spoil)(const TempBbs& bbs);
  int error;
  const char* text;
};

void PrintTo(const Failure& f, std::ostream* os) { *os << f.name; }

class IoFailure : public ::testing::TestWithParam<Failure> {};

TEST_P(IoFailure, ReportsTheErrorNumberAndExitsWithIt) {
  const Failure& f = GetParam();
  TempBbs bbs, aside;
  const std::string err = aside.File("stderr");
  // The shell only sends standard error to a file; the program replaces it.
  const std::string run =
      std::string("exec ") + (f.asOrdinaryUser ? test_users::OrdinaryUserPrefix() : "") + "\"$0\" 2>\"$1\"";
  PtyTerminal t;
  ASSERT_TRUE(t.Start({"/bin/sh", "-c", run, kBinary, err}, bbs.Path())) << t.Error();
  ASSERT_TRUE(WaitForTitle(t));
  ASSERT_TRUE(TitleToMenu(t));
  ASSERT_EQ(FileDifference(ReadFile(bbs.File("DV.CFG")), DefaultConfig()), "");
  f.spoil(bbs);
  ASSERT_TRUE(MenuToSavePrompt(t));
  ASSERT_TRUE(t.SendKeys("Y"));
  auto status = WaitForEnd(t);
  ASSERT_TRUE(status) << t.ScreenDump();
  EXPECT_EQ(*status, ExitStatus::Exited(f.error));

  const auto text = ReadFile(err);
  ASSERT_TRUE(text);
  const std::string start = "dvcfg: I/O error " + std::to_string(f.error) + " (" + f.text + ") ";
  EXPECT_EQ(text->substr(0, start.size()), start) << *text;
  EXPECT_NE(text->find("DV.CFG"), std::string::npos) << *text;
  EXPECT_EQ(text->find('\n'), text->size() - 1) << "one line: " << *text;

  EXPECT_TRUE(TerminalRestored(t));
  EXPECT_FALSE(t.ScreenContains(kFarewell)) << t.ScreenDump();
  EXPECT_FALSE(t.ScreenContains("Dorvandine")) << t.ScreenDump();
}

INSTANTIATE_TEST_SUITE_P(
    Causes, IoFailure,
    ::testing::Values(
        // An unprivileged user whose DV.CFG and directory turned read-only.
        Failure{"ReadOnly", true,
                [](const TempBbs& bbs) {
                  chmod(bbs.File("DV.CFG").c_str(), 0444);
                  chmod(bbs.Path().c_str(), 0555);
                },
                13, "Permission denied"},
        // Even root cannot open a directory for writing.
        Failure{"ReplacedByDirectory", false,
                [](const TempBbs& bbs) {
                  unlink(bbs.File("DV.CFG").c_str());
                  mkdir(bbs.File("DV.CFG").c_str(), 0755);
                },
                21, "Is a directory"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
