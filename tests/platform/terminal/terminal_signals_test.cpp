// The terminal's signal handlers are put in and taken out symmetrically:
// what the program had before it took the terminal is back once it hands
// the terminal back, except where someone replaced ours meanwhile.
#include <gtest/gtest.h>
#include <signal.h>

#include "platform/terminal/kernel_signals.h"
#include "platform/terminal/terminal_signals.h"

namespace {

void Before(int) {}
void Later(int) {}

void (*HandlerOf(int sig))(int) {
  struct sigaction sa;
  sigaction(sig, nullptr, &sa);
  return sa.sa_handler;
}

void Set(int sig, void (*handler)(int)) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sigaction(sig, &sa, nullptr);
}

TEST(SignalHandlers, UninstallPutsBackWhatWasThere) {
  Set(SIGTERM, Before);
  Set(SIGUSR1, SIG_DFL);
  Set(SIGUSR2, SIG_IGN);
  Set(SIGALRM, SIG_DFL);
  Set(SIGSEGV, SIG_DFL);
  platform::KeepPreviousHandlers();
  platform::InstallSignalHandlers();
  for (int sig : {SIGTERM, SIGUSR1, SIGALRM, SIGSEGV, SIGRTMIN, SIGRTMAX})
    EXPECT_NE(HandlerOf(sig), HandlerOf(SIGUSR2)) << "no handler of ours for " << sig;
  EXPECT_EQ(HandlerOf(SIGUSR2), SIG_IGN) << "an ignored signal stays ignored";
  EXPECT_EQ(HandlerOf(SIGXFSZ), SIG_DFL) << "a file size limit is the I/O layer's";

  // The signals the C library reserves (32 and 33 under glibc), taken at
  // the kernel's level where the library has not taken them itself.
  for (int sig = platform::FirstReservedSignal(); sig < platform::EndOfReservedSignals(); ++sig) {
    platform::KernelAction action;
    ASSERT_TRUE(platform::KernelActionOf(sig, action)) << sig;
    EXPECT_EQ(action.handler, HandlerOf(SIGSEGV)) << "no handler of ours for " << sig;
  }

  Set(SIGALRM, Later);  // someone else's since
  platform::UninstallSignalHandlers();
  EXPECT_EQ(HandlerOf(SIGTERM), Before);
  EXPECT_EQ(HandlerOf(SIGUSR1), SIG_DFL);
  EXPECT_EQ(HandlerOf(SIGUSR2), SIG_IGN);
  EXPECT_EQ(HandlerOf(SIGSEGV), SIG_DFL);
  EXPECT_EQ(HandlerOf(SIGRTMAX), SIG_DFL);
  EXPECT_EQ(HandlerOf(SIGALRM), Later) << "a handler installed after ours is left alone";
  for (int sig = platform::FirstReservedSignal(); sig < platform::EndOfReservedSignals(); ++sig) {
    platform::KernelAction action;
    ASSERT_TRUE(platform::KernelActionOf(sig, action)) << sig;
    EXPECT_EQ(action.handler, SIG_DFL) << sig;
  }
  Set(SIGTERM, SIG_DFL);
  Set(SIGUSR2, SIG_DFL);
  Set(SIGALRM, SIG_DFL);
}

}  // namespace
