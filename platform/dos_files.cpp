#include "platform/dos_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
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

RecordFile::~RecordFile() {
  if (fd_ >= 0) ::close(fd_);
}

int RecordFile::Open(std::string_view dosName, std::size_t recordSize) {
  const std::string name = ResolveName(dosName);
  if (name.empty()) return ENOENT;
  const int fd = ::open(name.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return errno;
  if (FileMode == kOpenReadWriteDenyWrite && flock(fd, LOCK_SH | LOCK_NB) != 0) {
    ::close(fd);
    return EACCES;
  }
  fd_ = fd;
  recordSize_ = recordSize;
  written_ = false;
  return 0;
}

int RecordFile::Create(std::string_view dosName, std::size_t recordSize) {
  std::string name;
  if (!NativeName(dosName, name) || name.empty()) return ENOENT;
  const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  fd_ = fd;
  recordSize_ = recordSize;
  written_ = true;
  return 0;
}

int RecordFile::Read(void* record) {
  auto* out = static_cast<unsigned char*>(record);
  std::size_t got = 0;
  while (got < recordSize_) {
    const ssize_t n = ::read(fd_, out + got, recordSize_ - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return kShortRecordRead;
    got += static_cast<std::size_t>(n);
  }
  return 0;
}

int RecordFile::Write(const void* record) {
  const auto* in = static_cast<const unsigned char*>(record);
  std::size_t put = 0;
  written_ = true;
  while (put < recordSize_) {
    const ssize_t n = ::write(fd_, in + put, recordSize_ - put);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return kShortRecordWrite;
    put += static_cast<std::size_t>(n);
  }
  return 0;
}

int RecordFile::Seek(long record) {
  return ::lseek(fd_, static_cast<off_t>(record) * static_cast<off_t>(recordSize_), SEEK_SET) < 0 ? errno : 0;
}

int RecordFile::Size(long& records) {
  struct stat st;
  if (fstat(fd_, &st) != 0) return errno;
  records = static_cast<long>(st.st_size / static_cast<off_t>(recordSize_));
  return 0;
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
  int error = 0;
  if (written_ && fsync(fd_) != 0) error = errno;
  if (::close(fd_) != 0 && error == 0) error = errno;
  fd_ = -1;
  return error;
}

TextFile::~TextFile() {
  if (fd_ >= 0) ::close(fd_);
}

int TextFile::Open(std::string_view dosName) {
  const std::string name = ResolveName(dosName);
  if (name.empty()) return ENOENT;
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat st;
  const int error = fstat(fd, &st) != 0 ? errno : (S_ISDIR(st.st_mode) ? EISDIR : 0);
  if (error != 0) {
    ::close(fd);
    return error;
  }
  fd_ = fd;
  pos_ = fill_ = 0;
  ended_ = false;
  error_ = 0;
  return 0;
}

int TextFile::Peek() {
  if (ended_) return -1;
  if (pos_ == fill_) {
    ssize_t n;
    do n = ::read(fd_, buffer_, sizeof buffer_);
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

int TextFile::ReadLine(std::string& line, std::size_t maxChars) {
  line.clear();
  for (int c = Peek(); c >= 0; c = Peek()) {
    ++pos_;
    if (c == '\r') {
      if (Peek() == '\n') ++pos_;
      break;
    }
    if (c == '\n') break;
    if (line.size() < maxChars) line += static_cast<char>(c);
  }
  return error_;
}

int TextFile::Close() {
  const int error = ::close(fd_) == 0 ? 0 : errno;
  fd_ = -1;
  return error;
}

}  // namespace platform
