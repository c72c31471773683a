// Reads the screen of another program's console back, for the end-to-end
// tests under wine, whose terminal output is no judge of colours: attaches
// to the console of the running dvcfg.exe (or of the program or process id
// given: "cmd.exe", "1234") and
// prints its screen buffer's window with ReadConsoleOutputW, one line of
// characters (UTF-8) and one of attributes (two hex digits a cell) per row,
// then the cursor as "cursor X Y VISIBLE SIZE".
#include <windows.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

namespace {

DWORD FindProgram(const wchar_t* name) {
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 0;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  DWORD pid = 0;
  for (BOOL ok = Process32FirstW(snapshot, &entry); ok; ok = Process32NextW(snapshot, &entry))
    if (_wcsicmp(entry.szExeFile, name) == 0) pid = entry.th32ProcessID;
  CloseHandle(snapshot);
  return pid;
}

std::string Utf8(wchar_t c) {
  char out[8];
  const int n = WideCharToMultiByte(CP_UTF8, 0, &c, 1, out, sizeof out, nullptr, nullptr);
  return std::string(out, n > 0 ? static_cast<std::size_t>(n) : 0);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string wanted = argc > 1 ? argv[1] : "dvcfg.exe";
  DWORD pid = static_cast<DWORD>(std::strtoul(wanted.c_str(), nullptr, 10));
  if (pid == 0) pid = FindProgram(std::wstring(wanted.begin(), wanted.end()).c_str());
  if (pid == 0) {
    std::fprintf(stderr, "console_reader: no %s is running\n", wanted.c_str());
    return 1;
  }
  // Standard output (a file or pipe) is kept before the attach replaces it.
  const HANDLE result = GetStdHandle(STD_OUTPUT_HANDLE);
  FreeConsole();
  if (!AttachConsole(pid)) {
    std::fprintf(stderr, "console_reader: cannot attach to %lu (%lu)\n", static_cast<unsigned long>(pid),
                 static_cast<unsigned long>(GetLastError()));
    return 1;
  }
  const HANDLE out = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (out == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(out, &info)) {
    std::fprintf(stderr, "console_reader: no screen buffer (%lu)\n", static_cast<unsigned long>(GetLastError()));
    return 1;
  }
  const SHORT width = static_cast<SHORT>(info.srWindow.Right - info.srWindow.Left + 1);
  const SHORT height = static_cast<SHORT>(info.srWindow.Bottom - info.srWindow.Top + 1);
  std::vector<CHAR_INFO> cells(static_cast<std::size_t>(width) * height);
  SMALL_RECT region = info.srWindow;
  if (!ReadConsoleOutputW(out, cells.data(), COORD{width, height}, COORD{0, 0}, &region)) {
    std::fprintf(stderr, "console_reader: cannot read the buffer (%lu)\n", static_cast<unsigned long>(GetLastError()));
    return 1;
  }
  CONSOLE_CURSOR_INFO cursor{};
  GetConsoleCursorInfo(out, &cursor);
  std::string text;
  for (SHORT row = 0; row < height; ++row) {
    std::string chars, attrs;
    for (SHORT column = 0; column < width; ++column) {
      const CHAR_INFO& cell = cells[static_cast<std::size_t>(row) * width + column];
      chars += Utf8(cell.Char.UnicodeChar);
      char hex[4];
      std::snprintf(hex, sizeof hex, "%02x", cell.Attributes & 0xFF);
      attrs += hex;
    }
    text += chars + "\n" + attrs + "\n";
  }
  char tail[96];
  std::snprintf(tail, sizeof tail, "size %d %d\ncursor %d %d %d %lu\n", width, height, info.dwCursorPosition.X,
                info.dwCursorPosition.Y, cursor.bVisible ? 1 : 0, static_cast<unsigned long>(cursor.dwSize));
  text += tail;
  // Straight to the file or pipe: the console is another program's.
  DWORD written;
  WriteFile(result, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  return 0;
}
