#include "platform/files/durable_save.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/files/descriptors.h"
#include "platform/files/dos_path.h"
#include "platform/files/extended_attributes.h"
#include "platform/files/file_errors.h"
#include "platform/files/file_locks.h"
#include "platform/files/save_temporary.h"

namespace platform {

namespace {

// Whether the open file fd has the owner and group of the file old; one
// whose owner cannot be learnt counts as a different one.
bool HasOwnerOf(int fd, const struct stat& old) {
  struct stat st;
  return fstat(fd, &st) == 0 && st.st_uid == old.st_uid && st.st_gid == old.st_gid;
}

bool IsRefusal(int error) { return error == EACCES || error == EPERM || error == EROFS; }
// No room for a whole new file, where the record alone may still fit in place.
bool IsLackOfRoom(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }

// Holds back the signals that would end the program while the record goes
// over the old one, so that no handler ends it between two parts of that
// write (a fault of the program itself still comes through).
class EndingSignalsHeld {
 public:
  EndingSignalsHeld() {
    sigset_t all;
    sigfillset(&all);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT}) sigdelset(&all, sig);
    sigprocmask(SIG_BLOCK, &all, &saved_);
  }
  ~EndingSignalsHeld() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  sigset_t saved_;
};

// The bytes of the first size bytes of the open file that would need new
// blocks: those beyond its end, or all of them where a hole lies among them.
off_t NewBytes(int fd, const struct stat& st, std::size_t size) {
  const off_t want = static_cast<off_t>(size);
  const off_t covered = st.st_size < want ? st.st_size : want;
  const off_t hole = covered > 0 ? lseek(fd, 0, SEEK_HOLE) : 0;
  if (hole >= 0 && hole < covered) return want;
  return want - covered;
}

// Whether size bytes may be written over the start of the open file without
// stopping half-way: the file size limit allows them, and the file system
// has room for the blocks they need. 0, or the error the write would meet.
int RoomInPlace(int fd, const struct stat& st, std::size_t size) {
  struct rlimit limit;
  if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && size > limit.rlim_cur)
    return EFBIG;
  const off_t need = NewBytes(fd, st, size);
  struct statvfs vfs;
  if (need > 0 && fstatvfs(fd, &vfs) == 0 && vfs.f_frsize > 0) {
    const unsigned long long blocks = geteuid() == 0 ? vfs.f_bfree : vfs.f_bavail;
    // A block more for the file system's own bookkeeping.
    const unsigned long long needed = static_cast<unsigned long long>(need) / vfs.f_frsize + 2;
    if (blocks < needed) return ENOSPC;
  }
  return 0;
}

// The record over the first bytes of the open file, in place. Checked
// first, so that the write cannot stop half-way for the size limit or the
// room; should it fail part-way all the same, the old bytes (old, the
// file's first bytes before) go back and the file's old size with them.
FileResult WriteInPlace(int fd, const struct stat& st, const void* record, std::size_t size,
                        const std::vector<unsigned char>& old) {
  if (const int e = RoomInPlace(fd, st, size)) return {e, "writing"};
  {
    const EndingSignalsHeld held;
    if (::lseek(fd, 0, SEEK_SET) < 0) return {errno, "seeking in"};
    std::size_t written = 0;
    if (const int e = WriteAll(fd, record, size, kShortRecordWrite, &written)) {
      if (written > 0 && ::lseek(fd, 0, SEEK_SET) == 0) {
        const std::size_t back = written < old.size() ? written : old.size();
        if (WriteAll(fd, old.data(), back, kShortRecordWrite) == 0 && st.st_size < static_cast<off_t>(written)) {
          // The old size back as well as can be: the report is the write's.
          [[maybe_unused]] const int truncated = ftruncate(fd, st.st_size);
        }
        fsync(fd);
      }
      return {e, "writing"};
    }
  }
  if (fsync(fd) != 0) return {errno, "flushing"};
  return {};
}

// Copies length bytes at offset at from one open file to the same place of
// another, in the kernel where it can.
int CopyRange(int from, int to, off_t at, off_t length) {
  off_t in = at, out = at;
  while (length > 0) {
    const ssize_t n = copy_file_range(from, &in, to, &out, static_cast<std::size_t>(length), 0);
    if (n > 0) {
      length -= n;
      continue;
    }
    if (n == 0) return kShortRecordRead;  // the file shrank meanwhile
    if (errno == EINTR) continue;
    if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP && errno != EBADF) return errno;
    break;  // not between these two: read and write
  }
  std::vector<unsigned char> chunk(length > 0 ? 65536 : 0);
  while (length > 0) {
    const std::size_t want = length < static_cast<off_t>(chunk.size()) ? static_cast<std::size_t>(length) : chunk.size();
    const ssize_t n = pread(from, chunk.data(), want, in);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return kShortRecordRead;
    if (::lseek(to, out, SEEK_SET) < 0) return errno;
    if (const int e = WriteAll(to, chunk.data(), static_cast<std::size_t>(n), kShortRecordWrite)) return e;
    in += n;
    out += n;
    length -= n;
  }
  return 0;
}

// Writes the new file into the open temporary tmp: the record, then the old
// file's bytes behind its first record, its holes left holes (a sparse tail
// of gigabytes is copied in the time its data takes), then flushes it.
FileResult FillTemporary(int tmp, int old, const struct stat& st, const void* record, std::size_t size) {
  if (const int e = WriteAll(tmp, record, size, kShortRecordWrite)) return {e, "writing"};
  for (off_t at = static_cast<off_t>(size); at < st.st_size;) {
    off_t data = lseek(old, at, SEEK_DATA);
    off_t hole = st.st_size;
    if (data < 0) {
      if (errno == ENXIO) break;  // a hole up to the end
      if (errno != EINVAL) return {errno, "reading"};
      data = at;  // holes unknown here: all of it is data
    } else {
      hole = lseek(old, data, SEEK_HOLE);
      if (hole < 0 || hole > st.st_size) hole = st.st_size;
    }
    if (data >= st.st_size) break;
    const int e = CopyRange(old, tmp, data, hole - data);
    if (e == kShortRecordRead) return {e, "reading"};
    if (e != 0) return {e, "writing"};
    at = hole;
  }
  if (ftruncate(tmp, st.st_size) != 0) return {errno, "writing"};
  if (fsync(tmp) != 0) return {errno, "flushing"};
  return {};
}

// The old file's first size bytes (fewer when it is shorter), to be written
// back should the record fail part-way over them.
int ReadOldStart(int fd, std::size_t size, std::vector<unsigned char>& old) {
  old.assign(size, 0);
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = pread(fd, old.data() + got, size - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  old.resize(got);
  return 0;
}

}  // namespace

FileResult SaveFirstRecord(std::string_view dosName, const void* record, std::size_t size) {
  const std::string name = ResolveName(dosName);
  if (name.empty()) return {ENOENT, "opening"};
  Descriptor old;
  if (const int e = OpenRegular(name, O_RDWR, old.fd)) return {e, "opening"};
  if (const int e = TakeSharedLock(old.fd)) return {e, "opening"};
  if (const int e = TakeSharedRecordLock(old.fd)) return {e, "opening"};
  struct stat st;
  if (fstat(old.fd, &st) != 0) return {errno, "opening"};
  std::vector<unsigned char> oldStart;
  if (const int e = ReadOldStart(old.fd, size, oldStart)) return {e, "reading"};

  RealPlace place;
  Descriptor dir;
  Descriptor tmp;
  bool replace = st.st_nlink == 1 && PlaceOf(name, place) == 0;
  if (replace) {
    // Read access is needed to flush the directory after the rename.
    dir.fd = ::open(place.directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    replace = dir.fd >= 0;
  }
  if (replace) {
    const int e = MakeTemporary(dir.fd, 0600, tmp.fd);
    // No right to write the directory, or no room there for a new file.
    if (IsRefusal(e) || IsLackOfRoom(e)) replace = false;
    else if (e != 0) return {e, "opening"};
  }
  const auto giveUpTemporary = [&] {
    tmp.Close();
    DropTemporary();
    replace = false;
  };
  // The new file's owner and group are whatever it was given (a setgid
  // directory or a grpid mount gives it the directory's group, not ours);
  // where they differ from the old file's they are given back, which only
  // root or the owner can do. Then the mode, and the extended attributes and
  // ACLs after it (an ACL sets the group bits of the mode).
  if (replace && !HasOwnerOf(tmp.fd, st) && fchown(tmp.fd, st.st_uid, st.st_gid) != 0) giveUpTemporary();
  if (replace && fchmod(tmp.fd, st.st_mode & 07777) != 0) {
    const int e = errno;
    giveUpTemporary();
    return {e, "writing"};
  }
  if (replace && CopyExtendedAttributes(old.fd, tmp.fd) != 0) giveUpTemporary();
  FileResult r;
  if (replace) {
    r = FillTemporary(tmp.fd, old.fd, st, record, size);
    if (r.error != 0) {
      const bool room = IsLackOfRoom(r.error) && r.operation == std::string_view("writing");
      giveUpTemporary();
      if (!room) return r;
      r = {};
    }
  }
  if (!replace) {
    r = WriteInPlace(old.fd, st, record, size, oldStart);
    if (r.error != 0) return r;
    if (const int e = old.Close()) return {e, "closing"};
    return {};
  }

  if (const int e = tmp.Close()) r = {e, "closing"};
  if (r.error == 0 && renameat(dir.fd, TemporaryName(), dir.fd, place.name.c_str()) != 0) r = {errno, "replacing"};
  if (r.error != 0) {
    DropTemporary();
    return r;
  }
  TemporaryDone();
  if (fsync(dir.fd) != 0) return {errno, "flushing the directory of"};
  return {};
}

namespace {

// Links the open unnamed file fd in as name: through /proc (any user), or
// by the descriptor itself (root). ENOTSUP where neither way is open.
int LinkUnnamed(int fd, const std::string& name) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
  if (linkat(AT_FDCWD, path, AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
  if (errno != ENOENT) return errno;
  if (linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) return 0;
  return errno == ENOENT || errno == EPERM ? ENOTSUP : errno;
}

// Writes the record into the open new file and flushes it.
FileResult FillNew(int fd, const void* record, std::size_t size) {
  if (const int e = WriteAll(fd, record, size, kShortRecordWrite)) return {e, "writing"};
  if (fsync(fd) != 0) return {errno, "flushing"};
  return {};
}


}  // namespace

FileResult CreateWithRecord(std::string_view dosName, const void* record, std::size_t size,
                            std::string_view firstStep) {
  std::string name;
  if (!NativeName(dosName, name) || name.empty()) return {ENOENT, firstStep};
  struct stat st;
  if (lstat(name.c_str(), &st) == 0) return {S_ISLNK(st.st_mode) ? ENOENT : EEXIST, firstStep};

  // A new file gets the usual rights (the umask applies), as it would if
  // it were created directly. linkat() never replaces and never follows:
  // whatever took the name meanwhile stays.
  Descriptor tmp;
  FileResult r;
  bool named = false;
  tmp.fd = ::open(".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (tmp.fd >= 0) {
    r = FillNew(tmp.fd, record, size);
    if (r.error == 0) {
      const int e = LinkUnnamed(tmp.fd, name);
      if (e == ENOTSUP) {
        tmp.Close();
        named = true;
      } else if (e != 0) {
        r = {e, "creating"};
      }
    }
    if (r.error == 0 && !named) {
      if (const int e = tmp.Close()) r = {e, "closing"};
    }
  } else {
    // No file without a name here (a file system that lacks them, or a
    // directory that refuses one): the named way says why, if it fails too.
    named = true;
  }

  if (named) {
    // The file system cannot make a file without a name: a temporary name,
    // linked to the new name and then removed (a kill between the two
    // leaves a second link, which the next start removes).
    if (const int e = MakeTemporary(AT_FDCWD, 0666, tmp.fd)) return {e, firstStep};
    r = FillNew(tmp.fd, record, size);
    if (r.error == 0) {
      if (const int e = tmp.Close()) r = {e, "closing"};
    }
    // A file system without hard links gets the rename.
    if (r.error == 0 && link(TemporaryName(), name.c_str()) != 0) {
      if (errno == EPERM || errno == EOPNOTSUPP || errno == ENOSYS) {
        if (renameat2(AT_FDCWD, TemporaryName(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) != 0)
          r = {errno, "creating"};
        else
          TemporaryDone();
      } else {
        r = {errno, "creating"};
      }
    }
    DropTemporary();
  }
  if (r.error != 0) return r;
  Descriptor dir;
  dir.fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir.fd >= 0 && fsync(dir.fd) != 0) return {errno, "flushing the directory of"};
  return {};
}

}  // namespace platform
