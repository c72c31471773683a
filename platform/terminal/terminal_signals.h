#pragma once
// The terminal backend's signal handling: what an ending signal gives back
// to the terminal, the stop and continue handlers that keep ncurses' idea of
// the terminal true, and the pipe through which a resize or a continue wakes
// the wait for a key. Everything a handler uses is prepared before any
// signal can arrive, so that the ending and crash handlers call only
// async-signal-safe functions. The stop handler is the exception, as
// ncurses' own is: it moves the cursor through ncurses and stdio, and runs
// its part only while neither is in use (the writer's bytes are out and
// ncurses is not painting).
#include <signal.h>

#include <string_view>

namespace platform {

// Whose idea of the terminal is true. The cell writer leaves colours, the
// cursor's place and its visibility behind that ncurses does not know of;
// ncurses' painting leaves the writer's idea of them stale. The stop and
// continue handlers look at these too.
extern volatile sig_atomic_t cursesKnowsTerminal;
extern volatile sig_atomic_t writerKnowsTerminal;

// Keeps the terminal's modes as they are now, for the restore.
void SaveTerminalModes();
// The bytes that give the terminal back on an ending signal (attributes off,
// cursor shown, shell's screen back), added one capability after another;
// one that no longer fits is left out, and so is every one after it.
void AddRestoreBytes(std::string_view bytes);
// What puts the terminal into the state ncurses assumes after each refresh,
// sent before ncurses leaves the screen for a stop. False when too long.
bool SetHandBackBytes(std::string_view bytes);
// Gives the terminal back from a signal handler (async-signal-safe), also
// when the terminal does not read: output it has not taken is discarded, the
// restore bytes go out only as far as they fit without blocking, and the
// saved modes are put back at once, without waiting for output to drain.
// Typed input still pending is dropped, so that it does not reach the shell.
void RestoreTerminalFromSignal();
// Ends the program as a hang-up does: the terminal is gone.
[[noreturn]] void EndOnHangUp();

// Opens the wake pipe (once); its read end, or -1 when it cannot be had.
int OpenWakePipe();
// The wake pipe's read end, or -1.
int WakeFd();
struct Wakes {
  bool resized = false;
  bool continued = false;
};
// Takes the pending wake-ups.
Wakes TakeWakes();

// Keeps the handlers the program has before it takes the terminal (before
// ncurses installs its own), to be put back when it hands the terminal back.
void KeepPreviousHandlers();
// Ending, crash, resize, continue and stop handlers. A signal that would end
// the process but was ignored when the program started stays ignored, as
// its starter asked (a shell's background job, `trap '' USR1`).
void InstallSignalHandlers();
// Puts back the handlers kept by KeepPreviousHandlers wherever ours are
// still in place. From here on a stop only stops (ncurses' handler would
// take the screen again on continuing) and an ending signal ends the
// program as it would have without the terminal.
void UninstallSignalHandlers();

// Holds a stop back while the writer's bytes go out and while ncurses'
// idea of the terminal is put right: ncurses' stop handler must not come in
// between. (ncurses' own painting needs no hold: it ignores stops meanwhile,
// and a stop held back until then would be lost.)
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
