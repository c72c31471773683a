#include "platform/files/startup_directory.h"

#include <windows.h>
#undef GetCurrentDirectory

#include "platform/files/descriptors.h"
#include "platform/files/dos_path.h"
#include "platform/files/windows/handles.h"
#include "platform/files/windows/wide_text.h"

namespace platform {

StartupDirectoryHandle StartupDirectory;

namespace {

// A handle on the directory itself, which keeps it from going away while
// the editor runs (a directory in use cannot be removed on Windows).
int OpenDirectory(const std::string& path, int& fd) {
  fd = -1;
  const HANDLE handle = CreateFileW(WideOfUtf8(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return static_cast<int>(GetLastError());
  return AdoptHandle(handle, fd);
}

}  // namespace

int StartupDirectoryHandle::TakeCurrent() {
  Clear();
  if (const int error = GetCurrentDirectory(name_)) {
    Clear();
    return error;
  }
  const int error = OpenDirectory(name_, fd_);
  if (error != 0) Clear();
  return error;
}

void StartupDirectoryHandle::Take(const std::string& path) {
  Clear();
  name_ = path;
  openError_ = OpenDirectory(path, fd_);
}

int StartupDirectoryHandle::Return() const {
  if (fd_ < 0) return openError_ != 0 ? openError_ : ERROR_PATH_NOT_FOUND;
  // The way back is by the full name, drive included: Windows has no change
  // to a directory by its handle.
  return ChangeDirectory(name_);
}

void StartupDirectoryHandle::Clear() {
  CloseDescriptor(fd_);
  openError_ = 0;
  name_.clear();
}

}  // namespace platform
