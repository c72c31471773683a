#include "platform/files/dos_path.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <vector>

#include "platform/page/cp437.h"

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

int ChangeDirectory(const std::string& path) { return chdir(path.c_str()) == 0 ? 0 : errno; }

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (UpCase(a[i]) != UpCase(b[i])) return false;
  return true;
}

// The entry of directory dir (a Linux path, "" for the current one) that the
// name designates.
std::string MatchEntry(const std::string& dir, const std::string& name) {
  if (name == "." || name == "..") return name;
  const std::string full = dir.empty() ? name : dir + "/" + name;
  struct stat st;
  if (lstat(full.c_str(), &st) == 0) return name;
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

}  // namespace

bool NativeName(std::string_view dos, std::string& out) {
  while (!dos.empty() && dos.back() == ' ') dos.remove_suffix(1);
  out.clear();
  for (unsigned char c : dos) {
    if (c == 0) return false;
    if (c < 128)
      out += static_cast<char>(c);
    else
      AppendUtf8(out, Cp437ToUnicode(c));
  }
  return true;
}

std::string ResolveName(std::string_view dosName) {
  std::string native;
  if (!NativeName(dosName, native)) return std::string();
  return MatchEntry("", native);
}

int ChangeDosDirectory(std::string_view path) {
  while (!path.empty() && path.back() == ' ') path.remove_suffix(1);
  std::string target;  // the Linux path being built
  if (path.size() >= 2 && path[1] == ':') {
    if (UpCase(static_cast<unsigned char>(path[0])) != 'C') return ENODEV;
    path.remove_prefix(2);
  }
  if (path.empty()) return 0;
  if (IsSeparator(path.front())) target = "/";
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = start;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    std::string_view part = path.substr(start, end - start);
    std::string native;
    if (!NativeName(part, native)) return ENOENT;
    if (!native.empty()) {
      const std::string entry = MatchEntry(target, native);
      if (target.empty())
        target = entry;
      else if (target == "/")
        target += entry;
      else
        target += "/" + entry;
    }
    start = end + 1;
  }
  if (target.empty()) return 0;
  return chdir(target.c_str()) == 0 ? 0 : errno;
}

}  // namespace platform
