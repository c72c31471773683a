#pragma once
// The terminal backend's signal handling: what an ending signal gives back
// to the terminal, and the stop and continue handlers that leave the
// terminal to the shell and take it again. Every handler calls only
// async-signal-safe functions (each says which it calls): everything they
// use is prepared beforehand in one struct, TerminalSignals, and none of
// them touches ncurses or stdio. The program itself repaints after a stop,
// when the wake pipe (wake_pipe.h) has woken its wait for a key.
#include <signal.h>
#include <termios.h>

#include <cstddef>
#include <string_view>

#include "platform/terminal/kernel_signals.h"

namespace platform {

// Bytes a handler writes, kept where it can reach them without allocating.
// Each addition goes in whole or, once one does not fit, neither it nor
// any after it (a sequence cut short would be worse than none).
struct SignalSafeBytes {
  char bytes[256] = {};
  std::size_t length = 0;
  bool full = false;
  void Add(std::string_view more);
};

// Everything the handlers know. Written before the handlers can come, or
// (the two flags) as single sig_atomic_t stores.
struct TerminalSignals {
  // Whose idea of the terminal is true. The cell writer leaves colours, the
  // cursor's place and its visibility behind that ncurses does not know of;
  // ncurses' painting, and a stop, leave the writer's idea of them stale.
  volatile sig_atomic_t cursesKnowsTerminal = 1;
  volatile sig_atomic_t writerKnowsTerminal = 0;
  // The modes the shell had, put back at every end and stop; the modes the
  // program runs in, put back on continuing after a stop.
  struct termios shellModes {};
  bool haveShellModes = false;
  struct termios programModes {};
  volatile sig_atomic_t haveProgramModes = 0;
  // Given back at an end and at a stop: attributes off, cursor shown, the
  // modes the program switched on off again, the shell's screen back.
  SignalSafeBytes restore;
  // Sent on continuing after a stop, before the repaint: what the program
  // switched on at start (its own screen, its modes).
  SignalSafeBytes resume;
  // Where the shell goes on after a stop on a terminal without a screen of
  // its own: the first column of the last row (follows the window's size).
  SignalSafeBytes stopPlace;
  // What each signal we take had before the terminal was taken, and our
  // handler for it, so that the hand-back can tell whether ours is still in
  // place. Signals the C library reserves are kept at the kernel's level.
  struct sigaction previousAction[NSIG];
  KernelAction previousReserved[NSIG];
  bool previousKept[NSIG] = {};
  void (*ourHandler[NSIG])(int) = {};
};
extern TerminalSignals terminalSignals;

// Keeps the terminal's modes as they are now: the shell's, for the restore.
void SaveShellModes();
// Keeps the modes the program now runs in, for continuing after a stop.
void SaveProgramModes();
// The restore, resume and stop-place bytes (see TerminalSignals).
void AddRestoreBytes(std::string_view bytes);
void AddResumeBytes(std::string_view bytes);
void SetStopPlace(std::string_view bytes);
// Gives the terminal back from a signal handler (async-signal-safe), also
// when the terminal does not read: output it has not taken is discarded, the
// restore bytes go out only as far as they fit without blocking, and the
// saved modes are put back at once, without waiting for output to drain.
// Typed input still pending is dropped, so that it does not reach the shell.
void RestoreTerminalFromSignal();
// Ends the program as a hang-up does: the terminal is gone.
[[noreturn]] void EndOnHangUp();

// Keeps the handlers the program has before it takes the terminal, to be
// put back when it hands the terminal back.
void KeepPreviousHandlers();
// Ending, crash, resize, continue and stop handlers; installed before the
// terminal is first changed (and before ncurses could put in its own, which
// it then leaves out). A signal that would end the process but was ignored
// when the program started stays ignored, as its starter asked (a shell's
// background job, `trap '' USR1`); so does an ignored stop.
void InstallSignalHandlers();
// Puts back the handlers kept by KeepPreviousHandlers wherever ours are
// still in place. From here on a stop only stops and an ending signal ends
// the program as it would have without the terminal.
void UninstallSignalHandlers();

// Holds a stop back while the program writes to the terminal or changes
// ncurses' idea of it: the stop handler's bytes must not land inside a
// control sequence, and the repaint after continuing must find that idea
// whole. A stop that comes meanwhile takes effect when the hold ends.
class StopHeld {
 public:
  StopHeld();
  ~StopHeld();
  StopHeld(const StopHeld&) = delete;
  StopHeld& operator=(const StopHeld&) = delete;

 private:
  sigset_t saved_;
};

}  // namespace platform
