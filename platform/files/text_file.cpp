#include "platform/files/text_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/files/descriptors.h"
#include "platform/files/dos_path.h"

namespace platform {

int TextFile::Open(std::string_view dosName) {
  const std::string name = ResolveName(dosName);
  if (name.empty()) return ENOENT;
  int opened;
  if (const int e = OpenRegular(name, O_RDONLY, opened)) return e;
  fd = opened;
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
    do n = ::read(fd, buffer_.data(), buffer_.size());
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

}  // namespace platform
