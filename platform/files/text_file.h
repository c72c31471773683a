#pragma once
// Text files read line by line.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/descriptors.h"

namespace platform {

// A text file read line by line: a line ends at CR, CR LF or LF, and
// character 26 ends the text.
class TextFile : private Descriptor {
 public:
  int Open(std::string_view dosName);
  // Whether the end of the text (end of file or character 26) is reached.
  bool AtEnd();
  // Whether the next character of the text is c.
  bool NextIs(char c);
  // Reads one line: its first maxChars characters, the rest of it skipped
  // at memory speed (with maxChars 0 the whole line is skipped so).
  int ReadLine(std::string& line, std::size_t maxChars);
  using Descriptor::Close;

 private:
  int Peek();  // next byte, or -1 at the end of the text
  std::vector<unsigned char> buffer_;
  std::size_t pos_ = 0, fill_ = 0;
  bool ended_ = false;
  int error_ = 0;
};

}  // namespace platform
