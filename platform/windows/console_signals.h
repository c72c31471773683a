#pragma once
// The console as the user had it, and its giving back at every end: the
// ordinary one, Ctrl-C and Ctrl-Break (which are keys here, never an end),
// the console window being closed, logoff and shutdown, and a crash. The
// handlers run on threads of their own; the console is touched under one
// lock, so that a handler never comes between the halves of a present.
#include <windows.h>

namespace platform {

struct SavedConsole {
  HANDLE input = nullptr;
  HANDLE output = nullptr;  // the user's screen buffer
  HANDLE page = nullptr;    // the editor's own, or the user's when none could be had
  DWORD inputMode = 0;
  DWORD outputMode = 0;
  CONSOLE_SCREEN_BUFFER_INFO info{};
  CONSOLE_CURSOR_INFO cursor{};
};

// Keeps what RestoreConsole gives back and installs the handlers.
void ArmConsoleRestore(const SavedConsole& saved);
// Gives the console back as it was (once; later calls do nothing) and
// removes the handlers.
void RestoreConsole();

// The exit code of an end by the console being closed, logoff or shutdown:
// as a hang-up on Linux, 128 + 1.
inline constexpr int kConsoleClosedExit = 129;

// Holds the console for the length of one present or restore.
class ConsoleHeld {
 public:
  ConsoleHeld();
  ~ConsoleHeld();
  ConsoleHeld(const ConsoleHeld&) = delete;
  ConsoleHeld& operator=(const ConsoleHeld&) = delete;
};

}  // namespace platform
