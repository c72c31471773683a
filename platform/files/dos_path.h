#pragma once
// DOS names and paths as Linux names, through the drive table
// (platform/files/drive_table.h). Both "\" and "/" separate the parts of a
// path, trailing blanks are not part of a name, and names are matched as DOS
// matches them: the exact name first, otherwise the entry equal to it when
// case is ignored (the first in byte order). ".." never leaves a drive.
#include <string>
#include <string_view>

namespace platform {

// The current directory as the system reports it, however long.
int GetCurrentDirectory(std::string& path);
// Makes a DOS path current. "X:" first makes drive X current (a drive
// without a root does not exist: ENODEV); a path of the drive alone changes
// nothing more; "\..." is taken from the drive's root, anything else from
// its current directory; an empty path changes nothing.
int ChangeDosDirectory(std::string_view dosPath);
// Before a DOS path on the unmapped start drive is entered from that
// drive's root: the root becomes the nearest of the start-up directory and
// the directories above it in which the path leads to a directory holding
// fileName; "/" when none does. A path on another drive, or a mapped start
// drive, changes nothing.
void FindDriveRoot(std::string_view dosPath, std::string_view fileName);
// Where the last DOS path made current led, in one line for standard error
// (no "dvcfg: " before it, every byte beyond printable ASCII escaped): the
// Linux directory and the drive's root, what was looked for when no root
// was found, or that the drive is not mapped.
std::string LastDosPathReport();
// The Linux name of a DOS name in the current directory: the exact name when
// it exists, else the first case-insensitive match, else the name as given.
// Empty for a name that can be no name (it holds a NUL).
std::string ResolveName(std::string_view dosName);
// One DOS name as a Linux name: trailing blanks dropped, characters beyond
// ASCII as the UTF-8 of their glyphs. False when a NUL makes it no name.
bool NativeName(std::string_view dos, std::string& out);

}  // namespace platform
