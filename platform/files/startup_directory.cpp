#include "platform/files/startup_directory.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/descriptors.h"
#include "platform/files/dos_path.h"
#include "platform/files/drive_table.h"

namespace platform {

StartupDirectoryHandle StartupDirectory;

int StartupDirectoryHandle::TakeCurrent() {
  Clear();
  // A handle that only names the directory: it needs no right to read it,
  // just as the way back by its name needed none.
  fd_ = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) return errno;
  const int error = GetCurrentDirectory(name_);
  if (error != 0) {
    Clear();
    return error;
  }
  SetStartDirectory(name_);
  return 0;
}

void StartupDirectoryHandle::Take(const std::string& path) {
  Clear();
  name_ = path;
  fd_ = ::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) openError_ = errno;
  SetStartDirectory(name_);
}

int StartupDirectoryHandle::Return() const {
  if (fd_ < 0) return openError_ != 0 ? openError_ : ENOENT;
  if (fchdir(fd_) != 0) return errno;
  // The directory carries its drive.
  ReturnToStartDrive();
  return 0;
}

void StartupDirectoryHandle::Clear() {
  CloseDescriptor(fd_);
  openError_ = 0;
  name_.clear();
}

}  // namespace platform
