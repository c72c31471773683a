#pragma once
// The drives of DOS paths. Each letter A to Z may have a Linux directory as
// its root (set from --drive X=DIR and DVCFG_DRIVES before the start). The
// drive current at start is the one whose root holds the start-up
// directory; with no such root it is C:, and an unmapped C: has its root
// found where the Remote-Access directory is (platform/files/dos_path.h).
// Any other letter without a root is a drive that does not exist.
//
// This stands for DOS's own drive state: one per process, like the current
// directory it goes with. Each drive keeps its own current directory, as on
// DOS, so that "D:RA" is taken from where D: was left.
#include <string>
#include <string_view>

namespace platform {

// The drive C:, current when no root holds the start-up directory.
inline constexpr char kDefaultDrive = 'C';

// One entry "X=DIR" checked: X one letter A to Z in either case, DIR an
// existing directory. False with the reason, for the usage message.
struct DriveEntry {
  char letter = 0;   // upper case
  std::string root;  // the directory's canonical Linux path
};
bool ParseDriveEntry(std::string_view entry, DriveEntry& out, std::string& why);

// The letter of a drive in upper case, or 0 when it is no letter A to Z.
char DriveLetter(char c);

// Gives the drive its root; a later mapping of the same letter wins.
void MapDrive(const DriveEntry& entry);
// No drive mapped, C: current, nothing found: the state before the start.
void ClearDrives();
bool IsMapped(char letter);

// The start: the drive whose root holds the directory (the deepest such
// root), else C:, becomes current (the directory itself is the process's).
void SetStartDirectory(const std::string& linuxPath);
// The way back to the start-up directory also makes its drive current.
void ReturnToStartDrive();
const std::string& StartDirectory();
char StartDrive();
char CurrentDrive();
void SetCurrentDrive(char letter);

// The root of a drive: its mapped one; for an unmapped start drive the one
// found at the last search, "/" before any; empty for a drive that does not
// exist.
std::string DriveRoot(char letter);
// The current directory a drive was left in when another became current:
// empty while it is its root. The current drive's is the process's own.
const std::string& DriveDirectory(char letter);
void SetDriveDirectory(char letter, const std::string& linuxPath);

// The last search for the root of the unmapped start drive: the path it
// looked for (without its drive) and whether some directory held it.
struct RootSearch {
  bool done = false;
  bool found = false;
  std::string root;      // where it was found, else "/"
  std::string lookedFor; // the DOS path below the root, file name included
};
void SetRootSearch(const RootSearch& search);
const RootSearch& LastRootSearch();

// Where the last DOS path made current led, for the line that says so.
struct PathTaken {
  bool taken = false;
  std::string dosPath;  // without trailing blanks
  char drive = 0;       // the drive it is on, or the character given for one
  bool driveExists = false;
  std::string root;       // that drive's root
  std::string directory;  // the Linux directory, as far as the path was followed
};
void SetLastPathTaken(const PathTaken& path);
const PathTaken& LastPathTaken();

}  // namespace platform
