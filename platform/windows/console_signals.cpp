#include "platform/windows/console_signals.h"

namespace platform {

namespace {

SavedConsole saved;
bool armed = false;

// Initialised where it lies (a critical section must not be copied), on
// first use, before any handler can run.
CRITICAL_SECTION& ConsoleLock() {
  static CRITICAL_SECTION lock;
  static const bool ready = (InitializeCriticalSection(&lock), true);
  static_cast<void>(ready);
  return lock;
}

// The user's buffer back to its size and window; a window larger than the
// editor's buffer can only come after the buffer, a smaller one before it.
void PutBackSizes(HANDLE out, const CONSOLE_SCREEN_BUFFER_INFO& info) {
  if (!SetConsoleScreenBufferSize(out, info.dwSize)) {
    SetConsoleWindowInfo(out, TRUE, &info.srWindow);
    SetConsoleScreenBufferSize(out, info.dwSize);
  }
  SetConsoleWindowInfo(out, TRUE, &info.srWindow);
}

void GiveBack() {
  if (!armed) return;
  armed = false;
  SetConsoleMode(saved.input, saved.inputMode);
  if (saved.page != saved.output) {
    // The editor's buffer is blanked before the user's comes back: a console
    // that only sends what changes (wine's on a terminal) then leaves no
    // page behind.
    CONSOLE_SCREEN_BUFFER_INFO page;
    DWORD written;
    if (GetConsoleScreenBufferInfo(saved.page, &page)) {
      const DWORD cells = static_cast<DWORD>(page.dwSize.X) * static_cast<DWORD>(page.dwSize.Y);
      FillConsoleOutputAttribute(saved.page, saved.info.wAttributes, cells, COORD{0, 0}, &written);
      FillConsoleOutputCharacterW(saved.page, L' ', cells, COORD{0, 0}, &written);
      SetConsoleCursorPosition(saved.page, saved.info.dwCursorPosition);
    }
    SetConsoleActiveScreenBuffer(saved.output);
    CloseHandle(saved.page);
  } else {
    SetConsoleTextAttribute(saved.output, saved.info.wAttributes);
    SetConsoleMode(saved.output, saved.outputMode);
  }
  PutBackSizes(saved.output, saved.info);
  SetConsoleCursorInfo(saved.output, &saved.cursor);
}

// The key of a Ctrl-C or Ctrl-Break that came as a signal, put into the
// console's input for the editor to read. Ctrl-Break always comes so;
// Ctrl-C only where the console does not leave it to the raw input (wine's
// on a terminal), since the editor reads the console unprocessed.
void TypeControlKey(DWORD event) {
  INPUT_RECORD record{};
  record.EventType = KEY_EVENT;
  KEY_EVENT_RECORD& key = record.Event.KeyEvent;
  key.bKeyDown = TRUE;
  key.wRepeatCount = 1;
  key.wVirtualKeyCode = event == CTRL_BREAK_EVENT ? VK_CANCEL : 'C';
  key.uChar.UnicodeChar = 3;
  key.dwControlKeyState = LEFT_CTRL_PRESSED;
  DWORD written;
  WriteConsoleInputW(saved.input, &record, 1, &written);
}

BOOL WINAPI OnControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      // The PC program's Ctrl-Break check is off: these are keys.
      if (armed) TypeControlKey(event);
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      RestoreConsole();
      ExitProcess(kConsoleClosedExit);
    default: return FALSE;
  }
}

LPTOP_LEVEL_EXCEPTION_FILTER previousFilter = nullptr;

LONG WINAPI OnCrash(EXCEPTION_POINTERS* info) {
  RestoreConsole();
  return previousFilter != nullptr ? previousFilter(info) : EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

ConsoleHeld::ConsoleHeld() { EnterCriticalSection(&ConsoleLock()); }
ConsoleHeld::~ConsoleHeld() { LeaveCriticalSection(&ConsoleLock()); }

void ArmConsoleRestore(const SavedConsole& console) {
  ConsoleHeld held;
  saved = console;
  armed = true;
  SetConsoleCtrlHandler(OnControl, TRUE);
  previousFilter = SetUnhandledExceptionFilter(OnCrash);
}

void RestoreConsole() {
  ConsoleHeld held;
  if (!armed) return;
  GiveBack();
  SetConsoleCtrlHandler(OnControl, FALSE);
  SetUnhandledExceptionFilter(previousFilter);
}

}  // namespace platform
