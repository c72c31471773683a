/*
 * Keeps one process-wide record of the DOS drives and answers questions about it; the code here
 * asks the file system just when an entry is parsed. Parsed entries are mapped first, then the
 * start-up directory is set, which picks the start drive from the roots known by then; a root
 * mapped later does not move it. The root search and the last path are stored here for others to
 * read back.
 */
#include "platform/files/drive_table.h"

#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/page/cp437.h"

namespace platform {

namespace {

constexpr int kDrives = 26;

struct DriveState {
  std::array<std::string, kDrives> mapped;     // "" unmapped
  std::array<std::string, kDrives> directory;  // "" at its root
  char current = kDefaultDrive;
  char start = kDefaultDrive;
  std::string startDirectory;
  RootSearch search;
  PathTaken lastPath;
};

DriveState Drives;

// Does no range check: the letter must already be upper case A to Z, as DriveLetter returns it,
// since 'a' would give 32, beyond the 26 entries.
int IndexOf(char letter) { return letter - 'A'; }

// Whether directory lies in root or below it (both canonical paths).
bool Holds(const std::string& root, const std::string& directory) {
  // "/" needs its own case because it already ends in the separator tested below. For other roots
  // that test keeps "/srv/d" from holding "/srv/data", while "/srv/d/ra" passes.
  if (root == "/") return !directory.empty() && directory.front() == '/';
  return directory.compare(0, root.size(), root) == 0 &&
         (directory.size() == root.size() || directory[root.size()] == '/');
}

}  // namespace

char DriveLetter(char c) {
  const std::uint8_t letter = UpCase(static_cast<std::uint8_t>(c));
  return letter >= 'A' && letter <= 'Z' ? static_cast<char>(letter) : 0;
}

bool ParseDriveEntry(std::string_view entry, DriveEntry& out, std::string& why) {
  // The first '=' splits the entry, so the directory's own name may contain one.
  const std::size_t equals = entry.find('=');
  if (equals == std::string_view::npos) {
    why = "not X=DIR (a drive letter, '=' and a directory)";
    return false;
  }
  const std::string_view letter = entry.substr(0, equals);
  if (letter.size() != 1 || DriveLetter(letter.front()) == 0) {
    why = std::string("'").append(letter).append("' is no drive letter A to Z");
    return false;
  }
  const std::string dir(entry.substr(equals + 1));
  if (dir.empty()) {
    why = "no directory after '='";
    return false;
  }
  // The canonical path, so that the root holding the start-up directory is
  // found whatever way to it the SysOp wrote.
  const std::unique_ptr<char, decltype(&std::free)> real(realpath(dir.c_str(), nullptr), &std::free);
  struct stat st;
  if (real == nullptr || stat(real.get(), &st) != 0) {
    why = dir + ": " + std::strerror(errno);
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    why = dir + " is not a directory";
    return false;
  }
  // out is written just here, after every check, so a failed parse leaves it as it was.
  out.letter = DriveLetter(letter.front());
  out.root = real.get();
  return true;
}

void MapDrive(const DriveEntry& entry) { Drives.mapped[IndexOf(entry.letter)] = entry.root; }

void ClearDrives() { Drives = DriveState{}; }

bool IsMapped(char letter) { return !Drives.mapped[IndexOf(letter)].empty(); }

void SetStartDirectory(const std::string& linuxPath) {
  char start = kDefaultDrive;
  std::size_t deepest = 0;
  for (int i = 0; i < kDrives; ++i) {
    const std::string& root = Drives.mapped[i];
    // The longest root wins: with C on "/srv" and D on "/srv/bbs", starting in "/srv/bbs/ra" gives
    // D (8 beats 4). Two letters with the same root give the earlier one.
    if (!root.empty() && Holds(root, linuxPath) && root.size() > deepest) {
      start = static_cast<char>('A' + i);
      deepest = root.size();
    }
  }
  Drives.start = start;
  Drives.startDirectory = linuxPath;
  Drives.directory = {};
  Drives.search = RootSearch{};
  ReturnToStartDrive();
}

void ReturnToStartDrive() { Drives.current = Drives.start; }

const std::string& StartDirectory() { return Drives.startDirectory; }
char StartDrive() { return Drives.start; }
char CurrentDrive() { return Drives.current; }
void SetCurrentDrive(char letter) { Drives.current = letter; }

std::string DriveRoot(char letter) {
  if (IsMapped(letter)) return Drives.mapped[IndexOf(letter)];
  // A mapped root has been returned by now, so a search result counts just for an unmapped start
  // drive.
  if (letter != Drives.start) return {};
  return Drives.search.done ? Drives.search.root : "/";
}

const std::string& DriveDirectory(char letter) { return Drives.directory[IndexOf(letter)]; }

void SetDriveDirectory(char letter, const std::string& linuxPath) { Drives.directory[IndexOf(letter)] = linuxPath; }

void SetRootSearch(const RootSearch& search) { Drives.search = search; }
const RootSearch& LastRootSearch() { return Drives.search; }

void SetLastPathTaken(const PathTaken& path) { Drives.lastPath = path; }
const PathTaken& LastPathTaken() { return Drives.lastPath; }

}  // namespace platform
