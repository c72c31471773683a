#pragma once
// DOS's file sharing and the one-editor rule, as Linux locks.
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// DOS open modes: read/write with no sharing rules, and read/write with
// others denied writing. Under deny-write an open holds a shared flock.
inline constexpr std::uint8_t kOpenReadWrite = 0x02;
inline constexpr std::uint8_t kOpenReadWriteDenyWrite = 0x22;
extern std::uint8_t FileMode;

// A shared flock that fails at once, as access denied (EACCES), under
// another program's exclusive one.
int TakeSharedLock(int fd);
// A read record lock over the whole file's bytes that fails at once, as
// access denied, under another program's write lock. Closing fd lets it go.
int TakeSharedRecordLock(int fd);

// One editor at a time: an exclusive lock held for the whole run on the
// directory that holds the real file dosName (a symbolic link followed), so
// that another editor reaching it through any path or link is refused, also
// across the renames of the saves; and a record lock of the editor's own on
// the file itself, whatever its number of links, so that a hard link made
// in another directory (also after the start) is no way in either.
// EWOULDBLOCK when another editor holds either; the directory's name is
// given for the message. A directory that cannot be opened for reading is
// not locked (0); another program's record lock over the whole file (a
// reader's, say) is left to the save to judge.
int LockFileDirectory(std::string_view dosName, std::string& directory);
// The locked directory, open for reading, or -1.
int LockedDirectoryFd();
void ReleaseFileDirectoryLock();

}  // namespace platform
