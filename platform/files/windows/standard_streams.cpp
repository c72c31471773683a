#include "platform/standard_streams.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>

#include "platform/files/windows/wide_text.h"

namespace platform {

namespace {

int WriteTo(DWORD which, std::FILE* stream, std::string_view text) {
  std::fflush(stream);  // whatever the runtime still holds goes first
  const HANDLE handle = GetStdHandle(which);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return ERROR_INVALID_HANDLE;
  DWORD mode;
  if (GetConsoleMode(handle, &mode)) {
    // The console shows Unicode whatever its code page: written as such.
    const std::wstring wide = WideOfUtf8(text);
    std::size_t put = 0;
    while (put < wide.size()) {
      DWORD n = 0;
      const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(wide.size() - put, 8192));
      if (!WriteConsoleW(handle, wide.data() + put, chunk, &n, nullptr)) return static_cast<int>(GetLastError());
      if (n == 0) return ERROR_WRITE_FAULT;
      put += n;
    }
    return 0;
  }
  // Redirected: the UTF-8 bytes as they are, lines ending in LF as on Linux.
  std::size_t put = 0;
  while (put < text.size()) {
    DWORD n = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size() - put, 1u << 20));
    if (!WriteFile(handle, text.data() + put, chunk, &n, nullptr)) return static_cast<int>(GetLastError());
    if (n == 0) return ERROR_WRITE_FAULT;
    put += n;
  }
  return 0;
}

}  // namespace

int WriteStandardOutput(std::string_view text) { return WriteTo(STD_OUTPUT_HANDLE, stdout, text); }
int WriteStandardError(std::string_view text) { return WriteTo(STD_ERROR_HANDLE, stderr, text); }

}  // namespace platform
