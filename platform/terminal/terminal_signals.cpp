#include "platform/terminal/terminal_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/files/save_temporary.h"
#include "platform/terminal/wake_pipe.h"

namespace platform {

TerminalSignals terminalSignals;

void SignalSafeBytes::Add(std::string_view more) {
  if (full || length + more.size() > sizeof bytes) {
    full = true;
    return;
  }
  std::memcpy(bytes + length, more.data(), more.size());
  length += more.size();
}

namespace {

// Writes the bytes as far as the terminal takes them without blocking.
// Async-signal-safe: fcntl and write only.
void WriteWithoutBlocking(const SignalSafeBytes& out) {
  if (out.length == 0) return;
  // The flags belong to the terminal's open file, which the shell shares:
  // non-blocking only for this write.
  const int flags = fcntl(STDOUT_FILENO, F_GETFL);
  const bool blocking = flags >= 0 && (flags & O_NONBLOCK) == 0;
  if (blocking) fcntl(STDOUT_FILENO, F_SETFL, flags | O_NONBLOCK);
  std::size_t done = 0;
  while (done < out.length) {
    const ssize_t n = write(STDOUT_FILENO, out.bytes + done, out.length - done);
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

// Asked to end (SIGTERM, SIGHUP, SIGINT, SIGQUIT): the terminal back, a
// save's temporary file gone, and the exit status 128 + the signal's
// number, with nothing written. Async-signal-safe: the restore (tcflush,
// fcntl, write, tcsetattr), unlinkat and _exit.
void OnEndingSignal(int sig) {
  RestoreTerminalFromSignal();
  RemoveSaveTemporaryFromSignal();
  _exit(128 + sig);
}

// Every other signal that ends the process: the terminal back, a save's
// temporary file gone, then the signal's own default action, so that
// whoever waits for the program sees what ended it (a CPU limit, a broken
// pipe, a crash) and gets the core file where that signal makes one.
// Async-signal-safe: the restore, unlinkat, kill, getpid, the rt_sigaction
// and rt_sigprocmask system calls and _exit.
void OnDefaultEndSignal(int sig) {
  RestoreTerminalFromSignal();
  RemoveSaveTemporaryFromSignal();
  kill(getpid(), sig);             // pending while this handler blocks it...
  DefaultAndUnblockAtKernel(sig);  // ...and taken here by its default action
  _exit(128 + sig);                // not reached
}

// Async-signal-safe: one write to the wake pipe.
void OnResize(int) { Wake(WakeReason::kResized); }

// The terminal may have been written to meanwhile (by the shell after a
// stop, by another program): neither the writer nor ncurses knows its state
// any more, and the shell may have put its own modes back.
// Async-signal-safe: sig_atomic_t stores, tcsetattr and one write.
void OnContinue(int) {
  const int saved = errno;
  terminalSignals.writerKnowsTerminal = 0;
  terminalSignals.cursesKnowsTerminal = 0;
  if (terminalSignals.haveProgramModes) tcsetattr(STDIN_FILENO, TCSANOW, &terminalSignals.programModes);
  Wake(WakeReason::kContinued);
  errno = saved;
}

// A stop (SIGTSTP): the terminal goes back to the shell as at an end, the
// process stops by the signal's default action, and on continuing the
// program's modes and screen are taken again; the wait for a key then
// repaints the whole page. Where the stop cannot take effect (no shell waits
// for this process group) the process goes on at once, the same way.
// Async-signal-safe: write, fcntl, tcsetattr, sigaction, sigprocmask, kill,
// getpid and sig_atomic_t stores.
void OnStop(int sig) {
  const int saved = errno;
  WriteWithoutBlocking(terminalSignals.stopPlace);
  WriteWithoutBlocking(terminalSignals.restore);
  if (terminalSignals.haveShellModes) tcsetattr(STDIN_FILENO, TCSANOW, &terminalSignals.shellModes);
  terminalSignals.writerKnowsTerminal = 0;
  terminalSignals.cursesKnowsTerminal = 0;

  struct sigaction dfl, ours;
  std::memset(&dfl, 0, sizeof dfl);
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, &ours);
  kill(getpid(), sig);  // pending while this handler blocks it...
  sigset_t only, before;
  sigemptyset(&only);
  sigaddset(&only, sig);
  sigprocmask(SIG_UNBLOCK, &only, &before);  // ...the process stops here
  sigprocmask(SIG_SETMASK, &before, nullptr);
  sigaction(sig, &ours, nullptr);

  if (terminalSignals.haveProgramModes) tcsetattr(STDIN_FILENO, TCSANOW, &terminalSignals.programModes);
  WriteWithoutBlocking(terminalSignals.resume);
  Wake(WakeReason::kContinued);
  errno = saved;
}

}  // namespace

void SaveShellModes() { terminalSignals.haveShellModes = tcgetattr(STDIN_FILENO, &terminalSignals.shellModes) == 0; }

void SaveProgramModes() {
  terminalSignals.haveProgramModes = 0;
  if (tcgetattr(STDIN_FILENO, &terminalSignals.programModes) == 0) terminalSignals.haveProgramModes = 1;
}

void AddRestoreBytes(std::string_view bytes) { terminalSignals.restore.Add(bytes); }

void AddResumeBytes(std::string_view bytes) { terminalSignals.resume.Add(bytes); }

void SetStopPlace(std::string_view bytes) {
  // The stop handler reads these bytes: not while they change.
  const StopHeld held;
  terminalSignals.stopPlace = {};
  terminalSignals.stopPlace.Add(bytes);
}

// Async-signal-safe: tcflush, fcntl, write and tcsetattr.
void RestoreTerminalFromSignal() {
  const int savedErrno = errno;
  // A terminal that does not read would hold every later byte back, and
  // what it has not taken is a page about to be left anyway.
  tcflush(STDOUT_FILENO, TCOFLUSH);
  WriteWithoutBlocking(terminalSignals.restore);
  // TCSANOW: TCSAFLUSH would wait for the output to drain, for ever on a
  // terminal that does not read; the pending input goes separately.
  if (terminalSignals.haveShellModes) tcsetattr(STDIN_FILENO, TCSANOW, &terminalSignals.shellModes);
  tcflush(STDIN_FILENO, TCIFLUSH);
  errno = savedErrno;
}

void EndOnHangUp() {
  RestoreTerminalFromSignal();
  _exit(128 + SIGHUP);
}

StopHeld::StopHeld() {
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_BLOCK, &stop, &saved_);
}

StopHeld::~StopHeld() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }

namespace {

// Asked to end: 128 + n (SIGTERM, SIGHUP and SIGINT as the design of the
// program's end says; SIGQUIT with them, as Ctrl-\ is their kin).
constexpr int kAskedToEnd[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
// Whose default action ends the process, asynchronous; the real-time
// signals are added at run time (SIGRTMIN is not a constant), the ones the
// C library reserves through the kernel. SIGXFSZ is not among them: the
// program ignores it, so that a file size limit is an I/O failure.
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

bool WasIgnored(int sig) {
  const TerminalSignals& s = terminalSignals;
  return s.previousKept[sig] && s.previousAction[sig].sa_handler == SIG_IGN &&
         !(s.previousAction[sig].sa_flags & SA_SIGINFO);
}

// Installs handler for sig with mask blocked meanwhile; with
// keepIgnored, a signal ignored before the terminal was taken is left so.
void Take(int sig, void (*handler)(int), int flags, const sigset_t& mask, bool keepIgnored) {
  if (!Valid(sig) || (keepIgnored && WasIgnored(sig))) return;
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = handler;
  sa.sa_mask = mask;
  sa.sa_flags = flags;
  if (sigaction(sig, &sa, nullptr) == 0) terminalSignals.ourHandler[sig] = handler;
}

// The reserved signals get our handler with the flags, return path and
// mask that the C library gave the handler of model, only where the library
// has not taken them for itself (a program of one thread).
void TakeReserved(int model) {
  KernelAction like;
  if (!KernelActionOf(model, like) || like.handler != OnDefaultEndSignal) return;
  for (int sig = FirstReservedSignal(); sig < EndOfReservedSignals(); ++sig) {
    KernelAction& previous = terminalSignals.previousReserved[sig];
    if (!KernelActionOf(sig, previous) || previous.handler != SIG_DFL) continue;
    if (SetKernelAction(sig, like)) terminalSignals.ourHandler[sig] = OnDefaultEndSignal;
  }
}

void GiveBackReserved() {
  for (int sig = FirstReservedSignal(); sig < EndOfReservedSignals(); ++sig) {
    KernelAction current;
    if (terminalSignals.ourHandler[sig] != nullptr && KernelActionOf(sig, current) &&
        current.handler == terminalSignals.ourHandler[sig])
      SetKernelAction(sig, terminalSignals.previousReserved[sig]);
    terminalSignals.ourHandler[sig] = nullptr;
  }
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
    if (Valid(sig))
      terminalSignals.previousKept[sig] = sigaction(sig, nullptr, &terminalSignals.previousAction[sig]) == 0;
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
  TakeReserved(SIGSEGV);  // a crash signal: always ours

  // Resizes and continues wake the wait for a key (the new size is taken
  // there, resizeterm, outside any handler).
  sigset_t none;
  sigemptyset(&none);
  if (WakeFd() >= 0) {
    Take(SIGWINCH, OnResize, SA_RESTART, none, false);
    Take(SIGCONT, OnContinue, SA_RESTART, none, false);
  }
  // A stop is ours from the start, so that ncurses never puts in its own
  // (which repaints from inside the handler).
  Take(SIGTSTP, OnStop, SA_RESTART, none, true);
}

void UninstallSignalHandlers() {
  ForEachHandledSignal([](int sig) {
    TerminalSignals& s = terminalSignals;
    if (!Valid(sig) || s.ourHandler[sig] == nullptr) return;
    struct sigaction current;
    const bool ours = sigaction(sig, nullptr, &current) == 0 && !(current.sa_flags & SA_SIGINFO) &&
                      current.sa_handler == s.ourHandler[sig];
    if (ours && s.previousKept[sig]) sigaction(sig, &s.previousAction[sig], nullptr);
    s.ourHandler[sig] = nullptr;
  });
  GiveBackReserved();
}

}  // namespace platform
