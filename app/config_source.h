#pragma once
// DV.CFG as the command-line modes read it: without creating or writing it,
// judged as at start-up (there or not; and when there, one whole record or
// defective).
#include <string>

#include "config/config_record.h"

namespace app {

// Exit statuses besides 0 and the error numbers.
inline constexpr int kNoConfig = 3;         // there is no DV.CFG
inline constexpr int kDefectiveConfig = 4;  // DV.CFG cannot be read as one record

enum class ConfigSource { kRead, kMissing, kDefective };

// Reads the first record of DV.CFG in the current directory into record.
// A defective file is reported on standard error; a missing one is not.
ConfigSource ReadConfigSource(config::ConfigRecordLayout& record);

// An error number in words; what is no regular file (a directory, a FIFO,
// a device) is not read, and said so in these words.
std::string ErrorText(int error);

}  // namespace app
