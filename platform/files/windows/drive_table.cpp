#include "platform/files/drive_table.h"

#include "platform/page/cp437.h"

namespace platform {

// On Windows the drive letters are the system's own: there is no table to
// fill, and the state that Linux keeps per drive is Windows' own too. What
// the floors above ask of the table answers as for a system without one.

namespace {
const std::string kNone;
const RootSearch kNoSearch;
const PathTaken kNoPath;
}  // namespace

char DriveLetter(char c) {
  const std::uint8_t letter = UpCase(static_cast<std::uint8_t>(c));
  return letter >= 'A' && letter <= 'Z' ? static_cast<char>(letter) : 0;
}

bool ParseDriveEntry(std::string_view, DriveEntry&, std::string& why) {
  why = "Windows has real drive letters: there is no drive table to fill";
  return false;
}

void MapDrive(const DriveEntry&) {}
void ClearDrives() {}
bool IsMapped(char) { return false; }
void SetStartDirectory(const std::string&) {}
void ReturnToStartDrive() {}
const std::string& StartDirectory() { return kNone; }
char StartDrive() { return kDefaultDrive; }
char CurrentDrive() { return kDefaultDrive; }
void SetCurrentDrive(char) {}
std::string DriveRoot(char) { return {}; }
const std::string& DriveDirectory(char) { return kNone; }
void SetDriveDirectory(char, const std::string&) {}
void SetRootSearch(const RootSearch&) {}
const RootSearch& LastRootSearch() { return kNoSearch; }
void SetLastPathTaken(const PathTaken&) {}
const PathTaken& LastPathTaken() { return kNoPath; }

}  // namespace platform
