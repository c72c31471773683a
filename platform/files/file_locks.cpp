#include "platform/files/file_locks.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

#include "platform/files/descriptors.h"
#include "platform/files/dos_path.h"

namespace platform {

std::uint8_t FileMode = kOpenReadWrite;

int TakeSharedLock(int fd) { return flock(fd, LOCK_SH | LOCK_NB) == 0 ? 0 : (errno == EWOULDBLOCK ? EACCES : errno); }

namespace {

// Record locks (POSIX byte ranges, the kind Samba and lockf take) held by
// the open file, not the process, so that they conflict with our own other
// opens just as with another program's. The one editor's lock on a file is
// its last possible byte, which no data reaches; the save's test of other
// programs' locks covers every byte before it, so the two never meet.
constexpr off_t kEditorLockByte = std::numeric_limits<off_t>::max();

// Takes a record lock at once: 0, EWOULDBLOCK when another holds a lock in
// the way, or the error.
int TakeRecordLock(int fd, short type, off_t start, off_t length) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = start;
  lock.l_len = length;
  if (fcntl(fd, F_OFD_SETLK, &lock) == 0) return 0;
  return errno == EACCES || errno == EAGAIN ? EWOULDBLOCK : errno;
}

// Whether the record lock in the way of the editor's on fd is another
// editor's (its one byte), not another program's over the whole file.
bool HeldByAnotherEditor(int fd) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = kEditorLockByte;
  lock.l_len = 1;
  if (fcntl(fd, F_OFD_GETLK, &lock) != 0) return true;
  // (A lock that reaches the largest offset comes back with length 0.)
  return lock.l_type != F_UNLCK && lock.l_start == kEditorLockByte;
}

int LockFd = -1;
int FileLockFd = -1;  // the real file's

}  // namespace

int TakeSharedRecordLock(int fd) {
  const int error = TakeRecordLock(fd, F_RDLCK, 0, kEditorLockByte);
  return error == EWOULDBLOCK ? EACCES : error;
}

int LockFileDirectory(std::string_view dosName, std::string& directory) {
  ReleaseFileDirectoryLock();
  RealPlace place{".", ""};
  const std::string name = ResolveName(dosName);
  // A missing file is created here; a dangling link is refused later, and
  // so is a link to something that is no regular file (whose directory,
  // /dev say, is not this editor's to hold).
  struct stat st;
  const bool regular = !name.empty() && stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  if (regular) PlaceOf(name, place);
  directory = place.directory;
  if (directory == ".") GetCurrentDirectory(directory);
  const int fd = ::open(place.directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return 0;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(fd);
    return error;
  }
  LockFd = fd;
  // A hard link in another directory is another way in that the
  // directory's lock does not see; the file itself is locked too. One that
  // cannot be opened for writing is left to the load to report.
  if (regular && OpenRegular(name, O_RDWR, FileLockFd) == 0) {
    const int error = TakeRecordLock(FileLockFd, F_WRLCK, kEditorLockByte, 1);
    if (error == EWOULDBLOCK && HeldByAnotherEditor(FileLockFd)) {
      ReleaseFileDirectoryLock();
      return error;
    }
    if (error != 0) CloseDescriptor(FileLockFd);
  }
  return 0;
}

int LockedDirectoryFd() { return LockFd; }

void ReleaseFileDirectoryLock() {
  CloseDescriptor(LockFd);
  CloseDescriptor(FileLockFd);
}

}  // namespace platform
