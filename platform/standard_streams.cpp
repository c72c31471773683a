/*
 * Writes text to a C stream and flushes it at once, so that a failure buffering would hide is
 * returned to the caller.
 */
#include "platform/standard_streams.h"

#include <cerrno>
#include <cstdio>

#include "platform/files/file_errors.h"

namespace platform {

namespace {

int WriteTo(std::FILE* stream, std::string_view text) {
  // Cleared so an older error is not reported; if it stays 0 after a failure, kOutputFailed stands
  // in.
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), stream) != text.size() || std::fflush(stream) != 0)
    return errno != 0 ? errno : kOutputFailed;
  return 0;
}

}  // namespace

int WriteStandardOutput(std::string_view text) { return WriteTo(stdout, text); }
int WriteStandardError(std::string_view text) { return WriteTo(stderr, text); }

}  // namespace platform
