#include "platform/files/dos_path.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <vector>

#include "platform/files/drive_table.h"
#include "platform/page/cp437.h"
#include "platform/program_end.h"

namespace platform {

int GetCurrentDirectory(std::string& path) {
  std::vector<char> buffer(PATH_MAX);
  for (;;) {
    if (getcwd(buffer.data(), buffer.size()) != nullptr) {
      path = buffer.data();
      return 0;
    }
    if (errno != ERANGE) return errno;
    buffer.resize(buffer.size() * 2);
  }
}

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (UpCase(a[i]) != UpCase(b[i])) return false;
  return true;
}

std::string Join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  return dir == "/" ? "/" + name : dir + "/" + name;
}

std::string Parent(const std::string& dir) {
  const std::size_t slash = dir.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : dir.substr(0, slash);
}

// The entry of directory dir (a Linux path, "" for the current one) that the
// name designates.
std::string MatchEntry(const std::string& dir, const std::string& name) {
  if (name == "." || name == "..") return name;
  struct stat st;
  if (lstat(Join(dir, name).c_str(), &st) == 0) return name;
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return name;
  std::string best;
  bool found = false;
  while (dirent* e = readdir(d)) {
    std::string_view entry = e->d_name;
    if (EqualIgnoringCase(entry, name) && (!found || entry < best)) {
      best = entry;
      found = true;
    }
  }
  closedir(d);
  return found ? best : name;
}

// How many parts dir lies below root; 0 when it does not lie in it, so that
// ".." cannot leave what it started from either.
int DepthBelow(const std::string& root, const std::string& dir) {
  std::string_view below;
  if (root == "/" && !dir.empty() && dir.front() == '/')
    below = std::string_view(dir).substr(1);
  else if (dir.size() > root.size() && dir.compare(0, root.size(), root) == 0 && dir[root.size()] == '/')
    below = std::string_view(dir).substr(root.size() + 1);
  int depth = 0;
  bool inPart = false;
  for (char c : below) {
    if (c != '/' && !inPart) ++depth;
    inPart = c != '/';
  }
  return depth;
}

// Follows the parts of a DOS path from the Linux directory dir on a drive
// whose root is root: each name as DOS finds it, "." staying, ".." going up
// but never above the root. dir holds where it got to, also on a failure.
int Walk(const std::string& root, std::string& dir, std::string_view path) {
  int depth = DepthBelow(root, dir);
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = start;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    std::string native;
    if (!NativeName(path.substr(start, end - start), native)) return ENOENT;
    if (native == "..") {
      // The root of a drive has no parent, as on DOS.
      if (depth == 0) return ENOENT;
      dir = Parent(dir);
      --depth;
    } else if (!native.empty() && native != ".") {
      dir = Join(dir, MatchEntry(dir, native));
      ++depth;
    }
    start = end + 1;
  }
  return 0;
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A DOS path with its drive taken off: the letter it names (0 for no
// letter A to Z), or none.
struct DrivePart {
  bool named = false;
  char given = 0;
  char letter = 0;
  std::string_view rest;
};

DrivePart SplitDrive(std::string_view path) {
  DrivePart part;
  part.rest = path;
  if (path.size() >= 2 && path[1] == ':') {
    part.named = true;
    part.given = path[0];
    part.letter = DriveLetter(path[0]);
    part.rest.remove_prefix(2);
  }
  return part;
}

std::string_view WithoutTrailingBlanks(std::string_view path) {
  while (!path.empty() && path.back() == ' ') path.remove_suffix(1);
  return path;
}

constexpr std::string_view kHowToMap = "; map drives with --drive X=DIR or DVCFG_DRIVES";

}  // namespace

std::string ResolveName(std::string_view dosName) {
  std::string native;
  if (!NativeName(dosName, native)) return std::string();
  return MatchEntry("", native);
}

int ChangeDosDirectory(std::string_view path) {
  path = WithoutTrailingBlanks(path);
  const DrivePart part = SplitDrive(path);
  PathTaken way;
  way.taken = true;
  way.dosPath = path;
  const char drive = part.named ? part.letter : CurrentDrive();
  way.drive = part.named && drive == 0 ? part.given : drive;
  way.root = drive != 0 ? DriveRoot(drive) : std::string();
  if (way.root.empty()) {
    SetLastPathTaken(way);
    return ENODEV;
  }
  way.driveExists = true;
  const bool switching = drive != CurrentDrive();
  // The current drive's directory is the process's own; another drive's is
  // where it was left, its root at first.
  std::string current;
  if (!switching && GetCurrentDirectory(current) != 0) current.clear();
  const std::string& own = switching ? DriveDirectory(drive) : current;
  const bool fromRoot = (!part.rest.empty() && IsSeparator(part.rest.front())) || (switching && own.empty());
  way.directory = fromRoot ? way.root : own;
  const int error = Walk(way.root, way.directory, part.rest);
  SetLastPathTaken(way);
  // The drive is current from here on, also when its directory fails; the
  // one left keeps its directory for a later "C:RA".
  if (switching) {
    if (GetCurrentDirectory(current) == 0) SetDriveDirectory(CurrentDrive(), current);
    SetCurrentDrive(drive);
  }
  if (error != 0) return error;
  if (!switching && part.rest.empty()) return 0;
  if (chdir(way.directory.c_str()) != 0) return errno;
  SetDriveDirectory(drive, way.directory == way.root ? std::string() : way.directory);
  return 0;
}

void FindDriveRoot(std::string_view path, std::string_view fileName) {
  path = WithoutTrailingBlanks(path);
  const DrivePart part = SplitDrive(path);
  const char start = StartDrive();
  if (IsMapped(start) || CurrentDrive() != start || (part.named && part.letter != start)) return;

  RootSearch search;
  search.done = true;
  search.root = "/";
  std::string native;
  if (!NativeName(fileName, native)) return;
  std::string_view below = part.rest;
  while (!below.empty() && IsSeparator(below.back())) below.remove_suffix(1);
  search.lookedFor = std::string(!below.empty() && IsSeparator(below.front()) ? "" : "\\")
                          .append(below)
                          .append("\\")
                          .append(fileName);
  const std::string& from = StartDirectory();
  // The nearest first: the start-up directory itself, then upward.
  for (std::string dir = from; !dir.empty() && dir.front() == '/'; dir = Parent(dir)) {
    std::string reached = dir;
    if (Walk(dir, reached, part.rest) == 0 && IsDirectory(reached)) {
      struct stat st;
      if (lstat(Join(reached, MatchEntry(reached, native)).c_str(), &st) == 0) {
        search.found = true;
        search.root = dir;
        break;
      }
    }
    if (dir == "/") break;
  }
  SetRootSearch(search);
}

std::string LastDosPathReport() {
  const PathTaken& way = LastPathTaken();
  if (!way.taken) return std::string();
  const std::string shown = PrintableName(way.dosPath.empty() ? std::string_view("\\") : way.dosPath);
  const std::string drive = PrintableName(std::string_view(&way.drive, 1)) + ":";
  if (!way.driveExists) {
    if (DriveLetter(way.drive) == 0)
      return shown + " names no drive (" + drive + " is no letter A to Z)" + std::string(kHowToMap);
    return shown + " is on drive " + drive + ", which is not mapped here" + std::string(kHowToMap);
  }
  std::string line = shown + " is " + PrintableName(way.directory) + " here (drive " + drive + " is " +
                     PrintableName(way.root);
  const RootSearch& search = LastRootSearch();
  if (way.drive == StartDrive() && !IsMapped(way.drive) && search.done && !search.found)
    line += ", as neither " + PrintableName(StartDirectory()) + " nor a directory above it holds " +
            PrintableName(search.lookedFor);
  return line + ")" + std::string(kHowToMap);
}

}  // namespace platform
