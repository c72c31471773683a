#pragma once
// The file descriptor helpers under the file rooms: opening only regular
// files, whole reads and writes, and where a file's bytes really lie.
#include <sys/types.h>

#include <cstddef>
#include <string>

namespace platform {

// An open descriptor closed when dropped.
struct Descriptor {
  int fd = -1;
  Descriptor() = default;
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor();
  // Closes it now: 0 or the error of close.
  int Close();
};

// Closes fd (when open) and sets it to -1: 0 or the error of close.
int CloseDescriptor(int& fd);

// Opens name without blocking (a FIFO would wait for a writer) and keeps it
// only when it is a regular file; a directory is EISDIR as the system says,
// anything else kNotARegularFile.
int OpenRegular(const std::string& name, int flags, int& fd);
// Writes all size bytes; shortError when the system takes no more. written,
// when given, tells how many went out, also on a failure.
int WriteAll(int fd, const void* data, std::size_t size, int shortError, std::size_t* written = nullptr);
// Reads up to size bytes, fewer only at the end of the file; got tells how
// many came.
int ReadUpTo(int fd, void* data, std::size_t size, std::size_t& got);

// Where a file's bytes really lie: for a symbolic link the directory and
// name of its target, else the current directory and the name itself.
struct RealPlace {
  std::string directory;  // "." for the current one
  std::string name;
};
int PlaceOf(const std::string& name, RealPlace& place);

}  // namespace platform
