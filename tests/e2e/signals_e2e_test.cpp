// Signals that end the program: each gives the terminal back first (modes,
// alternate screen, cursor) and ends with its exit status; the three that
// ask the program to end do so promptly even when the terminal reads
// nothing; a signal ignored by whoever started the program stays ignored.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "e2e_support.h"
#include "pty_terminal.h"
#include "terminal_modes.h"

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

struct Ending {
  std::string name;
  int sig;
  ExitStatus status;
};

void PrintTo(const Ending& e, std::ostream* os) { *os << e.name; }

// SIGTERM, SIGHUP, SIGINT and SIGQUIT end with 128 + n; every other signal
// whose default action ends the process ends by that action once the
// terminal is back, so that the parent sees the signal (and a core file is
// made where the signal makes one).
Ending Asked(const char* name, int sig) { return {name, sig, ExitStatus::Exited(128 + sig)}; }
Ending ByDefault(const char* name, int sig) { return {name, sig, ExitStatus::Signalled(sig)}; }

std::vector<Ending> Endings() {
  return {Asked("TERM", SIGTERM),       Asked("HUP", SIGHUP),         Asked("INT", SIGINT),
          Asked("QUIT", SIGQUIT),       ByDefault("SEGV", SIGSEGV),   ByDefault("ABRT", SIGABRT),
          ByDefault("USR1", SIGUSR1),   ByDefault("USR2", SIGUSR2),   ByDefault("ALRM", SIGALRM),
          ByDefault("PIPE", SIGPIPE),   ByDefault("XCPU", SIGXCPU),   ByDefault("VTALRM", SIGVTALRM),
          ByDefault("PROF", SIGPROF),   ByDefault("TRAP", SIGTRAP),   ByDefault("SYS", SIGSYS),
          ByDefault("PWR", SIGPWR),     ByDefault("STKFLT", SIGSTKFLT), ByDefault("IO", SIGIO),
          ByDefault("RTMIN", SIGRTMIN), ByDefault("RTMIN5", SIGRTMIN + 5), ByDefault("RTMAX", SIGRTMAX),
          // The two the C library reserves below SIGRTMIN (thread
          // cancellation, set*id across threads), which the kernel lets a
          // program of one thread handle.
          ByDefault("32", 32),          ByDefault("33", 33)};
}

class EndingSignal : public ::testing::TestWithParam<Ending> {};

TEST_P(EndingSignal, GivesTheTerminalBackAndWritesNothing) {
  const Ending& e = GetParam();
  // Signals that dump core end with the default action: no core file in the
  // BBS directory.
  struct rlimit noCore {0, 0};
  setrlimit(RLIMIT_CORE, &noCore);

  TempBbs bbs;
  std::string cfg = DefaultConfig();
  cfg[3340] = 7;  // days back, to tell this file from a new one
  WriteFile(bbs.File("DV.CFG"), cfg);
  PtyTerminal t;
  StartProgram(t, bbs.Path());
  const int side = OpenProgramSide(t.Pid());
  ASSERT_GE(side, 0) << std::strerror(errno);
  ASSERT_TRUE(WaitForTitle(t));
  ASSERT_TRUE(TitleToMenu(t));

  // Typed while the program cannot read it, so it is still pending when the
  // signal ends the program.
  const std::string typed = "echo SPILLED\r";
  ASSERT_TRUE(t.Signal(SIGSTOP));
  ASSERT_TRUE(WaitStopped(t.Pid()));
  ASSERT_TRUE(t.SendKeys(typed));
  // The terminal hands the bytes on to the program's side a moment later.
  int pending = -1;
  const auto until = Clock::now() + 5s;
  while ((ioctl(side, FIONREAD, &pending) != 0 || pending < static_cast<int>(typed.size())) && Clock::now() < until)
    std::this_thread::sleep_for(1ms);
  ASSERT_EQ(pending, static_cast<int>(typed.size()));
  ASSERT_TRUE(t.Signal(e.sig));
  ASSERT_TRUE(t.Signal(SIGCONT));
  auto status = t.WaitForExit(10s);
  ASSERT_TRUE(status) << t.ScreenDump();
  EXPECT_EQ(*status, e.status);

  // What `stty` would show: canonical mode and echo again, as found.
  struct termios modes {};
  ASSERT_EQ(tcgetattr(side, &modes), 0);
  EXPECT_TRUE(SameModes(modes, FreshModes()));
  EXPECT_TRUE((modes.c_lflag & ICANON) && (modes.c_lflag & ECHO));
  ASSERT_EQ(ioctl(side, FIONREAD, &pending), 0);
  EXPECT_EQ(pending, 0) << "typed input left for the shell";
  close(side);
  ReadToClose(t);
  EXPECT_TRUE(TerminalRestored(t));

  EXPECT_FALSE(t.ScreenContains(kFarewell)) << t.ScreenDump();
  EXPECT_EQ(FileDifference(ReadFile(bbs.File("DV.CFG")), cfg), "");
  EXPECT_EQ(ListDir(bbs.Path()), std::vector<std::string>{"DV.CFG"});
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignal, ::testing::ValuesIn(Endings()),
                         [](const auto& info) { return info.param.name; });

// The terminal stops reading while the program paints (a jammed connection,
// a stopped flow): the program sits in a write that does not return. An
// ending signal must still end it at once, the terminal given back without
// waiting for the output to drain.
class StalledOutput : public ::testing::TestWithParam<Ending> {};

TEST_P(StalledOutput, AskedToEndEndsAtOnce) {
  const Ending& e = GetParam();
  TempBbs bbs;
  PtyTerminal t;
  StartProgram(t, bbs.Path());
  const int side = OpenProgramSide(t.Pid());
  ASSERT_GE(side, 0) << std::strerror(errno);
  ASSERT_TRUE(WaitForTitle(t));
  ASSERT_TRUE(TitleToMenu(t));

  // Every window-size change repaints the whole page; unread, the repaints
  // fill the terminal's buffer until the program's write blocks.
  t.StallOutput(true);
  const auto until = Clock::now() + 30s;
  while (!BlockedInWrite(t.Pid()) && Clock::now() < until) {
    ASSERT_TRUE(t.Signal(SIGWINCH));
    std::this_thread::sleep_for(1ms);  // pacing, so that the repaints do not merge
  }
  // Still blocked a moment later: not a write that was about to return.
  std::this_thread::sleep_for(50ms);
  ASSERT_TRUE(BlockedInWrite(t.Pid())) << "the program never blocked in a write";

  const auto sent = Clock::now();
  ASSERT_TRUE(t.Signal(e.sig));
  const auto status = t.WaitForExit(5s);  // reaps without reading the output
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent);
  ASSERT_TRUE(status) << "still running 5 s after the signal, its output unread";
  EXPECT_EQ(*status, e.status);
  // Normally a few milliseconds; the bound allows for a loaded machine.
  EXPECT_LT(took.count(), 2000) << "took " << took.count() << " ms to end";
  std::cout << "[ measured ] " << e.name << " with stalled output ended in " << took.count() << " ms\n";

  struct termios modes {};
  ASSERT_EQ(tcgetattr(side, &modes), 0);
  EXPECT_TRUE(SameModes(modes, FreshModes()));
  close(side);
  // The unread repaints were discarded; what is left gives the terminal back.
  t.StallOutput(false);
  ReadToClose(t);
  EXPECT_TRUE(TerminalRestored(t));
}

INSTANTIATE_TEST_SUITE_P(Signals, StalledOutput,
                         ::testing::Values(Asked("TERM", SIGTERM), Asked("HUP", SIGHUP), Asked("INT", SIGINT)),
                         [](const auto& info) { return info.param.name; });

// Started with SIGUSR1 ignored (`trap '' USR1` in the shell that starts
// it): the signal does not end the program, which goes on as if nothing
// had come.
TEST(IgnoredSignal, StaysIgnored) {
  TempBbs bbs;
  PtyTerminal t;
  ASSERT_TRUE(t.Start({"/bin/sh", "-c", "trap '' USR1; exec \"$0\"", kBinary}, bbs.Path())) << t.Error();
  ASSERT_TRUE(WaitForTitle(t));
  ASSERT_TRUE(TitleToMenu(t));
  ASSERT_TRUE(t.Signal(SIGUSR1));
  ASSERT_TRUE(t.WaitQuiet(200ms, 5s));
  ASSERT_TRUE(t.Running()) << "ended by an ignored SIGUSR1";
  EXPECT_TRUE(LeaveWithoutSaving(t));
}

}  // namespace
}  // namespace e2e
