#pragma once
// Error numbers of the file operations. Every file operation returns 0 or an
// error number; the caller tests it or hands it to IoCheck. The numbers are
// the system's own: errno on Linux, and on Windows the system error codes,
// which are DOS's (2 file not found, 3 path not found, 5 access denied ...).
// The names below are the ones the floors above compare against.
#include <cerrno>
#include <string>

namespace platform {

// A record read that finds too few bytes, a record write that cannot write
// them all.
inline constexpr int kShortRecordRead = 100;
inline constexpr int kShortRecordWrite = 101;

#ifdef _WIN32
inline constexpr int kNoSuchFile = 2;          // ERROR_FILE_NOT_FOUND
inline constexpr int kAccessDenied = 5;        // ERROR_ACCESS_DENIED
inline constexpr int kNoSuchDrive = 15;        // ERROR_INVALID_DRIVE
inline constexpr int kLockedByOther = 33;      // ERROR_LOCK_VIOLATION
inline constexpr int kIsADirectory = 267;      // ERROR_DIRECTORY
inline constexpr int kNotARegularFile = 1;     // ERROR_INVALID_FUNCTION: a device
inline constexpr int kFileExists = 80;         // ERROR_FILE_EXISTS
inline constexpr int kOutputFailed = 29;       // ERROR_WRITE_FAULT
#else
inline constexpr int kNoSuchFile = ENOENT;
inline constexpr int kAccessDenied = EACCES;
inline constexpr int kNoSuchDrive = ENODEV;
inline constexpr int kLockedByOther = EWOULDBLOCK;
inline constexpr int kIsADirectory = EISDIR;
// The error of a name that is there but is no regular file (a FIFO, a device,
// a socket): such a file is never read, and found out without blocking.
inline constexpr int kNotARegularFile = ENXIO;
inline constexpr int kFileExists = EEXIST;
inline constexpr int kOutputFailed = EIO;
#endif

// Whether an open failed for want of the right to write (read-only rights,
// a read-only or write-protected disk), not for what the file holds.
bool IsWriteRefusal(int error);

// The system's text for an error number ("Permission denied", "Access is
// denied"), without a final full stop or line end.
std::string SystemErrorText(int error);

}  // namespace platform
