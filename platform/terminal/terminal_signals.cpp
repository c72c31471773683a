#include "platform/terminal/terminal_signals.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/terminal/ncurses.h"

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

// Asked to end (SIGTERM, SIGHUP, SIGINT, SIGQUIT): the terminal back, and
// the exit status 128 + the signal's number, with nothing written.
void OnEndingSignal(int sig) {
  RestoreTerminalFromSignal();
  _exit(128 + sig);
}

// Every other signal that ends the process: the terminal back, then the
// signal's own default action, so that whoever waits for the program sees
// what ended it (a CPU limit, a broken pipe, a crash) and gets the core file
// where that signal makes one.
void OnDefaultEndSignal(int sig) {
  RestoreTerminalFromSignal();
  struct sigaction dfl;
  std::memset(&dfl, 0, sizeof dfl);
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
  raise(sig);  // pending while this handler blocks it...
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);  // ...and taken here
  _exit(128 + sig);                          // not reached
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
  static bool full = false;
  if (full || restoreLength + bytes.size() >= sizeof restoreSequence) {
    full = true;
    return;
  }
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
  const int savedErrno = errno;
  // A terminal that does not read would hold every later byte back, and
  // what it has not taken is a page about to be left anyway.
  tcflush(STDOUT_FILENO, TCOFLUSH);
  if (restoreLength > 0) {
    // The flags belong to the terminal's open file, which the shell shares:
    // non-blocking only for this write.
    const int flags = fcntl(STDOUT_FILENO, F_GETFL);
    const bool blocking = flags >= 0 && (flags & O_NONBLOCK) == 0;
    if (blocking) fcntl(STDOUT_FILENO, F_SETFL, flags | O_NONBLOCK);
    std::size_t done = 0;
    while (done < restoreLength) {
      const ssize_t n = write(STDOUT_FILENO, restoreSequence + done, restoreLength - done);
      if (n > 0) {
        done += static_cast<std::size_t>(n);
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else {
        break;  // full (EAGAIN) or gone: the modes matter more
      }
    }
    if (blocking) fcntl(STDOUT_FILENO, F_SETFL, flags);
  }
  // TCSANOW: TCSAFLUSH would wait for the output to drain, for ever on a
  // terminal that does not read; the pending input goes separately.
  if (haveSavedModes) tcsetattr(STDIN_FILENO, TCSANOW, &savedModes);
  tcflush(STDIN_FILENO, TCIFLUSH);
  errno = savedErrno;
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

namespace {

// What each signal we take over had before the terminal was taken, and our
// handler for it, so that the hand-back can tell whether ours is still in
// place.
struct sigaction previousAction[NSIG];
bool previousKept[NSIG] = {};
void (*ourHandler[NSIG])(int) = {};

// Asked to end: 128 + n (SIGTERM, SIGHUP and SIGINT as the design of the
// program's end says; SIGQUIT with them, as Ctrl-\ is their kin).
constexpr int kAskedToEnd[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
// Whose default action ends the process, asynchronous; the real-time
// signals are added at run time (SIGRTMIN is not a constant). SIGXFSZ is
// not among them: the program ignores it, so that a file size limit is an
// I/O failure.
constexpr int kEndByDefault[] = {SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,
#ifdef SIGPWR
                                 SIGPWR,
#endif
#ifdef SIGSTKFLT
                                 SIGSTKFLT,
#endif
};
// A fault of the program itself (or a trap or a refused system call):
// handled whatever its disposition was, as ignoring it cannot work.
constexpr int kCrash[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS};

bool Valid(int sig) { return sig > 0 && sig < NSIG; }

// Installs handler for sig with mask blocked meanwhile; with
// keepIgnored, a signal ignored before the terminal was taken is left so.
void Take(int sig, void (*handler)(int), int flags, const sigset_t& mask, bool keepIgnored) {
  if (!Valid(sig)) return;
  if (keepIgnored && previousKept[sig] && previousAction[sig].sa_handler == SIG_IGN &&
      !(previousAction[sig].sa_flags & SA_SIGINFO))
    return;
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = handler;
  sa.sa_mask = mask;
  sa.sa_flags = flags;
  if (sigaction(sig, &sa, nullptr) == 0) ourHandler[sig] = handler;
}

template <typename Each>
void ForEachHandledSignal(Each each) {
  for (int sig : kAskedToEnd) each(sig);
  for (int sig : kEndByDefault) each(sig);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) each(sig);
  for (int sig : kCrash) each(sig);
  for (int sig : {SIGWINCH, SIGCONT, SIGTSTP}) each(sig);
}

}  // namespace

void KeepPreviousHandlers() {
  ForEachHandledSignal([](int sig) {
    if (Valid(sig)) previousKept[sig] = sigaction(sig, nullptr, &previousAction[sig]) == 0;
  });
}

void InstallSignalHandlers() {
  // While one ending handler gives the terminal back, no other comes in
  // between.
  sigset_t ending;
  sigemptyset(&ending);
  ForEachHandledSignal([&](int sig) {
    if (sig != SIGWINCH && sig != SIGCONT && sig != SIGTSTP) sigaddset(&ending, sig);
  });
  for (int sig : kAskedToEnd) Take(sig, OnEndingSignal, 0, ending, true);
  for (int sig : kEndByDefault) Take(sig, OnDefaultEndSignal, 0, ending, true);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) Take(sig, OnDefaultEndSignal, 0, ending, true);
  for (int sig : kCrash) Take(sig, OnDefaultEndSignal, 0, ending, false);

  // Resizes replace the terminal library's own handler: the new size is
  // taken in NextKey (resizeterm), whose wait the pipe interrupts.
  if (wakePipe[0] >= 0) {
    sigset_t none;
    sigemptyset(&none);
    Take(SIGWINCH, OnResize, SA_RESTART, none, false);
    Take(SIGCONT, OnContinue, SA_RESTART, none, false);
  }
  // The stop handler ncurses installed (none when stops were ignored).
  struct sigaction current;
  if (sigaction(SIGTSTP, nullptr, &current) == 0 && !(current.sa_flags & SA_SIGINFO) &&
      current.sa_handler != SIG_DFL && current.sa_handler != SIG_IGN && current.sa_handler != OnStop) {
    cursesStop = current;
    current.sa_handler = OnStop;
    if (sigaction(SIGTSTP, &current, nullptr) == 0) ourHandler[SIGTSTP] = OnStop;
  }
}

void UninstallSignalHandlers() {
  ForEachHandledSignal([](int sig) {
    if (!Valid(sig) || ourHandler[sig] == nullptr) return;
    struct sigaction current;
    // ncurses' stop handler counts as ours: it would take the screen again.
    const bool ours = sigaction(sig, nullptr, &current) == 0 && !(current.sa_flags & SA_SIGINFO) &&
                      (current.sa_handler == ourHandler[sig] ||
                       (sig == SIGTSTP && current.sa_handler == cursesStop.sa_handler));
    if (ours && previousKept[sig]) sigaction(sig, &previousAction[sig], nullptr);
    ourHandler[sig] = nullptr;
  });
}

}  // namespace platform
