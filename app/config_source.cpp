/*
 * Sorts the start of DV.CFG into three outcomes, and fills the caller's record only for kRead. The
 * copy comes after the error and length checks, so a kMissing or kDefective return leaves the
 * record as it was passed in.
 */
#include "app/config_source.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "config/config_file.h"
#include "platform/files/dos_path.h"
#include "platform/files/file_errors.h"
#include "platform/files/record_file.h"

namespace app {

std::string ErrorText(int error) {
  return error == platform::kIsADirectory || error == platform::kNotARegularFile ? "not a regular file"
                                                                                 : platform::SystemErrorText(error);
}

ConfigSource ReadConfigSource(config::ConfigRecordLayout& record) {
  std::string bytes;
  const int error = platform::ReadFileStart(platform::ResolveName(config::kConfigFileName), config::kConfigRecordSize, bytes);
  // Tested before the other errors, since a missing file is no fault here: --print ends with
  // kNoConfig, --apply goes on from the defaults.
  if (error == platform::kNoSuchFile) return ConfigSource::kMissing;
  if (error != 0) {
    std::fprintf(stderr, "dvcfg: DV.CFG is defective or not the current version: %s\n", ErrorText(error).c_str());
    return ConfigSource::kDefective;
  }
  // The memcpy below takes a full record's bytes whatever the string holds, so a shorter one would
  // be read past its end.
  if (bytes.size() < config::kConfigRecordSize) {
    std::fprintf(stderr, "dvcfg: DV.CFG is defective or not the current version: %zu bytes, shorter than one record of %zu\n",
                 bytes.size(), config::kConfigRecordSize);
    return ConfigSource::kDefective;
  }
  std::memcpy(config::RecordBytes(record), bytes.data(), config::kConfigRecordSize);
  return ConfigSource::kRead;
}

}  // namespace app
