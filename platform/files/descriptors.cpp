/*
 * Wraps the raw descriptor calls so that failures come back as error numbers. OpenRegular yields a
 * descriptor, ReadUpTo and WriteAll move its bytes, and CloseDescriptor ends it, directly or
 * through Descriptor. A descriptor of -1 means closed, so closing twice does nothing.
 */
#include "platform/files/descriptors.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/files/file_errors.h"

namespace platform {

Descriptor::~Descriptor() { CloseDescriptor(fd); }

int Descriptor::Close() { return CloseDescriptor(fd); }

int CloseDescriptor(int& fd) {
  if (fd < 0) return 0;
  const int error = ::close(fd) == 0 ? 0 : errno;
  // Linux frees the number even when close fails; a retry could hit a newer file.
  fd = -1;
  return error;
}

int OpenRegular(const std::string& name, int flags, int& fd) {
  // O_NONBLOCK serves only the open and is cleared once the file proves regular.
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

int WriteAll(int fd, const void* data, std::size_t size, int shortError, std::size_t* written) {
  const auto* in = static_cast<const unsigned char*>(data);
  std::size_t put = 0;
  int error = 0;
  while (put < size) {
    const ssize_t n = ::write(fd, in + put, size - put);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    if (n == 0) {
      error = shortError;
      break;
    }
    // A write may be partial: if 200 of 512 bytes go out, the next call offers 312.
    put += static_cast<std::size_t>(n);
  }
  if (written != nullptr) *written = put;
  return error;
}

int ReadUpTo(int fd, void* data, std::size_t size, std::size_t& got) {
  auto* out = static_cast<unsigned char*>(data);
  got = 0;
  while (got < size) {
    const ssize_t n = ::read(fd, out + got, size - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // The end of the file is no error, so callers must compare got with size.
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return 0;
}

int PlaceOf(const std::string& name, RealPlace& place) {
  struct stat st;
  if (lstat(name.c_str(), &st) != 0) return errno;
  if (!S_ISLNK(st.st_mode)) {
    place = {".", name};
    return 0;
  }
  // Follows the whole chain of links; a dangling one fails here.
  char* target = realpath(name.c_str(), nullptr);
  if (target == nullptr) return errno;
  const std::string full = target;
  std::free(target);
  const std::size_t slash = full.rfind('/');
  // "/a/b" gives "/a" and "b"; "/b" needs the special case, or its directory would be empty.
  place = {slash == 0 ? "/" : full.substr(0, slash), full.substr(slash + 1)};
  return 0;
}

}  // namespace platform
