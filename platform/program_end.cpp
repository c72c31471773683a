#include "platform/program_end.h"

#include <cstring>

namespace platform {

void EndProgram() { throw ProgramEnd{0, {}, true}; }

std::string IoErrorText(int error) {
  switch (error) {
    case kShortRecordRead: return "record read found too few bytes";
    case kShortRecordWrite: return "record write could not write all bytes";
    case kOutOfMemory: return "out of memory";
    default: return std::strerror(error);
  }
}

void IoFailure(int error, std::string_view operation, std::string_view file) {
  std::string report = "dvcfg: I/O error " + std::to_string(error) + " (" + IoErrorText(error) + ") ";
  report += operation;
  if (!file.empty()) {
    report += ' ';
    report += file;
  }
  throw ProgramEnd{error, report, false};
}

void IoCheck(int error, std::string_view operation, std::string_view file) {
  if (error != 0) IoFailure(error, operation, file);
}

}  // namespace platform
