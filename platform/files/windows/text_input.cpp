/*
 * Reads a named file or standard input into a string, up to the caller's limit. Both entry points
 * empty the string first and share one read loop; input past the limit is left unread without an
 * error.
 */
#include "platform/files/text_input.h"

#include <windows.h>

#include <algorithm>

#include "platform/files/file_errors.h"
#include "platform/files/windows/wide_text.h"

namespace platform {
namespace {

// Reads to the end (a pipe's end too), at most `most` bytes.
int ReadAll(HANDLE handle, std::size_t most, std::string& bytes) {
  // Sized to the limit up front so that ReadFile can write straight into the string; the last
  // resize cuts it to what arrived.
  bytes.resize(most);
  std::size_t got = 0;
  while (got < most) {
    DWORD n = 0;
    // At most 1 MiB a call, so the count always fits a DWORD.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(most - got, 1u << 20));
    if (!ReadFile(handle, bytes.data() + got, chunk, &n, nullptr)) {
      const DWORD error = GetLastError();
      if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) break;  // the writer is done
      bytes.clear();
      return static_cast<int>(error);
    }
    if (n == 0) break;
    got += n;
  }
  bytes.resize(got);
  return 0;
}

}  // namespace

int ReadNamedInput(const std::string& name, std::size_t most, std::string& bytes) {
  bytes.clear();
  if (name.empty()) return kNoSuchFile;
  const std::wstring wide = WideOfUtf8(name);
  const HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const int error = static_cast<int>(GetLastError());
    // Opening a directory this way fails with access denied, so the attributes tell it from a real
    // refusal. The error is saved first, as this call may overwrite it.
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
      return kIsADirectory;
    return error;
  }
  const int error = ReadAll(file, most, bytes);
  CloseHandle(file);
  return error;
}

int ReadStandardInput(std::size_t most, std::string& bytes) {
  bytes.clear();
  return ReadAll(GetStdHandle(STD_INPUT_HANDLE), most, bytes);
}

}  // namespace platform
