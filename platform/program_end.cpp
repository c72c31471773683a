/*
 * Ends the program by throwing ProgramEnd, for an I/O failure with a one-line report built first.
 * IoCheck lets zero through and hands any other number to IoFailure, which words it with
 * IoErrorText and PrintableName.
 */
#include "platform/files/file_errors.h"
#include "platform/program_end.h"

#include <cstring>

namespace platform {

void EndProgram(const std::string& note) { throw ProgramEnd{0, note, true}; }

std::string IoErrorText(int error) {
  switch (error) {
    case kShortRecordRead: return "record read found too few bytes";
    case kShortRecordWrite: return "record write could not write all bytes";
    case kOutOfMemory: return "out of memory";
    default: return std::strerror(error);
  }
}

std::string PrintableName(std::string_view name) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  // Unsigned, because a byte from 0x80 up could be negative as plain char and would then index
  // outside kHex.
  for (const unsigned char c : name) {
    if (c >= 0x20 && c < 0x7f) {
      out += static_cast<char>(c);
    } else {
      out += "\\x";
      // High four bits first: 0x1b gives '1' and then 'b'.
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

void IoFailure(int error, std::string_view operation, std::string_view file) {
  std::string report = "dvcfg: I/O error " + std::to_string(error) + " (" + IoErrorText(error) + ") ";
  report += operation;
  if (!file.empty()) {
    report += ' ';
    report += PrintableName(file);
  }
  throw ProgramEnd{error, report, false};
}

void IoCheck(int error, std::string_view operation, std::string_view file) {
  if (error != 0) IoFailure(error, operation, file);
}

}  // namespace platform
