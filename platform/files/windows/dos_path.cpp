#include "platform/files/dos_path.h"

#include <windows.h>
#undef GetCurrentDirectory

#include "platform/files/file_errors.h"
#include "platform/files/windows/handles.h"
#include "platform/files/windows/wide_text.h"
#include "platform/page/cp437.h"

namespace platform {

// On Windows a DOS path is a real path: the drive letters are the system's
// own, and the file system itself matches names without regard to case.

int GetCurrentDirectory(std::string& path) {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
    if (n == 0) return static_cast<int>(GetLastError());
    if (n < buffer.size()) {
      buffer.resize(n);
      path = Utf8OfWide(buffer);
      return 0;
    }
    buffer.resize(n);
  }
}

int ChangeDirectory(const std::string& path) {
  return SetCurrentDirectoryW(WideOfUtf8(path).c_str()) ? 0 : static_cast<int>(GetLastError());
}

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

// The drive letters being real, there is no root to find for a drive, and
// where a path led is what Windows says of it: nothing to add.
void FindDriveRoot(std::string_view, std::string_view) {}
std::string LastDosPathReport() { return std::string(); }

std::string ResolveName(std::string_view dosName) {
  std::string native;
  if (!NativeName(dosName, native)) return std::string();
  return native;
}

int ChangeDosDirectory(std::string_view path) {
  while (!path.empty() && path.back() == ' ') path.remove_suffix(1);
  if (path.size() >= 2 && path[1] == ':') {
    const unsigned char letter = static_cast<unsigned char>(path[0]);
    const wchar_t drive = static_cast<wchar_t>(letter >= 'a' && letter <= 'z' ? letter - 32 : letter);
    if (drive < L'A' || drive > L'Z') return kNoSuchDrive;
    const wchar_t root[] = {drive, L':', L'\\', L'\0'};
    if (GetDriveTypeW(root) == DRIVE_NO_ROOT_DIR) return kNoSuchDrive;
    // "X:" alone is that drive's own current directory, as DOS keeps one
    // per drive.
    const wchar_t current[] = {drive, L':', L'\0'};
    if (!SetCurrentDirectoryW(current)) return static_cast<int>(GetLastError());
    path.remove_prefix(2);
  }
  if (path.empty()) return 0;
  // Part by part, each as a name: trailing blanks are no part of it.
  std::string target;
  if (IsSeparator(path.front())) target = "\\";
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = start;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    std::string native;
    if (!NativeName(path.substr(start, end - start), native)) return ERROR_PATH_NOT_FOUND;
    if (!native.empty()) {
      if (!target.empty() && target.back() != '\\') target += '\\';
      target += native;
    }
    start = end + 1;
  }
  if (target.empty()) return 0;
  return ChangeDirectory(target);
}

}  // namespace platform
