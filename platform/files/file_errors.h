#pragma once
// Error numbers of the file operations beyond errno. Every file operation
// returns 0 or an error number; the caller tests it or hands it to IoCheck.
#include <cerrno>

namespace platform {

// A record read that finds too few bytes, a record write that cannot write
// them all.
inline constexpr int kShortRecordRead = 100;
inline constexpr int kShortRecordWrite = 101;

// The error of a name that is there but is no regular file (a FIFO, a device,
// a socket): such a file is never read, and found out without blocking.
inline constexpr int kNotARegularFile = ENXIO;

}  // namespace platform
