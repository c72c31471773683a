#include "platform/files/startup_directory.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/descriptors.h"
#include "platform/files/dos_path.h"

namespace platform {

StartupDirectoryHandle StartupDirectory;

int StartupDirectoryHandle::TakeCurrent() {
  Clear();
  // A handle that only names the directory: it needs no right to read it,
  // just as the way back by its name needed none.
  fd_ = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) return errno;
  const int error = GetCurrentDirectory(name_);
  if (error != 0) Clear();
  return error;
}

void StartupDirectoryHandle::Take(const std::string& path) {
  Clear();
  name_ = path;
  fd_ = ::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) openError_ = errno;
}

int StartupDirectoryHandle::Return() const {
  if (fd_ < 0) return openError_ != 0 ? openError_ : ENOENT;
  return fchdir(fd_) == 0 ? 0 : errno;
}

void StartupDirectoryHandle::Clear() {
  CloseDescriptor(fd_);
  openError_ = 0;
  name_.clear();
}

}  // namespace platform
