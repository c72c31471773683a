/*
 * Turns Windows error codes into what callers act on or show: a test for refused writes, and a
 * UTF-8 message that is never empty.
 */
#include <windows.h>

#include "platform/files/file_errors.h"
#include "platform/files/windows/wide_text.h"

namespace platform {

bool IsWriteRefusal(int error) {
  return error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT;
}

std::string SystemErrorText(int error) {
  // In English where the system has it, as the rest of the report is.
  wchar_t* text = nullptr;
  DWORD length = 0;
  // Language 0 lets the system pick by its own search order when the English text is not
  // installed; the first call that yields text ends the loop.
  for (const DWORD language : {DWORD{MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)}, DWORD{0}}) {
    length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_MAX_WIDTH_MASK,
                            nullptr, static_cast<DWORD>(error), language, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    if (length > 0) break;
  }
  std::string out;
  if (length > 0 && text != nullptr) out = Utf8OfWide(std::wstring_view(text, length));
  if (text != nullptr) LocalFree(text);
  // Trailing stops and blanks go, so "Access is denied. " becomes "Access is denied".
  while (!out.empty() && (out.back() == ' ' || out.back() == '.' || out.back() == '\r' || out.back() == '\n'))
    out.pop_back();
  if (out.empty()) out = "system error " + std::to_string(error);
  return out;
}

}  // namespace platform
