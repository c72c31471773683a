#pragma once
// Files of fixed-size records, opened under the sharing mode in force.
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/files/descriptors.h"

namespace platform {

// How a file is opened: for reading only, or for reading and writing.
enum class Access { kRead, kReadWrite };

// A file of fixed-size records. Closes itself when dropped.
class RecordFile : private Descriptor {
 public:
  // Opens an existing regular file under FileMode.
  int Open(std::string_view dosName, std::size_t recordSize, Access access = Access::kReadWrite);
  // Reads the next whole record; 100 when fewer bytes are there.
  int Read(void* record);
  // Whether the byte position has reached the file's length.
  int AtEnd(bool& atEnd);
  using Descriptor::Close;

 private:
  std::size_t recordSize_ = 0;
};

// Reads at most `most` bytes from the start of the regular file name (a
// Linux name, as ResolveName gives it), read-only and under no sharing rule.
// What is no regular file is refused without blocking and before a byte is
// read: EISDIR for a directory, kNotARegularFile for anything else.
int ReadFileStart(const std::string& name, std::size_t most, std::string& bytes);

}  // namespace platform
