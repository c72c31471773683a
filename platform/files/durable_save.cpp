#include "platform/files/durable_save.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/files/descriptors.h"
#include "platform/files/dos_path.h"
#include "platform/files/file_errors.h"
#include "platform/files/file_locks.h"

namespace platform {

namespace {

// The name a new file is built under, beside the file it becomes. One name
// serves: only the one editor that holds the directory's lock builds there,
// and a leftover of a run that was killed is simply replaced.
constexpr const char* kTemporaryName = ".dvcfg-save.tmp";

// A fresh temporary file in dir, for writing.
int MakeTemporary(int dir, mode_t mode, int& fd) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    fd = openat(dir, kTemporaryName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0) return 0;
    if (errno != EEXIST || unlinkat(dir, kTemporaryName, 0) != 0) return errno;
  }
  return EEXIST;
}

// Whether the open file fd has the owner and group of the file old; one
// whose owner cannot be learnt counts as a different one.
bool HasOwnerOf(int fd, const struct stat& old) {
  struct stat st;
  return fstat(fd, &st) == 0 && st.st_uid == old.st_uid && st.st_gid == old.st_gid;
}

bool IsRefusal(int error) { return error == EACCES || error == EPERM || error == EROFS; }

// The record over the first bytes of the open file, in place: the fallback
// where a rename would lose what users rely on.
FileResult WriteInPlace(int fd, const void* record, std::size_t size) {
  if (::lseek(fd, 0, SEEK_SET) < 0) return {errno, "seeking in"};
  if (const int e = WriteAll(fd, record, size, kShortRecordWrite)) return {e, "writing"};
  if (fsync(fd) != 0) return {errno, "flushing"};
  return {};
}

// Writes the new file into the open temporary tmp: the record, then the old
// file's bytes behind its first record, then flushes it.
FileResult FillTemporary(int tmp, int old, const void* record, std::size_t size) {
  if (const int e = WriteAll(tmp, record, size, kShortRecordWrite)) return {e, "writing"};
  std::vector<unsigned char> chunk(65536);
  for (off_t at = static_cast<off_t>(size);;) {
    const ssize_t n = pread(old, chunk.data(), chunk.size(), at);
    if (n < 0) {
      if (errno == EINTR) continue;
      return {errno, "reading"};
    }
    if (n == 0) break;
    if (const int e = WriteAll(tmp, chunk.data(), static_cast<std::size_t>(n), kShortRecordWrite)) return {e, "writing"};
    at += n;
  }
  if (fsync(tmp) != 0) return {errno, "flushing"};
  return {};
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
    if (IsRefusal(e)) replace = false;  // no right to write the directory
    else if (e != 0) return {e, "opening"};
  }
  // The new file's owner and group are whatever it was given (a setgid
  // directory or a grpid mount gives it the directory's group, not ours);
  // where they differ from the old file's they are given back, which only
  // root or the owner can do.
  if (replace && !HasOwnerOf(tmp.fd, st) && fchown(tmp.fd, st.st_uid, st.st_gid) != 0) {
    tmp.Close();
    unlinkat(dir.fd, kTemporaryName, 0);
    replace = false;
  }
  if (!replace) {
    const FileResult r = WriteInPlace(old.fd, record, size);
    if (r.error != 0) return r;
    if (const int e = old.Close()) return {e, "closing"};
    return {};
  }

  FileResult r;
  if (fchmod(tmp.fd, st.st_mode & 07777) != 0) r = {errno, "writing"};
  if (r.error == 0) r = FillTemporary(tmp.fd, old.fd, record, size);
  if (r.error == 0) {
    if (const int e = tmp.Close()) r = {e, "closing"};
  }
  if (r.error == 0 && renameat(dir.fd, kTemporaryName, dir.fd, place.name.c_str()) != 0) r = {errno, "replacing"};
  if (r.error != 0) {
    unlinkat(dir.fd, kTemporaryName, 0);
    return r;
  }
  if (fsync(dir.fd) != 0) return {errno, "flushing the directory of"};
  return {};
}

FileResult CreateWithRecord(std::string_view dosName, const void* record, std::size_t size,
                            std::string_view firstStep) {
  std::string name;
  if (!NativeName(dosName, name) || name.empty()) return {ENOENT, firstStep};
  struct stat st;
  if (lstat(name.c_str(), &st) == 0) return {S_ISLNK(st.st_mode) ? ENOENT : EEXIST, firstStep};

  Descriptor tmp;
  // A new file gets the usual rights (the umask applies), as it would if
  // it were created directly.
  if (const int e = MakeTemporary(AT_FDCWD, 0666, tmp.fd)) return {e, firstStep};
  FileResult r;
  if (const int e = WriteAll(tmp.fd, record, size, kShortRecordWrite)) r = {e, "writing"};
  if (r.error == 0 && fsync(tmp.fd) != 0) r = {errno, "flushing"};
  if (r.error == 0) {
    if (const int e = tmp.Close()) r = {e, "closing"};
  }
  // link() never replaces and never follows: whatever took the name
  // meanwhile stays. A file system without hard links gets the rename.
  if (r.error == 0 && link(kTemporaryName, name.c_str()) != 0) {
    if (errno == EPERM || errno == EOPNOTSUPP || errno == ENOSYS) {
      if (renameat2(AT_FDCWD, kTemporaryName, AT_FDCWD, name.c_str(), RENAME_NOREPLACE) != 0) r = {errno, "creating"};
    } else {
      r = {errno, "creating"};
    }
  }
  unlink(kTemporaryName);
  if (r.error != 0) return r;
  Descriptor dir;
  dir.fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir.fd >= 0 && fsync(dir.fd) != 0) return {errno, "flushing the directory of"};
  return {};
}

}  // namespace platform
