#include "platform/terminal_signals.h"

#ifndef _XOPEN_SOURCE_EXTENDED
#define _XOPEN_SOURCE_EXTENDED 1
#endif
#include <fcntl.h>
#include <ncursesw/curses.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform {

volatile sig_atomic_t cursesKnowsTerminal = 1;
volatile sig_atomic_t writerKnowsTerminal = 0;

namespace {

struct termios savedModes;
bool haveSavedModes = false;
char restoreSequence[256];
std::size_t restoreLength = 0;

char handBackSequence[128];
std::size_t handBackLength = 0;

// A window-size change or a continue after a stop wakes the wait for a key
// through this pipe: a flag alone would be lost when the signal came after
// the last look at it and before the wait began.
int wakePipe[2] = {-1, -1};
constexpr char kResized = 'r';
constexpr char kContinued = 'c';

void Wake(char why) {
  const int saved = errno;
  ssize_t ignored = write(wakePipe[1], &why, 1);  // a full pipe already says it
  (void)ignored;
  errno = saved;
}

void OnEndingSignal(int sig) {
  RestoreTerminalFromSignal();
  _exit(128 + sig);
}

void OnCrashSignal(int sig) {
  RestoreTerminalFromSignal();
  signal(sig, SIG_DFL);
  raise(sig);
}

void OnResize(int) { Wake(kResized); }

// The terminal may have been written to meanwhile (by ncurses' repaint after
// a stop, or by the shell): the writer knows nothing of its state any more.
void OnContinue(int) {
  writerKnowsTerminal = 0;
  Wake(kContinued);
}

// ncurses' own stop handler: it leaves the screen, stops the program and on
// continuing paints its copy of the page again. Ours runs first and makes
// ncurses' idea of the terminal true, as it would have been after ncurses'
// own refresh.
struct sigaction cursesStop;

void OnStop(int sig) {
  if (!cursesKnowsTerminal) {
    ssize_t ignored = write(STDOUT_FILENO, handBackSequence, handBackLength);
    (void)ignored;
    mvcur(-1, -1, LINES - 1, 0);  // from an unknown place: an absolute move
    std::fflush(stdout);
    cursesKnowsTerminal = 1;
  }
  cursesStop.sa_handler(sig);
  // ncurses has painted its copy of the page again, whether the program
  // stopped or not (a program no shell waits for cannot stop).
  writerKnowsTerminal = 0;
  Wake(kContinued);
}

}  // namespace

void SaveTerminalModes() { haveSavedModes = tcgetattr(STDIN_FILENO, &savedModes) == 0; }

void AddRestoreBytes(std::string_view bytes) {
  if (restoreLength + bytes.size() >= sizeof restoreSequence) return;
  std::memcpy(restoreSequence + restoreLength, bytes.data(), bytes.size());
  restoreLength += bytes.size();
}

bool SetHandBackBytes(std::string_view bytes) {
  if (bytes.size() > sizeof handBackSequence) return false;
  std::memcpy(handBackSequence, bytes.data(), bytes.size());
  handBackLength = bytes.size();
  return true;
}

void RestoreTerminalFromSignal() {
  if (restoreLength > 0) {
    ssize_t ignored = write(STDOUT_FILENO, restoreSequence, restoreLength);
    (void)ignored;
  }
  if (haveSavedModes) tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedModes);
}

void EndOnHangUp() {
  RestoreTerminalFromSignal();
  _exit(128 + SIGHUP);
}

int OpenWakePipe() {
  if (wakePipe[0] < 0 && pipe2(wakePipe, O_NONBLOCK | O_CLOEXEC) != 0) wakePipe[0] = wakePipe[1] = -1;
  return wakePipe[0];
}

int WakeFd() { return wakePipe[0]; }

Wakes TakeWakes() {
  char buf[64];
  Wakes wakes;
  ssize_t n;
  while (wakePipe[0] >= 0 && (n = read(wakePipe[0], buf, sizeof buf)) > 0) {
    for (ssize_t i = 0; i < n; ++i) {
      if (buf[i] == kResized) wakes.resized = true;
      if (buf[i] == kContinued) wakes.continued = true;
    }
  }
  return wakes;
}

StopHeld::StopHeld() {
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_BLOCK, &stop, &saved_);
}

StopHeld::~StopHeld() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }

void InstallSignalHandlers() {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = OnEndingSignal;
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) sigaction(sig, &sa, nullptr);
  sa.sa_handler = OnCrashSignal;
  sa.sa_flags = SA_RESETHAND;
  for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL}) sigaction(sig, &sa, nullptr);
  // Resizes replace the terminal library's own handler: the new size is
  // taken in NextKey (resizeterm), whose wait the pipe interrupts.
  if (wakePipe[0] >= 0) {
    sa.sa_handler = OnResize;
    sa.sa_flags = SA_RESTART;
    sigaction(SIGWINCH, &sa, nullptr);
    sa.sa_handler = OnContinue;
    sigaction(SIGCONT, &sa, nullptr);
  }
  // The stop handler ncurses installed (none when stops were ignored).
  struct sigaction current;
  if (sigaction(SIGTSTP, nullptr, &current) == 0 && !(current.sa_flags & SA_SIGINFO) &&
      current.sa_handler != SIG_DFL && current.sa_handler != SIG_IGN && current.sa_handler != OnStop) {
    cursesStop = current;
    current.sa_handler = OnStop;
    sigaction(SIGTSTP, &current, nullptr);
  }
}

void DropStopHandler() { signal(SIGTSTP, SIG_DFL); }

}  // namespace platform
