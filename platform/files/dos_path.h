#pragma once
// DOS names and paths as Linux names. There is one drive, C:, whose root is
// "/". Both "\" and "/" separate the parts of a path, trailing blanks are not
// part of a name, and names are matched as DOS matches them: the exact name
// first, otherwise the entry equal to it when case is ignored (the first in
// byte order).
#include <string>
#include <string_view>

namespace platform {

// The current directory as the system reports it, however long.
int GetCurrentDirectory(std::string& path);
// Makes a directory current by its Linux path, taken as it is: no DOS name
// matching (the error screen's way to the root, "/").
int ChangeDirectory(const std::string& path);
// Makes a DOS path current: "C:" (either case) names the one drive, any other
// letter a drive that does not exist (ENODEV); a path of the drive alone
// changes nothing; an empty path changes nothing.
int ChangeDosDirectory(std::string_view dosPath);
// The Linux name of a DOS name in the current directory: the exact name when
// it exists, else the first case-insensitive match, else the name as given.
// Empty for a name that can be no name (it holds a NUL).
std::string ResolveName(std::string_view dosName);
// One DOS name as a Linux name: trailing blanks dropped, characters beyond
// ASCII as the UTF-8 of their glyphs. False when a NUL makes it no name.
bool NativeName(std::string_view dos, std::string& out);

}  // namespace platform
