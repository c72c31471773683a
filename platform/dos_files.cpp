#include "platform/dos_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/cp437.h"
#include "platform/program_end.h"

namespace platform {

std::uint8_t FileMode = kOpenReadWrite;

int GetCurrentDirectory(std::string& path) {
  std::vector<char> buffer(PATH_MAX);
  for (;;) {
    if (getcwd(buffer.data(), buffer.size()) != nullptr) {
      path = buffer.data();
      return 0;
    }
    if (errno != ERANGE) return errno;
    buffer.resize(buffer.size() * 2);
  }
}

int ChangeDirectory(const std::string& path) { return chdir(path.c_str()) == 0 ? 0 : errno; }

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

unsigned char FoldCase(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  return true;
}

// One DOS name as a Linux name: trailing blanks dropped, characters beyond
// ASCII as the UTF-8 of their glyphs. A NUL makes it no name at all.
bool NativeName(std::string_view dos, std::string& out) {
  while (!dos.empty() && dos.back() == ' ') dos.remove_suffix(1);
  out.clear();
  for (unsigned char c : dos) {
    if (c == 0) return false;
    if (c < 128)
      out += static_cast<char>(c);
    else
      AppendUtf8(out, Cp437ToUnicode(c));
  }
  return true;
}

// The entry of directory dir (a Linux path, "" for the current one) that the
// name designates.
std::string MatchEntry(const std::string& dir, const std::string& name) {
  if (name == "." || name == "..") return name;
  const std::string full = dir.empty() ? name : dir + "/" + name;
  struct stat st;
  if (lstat(full.c_str(), &st) == 0) return name;
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return name;
  std::string best;
  bool found = false;
  while (dirent* e = readdir(d)) {
    std::string_view entry = e->d_name;
    if (EqualIgnoringCase(entry, name) && (!found || entry < best)) {
      best = entry;
      found = true;
    }
  }
  closedir(d);
  return found ? best : name;
}

}  // namespace

std::string ResolveName(std::string_view dosName) {
  std::string native;
  if (!NativeName(dosName, native)) return std::string();
  return MatchEntry("", native);
}

int ChangeDosDirectory(std::string_view path) {
  while (!path.empty() && path.back() == ' ') path.remove_suffix(1);
  std::string target;  // the Linux path being built
  if (path.size() >= 2 && path[1] == ':') {
    if (FoldCase(static_cast<unsigned char>(path[0])) != 'C') return ENODEV;
    path.remove_prefix(2);
  }
  if (path.empty()) return 0;
  if (IsSeparator(path.front())) target = "/";
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = start;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    std::string_view part = path.substr(start, end - start);
    std::string native;
    if (!NativeName(part, native)) return ENOENT;
    if (!native.empty()) {
      const std::string entry = MatchEntry(target, native);
      if (target.empty())
        target = entry;
      else if (target == "/")
        target += entry;
      else
        target += "/" + entry;
    }
    start = end + 1;
  }
  if (target.empty()) return 0;
  return chdir(target.c_str()) == 0 ? 0 : errno;
}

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
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  openError_ = 0;
  name_.clear();
}

namespace {

// Opens name without blocking (a FIFO would wait for a writer) and keeps it
// only when it is a regular file; a directory is EISDIR as the system says.
int OpenRegular(const std::string& name, int flags, int& fd) {
  fd = ::open(name.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat st;
  int error = 0;
  if (fstat(fd, &st) != 0)
    error = errno;
  else if (S_ISDIR(st.st_mode))
    error = EISDIR;
  else if (!S_ISREG(st.st_mode))
    error = kNotARegularFile;
  else if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
    error = errno;
  if (error != 0) {
    ::close(fd);
    fd = -1;
  }
  return error;
}

// A shared lock that fails at once, as access denied, under another
// program's exclusive one.
int TakeSharedLock(int fd) { return flock(fd, LOCK_SH | LOCK_NB) == 0 ? 0 : (errno == EWOULDBLOCK ? EACCES : errno); }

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

// A read lock over the whole file's bytes that fails at once, as access
// denied, under another program's write lock. Closing fd lets it go.
int TakeSharedRecordLock(int fd) {
  const int error = TakeRecordLock(fd, F_RDLCK, 0, kEditorLockByte);
  return error == EWOULDBLOCK ? EACCES : error;
}

int WriteAll(int fd, const void* data, std::size_t size, int shortError) {
  const auto* in = static_cast<const unsigned char*>(data);
  std::size_t put = 0;
  while (put < size) {
    const ssize_t n = ::write(fd, in + put, size - put);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return shortError;
    put += static_cast<std::size_t>(n);
  }
  return 0;
}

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

// Where a file's bytes really lie: for a symbolic link the directory and
// name of its target, else the current directory and the name itself.
struct RealPlace {
  std::string directory;  // "." for the current one
  std::string name;
};

int PlaceOf(const std::string& name, RealPlace& place) {
  struct stat st;
  if (lstat(name.c_str(), &st) != 0) return errno;
  if (!S_ISLNK(st.st_mode)) {
    place = {".", name};
    return 0;
  }
  char* target = realpath(name.c_str(), nullptr);
  if (target == nullptr) return errno;
  const std::string full = target;
  std::free(target);
  const std::size_t slash = full.rfind('/');
  place = {slash == 0 ? "/" : full.substr(0, slash), full.substr(slash + 1)};
  return 0;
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

struct Descriptor {
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
  int Close() {
    const int error = ::close(fd) == 0 ? 0 : errno;
    fd = -1;
    return error;
  }
};

int LockFd = -1;
int FileLockFd = -1;  // the real file's, when it has other hard links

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
  // directory's lock does not see; such a file is saved in place, so it
  // stays the same file for the whole run and is locked itself. One that
  // cannot be opened for writing is left to the load to report.
  if (regular && st.st_nlink > 1 && OpenRegular(name, O_RDWR, FileLockFd) == 0) {
    if (const int error = TakeRecordLock(FileLockFd, F_WRLCK, kEditorLockByte, 1)) {
      ReleaseFileDirectoryLock();
      return error;
    }
  }
  return 0;
}

void ReleaseFileDirectoryLock() {
  for (int* fd : {&LockFd, &FileLockFd}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
}

RecordFile::~RecordFile() {
  if (fd_ >= 0) ::close(fd_);
}

int RecordFile::Open(std::string_view dosName, std::size_t recordSize, Access access) {
  const std::string name = ResolveName(dosName);
  if (name.empty()) return ENOENT;
  int fd;
  if (const int e = OpenRegular(name, access == Access::kRead ? O_RDONLY : O_RDWR, fd)) return e;
  if (FileMode == kOpenReadWriteDenyWrite) {
    if (const int e = TakeSharedLock(fd)) {
      ::close(fd);
      return e;
    }
  }
  fd_ = fd;
  recordSize_ = recordSize;
  return 0;
}

namespace {

// Reads up to size bytes, fewer only at the end of the file; got tells how
// many came.
int ReadUpTo(int fd, void* data, std::size_t size, std::size_t& got) {
  auto* out = static_cast<unsigned char*>(data);
  got = 0;
  while (got < size) {
    const ssize_t n = ::read(fd, out + got, size - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return 0;
}

}  // namespace

int RecordFile::Read(void* record) {
  std::size_t got;
  if (const int e = ReadUpTo(fd_, record, recordSize_, got)) return e;
  return got < recordSize_ ? kShortRecordRead : 0;
}

int ReadFileStart(const std::string& name, std::size_t most, std::string& bytes) {
  bytes.clear();
  if (name.empty()) return ENOENT;
  Descriptor file;
  if (const int e = OpenRegular(name, O_RDONLY, file.fd)) return e;
  bytes.resize(most);
  std::size_t got;
  const int error = ReadUpTo(file.fd, bytes.data(), most, got);
  bytes.resize(error == 0 ? got : 0);
  return error;
}

int RecordFile::AtEnd(bool& atEnd) {
  struct stat st;
  if (fstat(fd_, &st) != 0) return errno;
  const off_t pos = ::lseek(fd_, 0, SEEK_CUR);
  if (pos < 0) return errno;
  atEnd = pos >= st.st_size;
  return 0;
}

int RecordFile::Close() {
  const int error = ::close(fd_) == 0 ? 0 : errno;
  fd_ = -1;
  return error;
}

TextFile::~TextFile() {
  if (fd_ >= 0) ::close(fd_);
}

int TextFile::Open(std::string_view dosName) {
  const std::string name = ResolveName(dosName);
  if (name.empty()) return ENOENT;
  int fd;
  if (const int e = OpenRegular(name, O_RDONLY, fd)) return e;
  fd_ = fd;
  // Reads of 64 KiB: the rest of an overlong line is skipped at the speed
  // the system hands the bytes over (a 1 GiB line in a fraction of a
  // second), while the buffer stays small beside the editor's own memory.
  buffer_.resize(std::size_t{1} << 16);
  pos_ = fill_ = 0;
  ended_ = false;
  error_ = 0;
  return 0;
}

int TextFile::Peek() {
  if (ended_) return -1;
  if (pos_ == fill_) {
    ssize_t n;
    do n = ::read(fd_, buffer_.data(), buffer_.size());
    while (n < 0 && errno == EINTR);
    if (n <= 0) {
      if (n < 0) error_ = errno;
      ended_ = true;
      return -1;
    }
    pos_ = 0;
    fill_ = static_cast<std::size_t>(n);
  }
  if (buffer_[pos_] == 26) {
    ended_ = true;
    return -1;
  }
  return buffer_[pos_];
}

bool TextFile::AtEnd() { return Peek() < 0; }

bool TextFile::NextIs(char c) { return Peek() == static_cast<unsigned char>(c); }

namespace {

// The first byte of [from, last) that ends a line or the text, else last. The
// search goes a stretch at a time, so that a short rest of a line costs a
// short search and a long one is passed at memory speed.
const unsigned char* FirstLineEnd(const unsigned char* from, const unsigned char* last) {
  constexpr std::ptrdiff_t kStretch = 4096;
  while (from < last) {
    const unsigned char* const end = from + std::min(kStretch, last - from);
    const unsigned char* stop = end;
    for (const int c : {int{'\n'}, int{'\r'}, 26}) {
      if (const void* hit = std::memchr(from, c, static_cast<std::size_t>(stop - from)))
        stop = static_cast<const unsigned char*>(hit);
    }
    if (stop < end) return stop;
    from = end;
  }
  return last;
}

}  // namespace

int TextFile::ReadLine(std::string& line, std::size_t maxChars) {
  line.clear();
  for (int c = Peek(); c >= 0; c = Peek()) {
    if (line.size() == maxChars && c != '\r' && c != '\n') {
      // The rest of an overlong line goes unread.
      const unsigned char* const data = buffer_.data();
      pos_ = static_cast<std::size_t>(FirstLineEnd(data + pos_, data + fill_) - data);
      continue;
    }
    ++pos_;
    if (c == '\r') {
      if (Peek() == '\n') ++pos_;
      break;
    }
    if (c == '\n') break;
    line += static_cast<char>(c);
  }
  return error_;
}

int TextFile::Close() {
  const int error = ::close(fd_) == 0 ? 0 : errno;
  fd_ = -1;
  return error;
}

}  // namespace platform
