#include "platform/files/extended_attributes.h"

#include <sys/xattr.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace platform {
namespace {

bool Unsupported(int error) { return error == ENOTSUP || error == ENOSYS; }

// The names of fd's attributes: 0 or the error (none where unsupported).
int NamesOf(int fd, std::vector<std::string>& names) {
  names.clear();
  for (int attempt = 0; attempt < 8; ++attempt) {
    const ssize_t size = flistxattr(fd, nullptr, 0);
    if (size < 0) return Unsupported(errno) ? 0 : errno;
    std::vector<char> list(static_cast<std::size_t>(size) + 1);
    const ssize_t got = flistxattr(fd, list.data(), list.size());
    if (got < 0 && errno == ERANGE) continue;  // grew meanwhile
    if (got < 0) return errno;
    for (ssize_t at = 0; at < got;) {
      const std::string name(list.data() + at);
      at += static_cast<ssize_t>(name.size()) + 1;
      if (!name.empty()) names.push_back(name);
    }
    return 0;
  }
  return ERANGE;
}

// The value of one attribute: 0 or the error.
int ValueOf(int fd, const std::string& name, std::vector<char>& value) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    const ssize_t size = fgetxattr(fd, name.c_str(), nullptr, 0);
    if (size < 0) return errno;
    value.resize(static_cast<std::size_t>(size));
    const ssize_t got = fgetxattr(fd, name.c_str(), value.data(), value.size());
    if (got < 0 && errno == ERANGE) continue;
    if (got < 0) return errno;
    value.resize(static_cast<std::size_t>(got));
    return 0;
  }
  return ERANGE;
}

bool Contains(const std::vector<std::string>& names, const std::string& name) {
  for (const std::string& n : names)
    if (n == name) return true;
  return false;
}

// Labels a security module gives every new file, and the trusted ones only
// root sees, are not this program's to take away.
bool Removable(const std::string& name) { return name.rfind("user.", 0) == 0 || name.rfind("system.", 0) == 0; }

}  // namespace

int CopyExtendedAttributes(int from, int to) {
  std::vector<std::string> wanted, present;
  if (const int e = NamesOf(from, wanted)) return e;
  if (const int e = NamesOf(to, present)) return e;
  std::vector<char> value, theirs;
  for (const std::string& name : wanted) {
    if (const int e = ValueOf(from, name, value)) return e;
    // One the new file has already (a security label, an inherited ACL
    // alike) needs no setting, which might not be allowed.
    if (Contains(present, name) && ValueOf(to, name, theirs) == 0 && theirs == value) continue;
    if (fsetxattr(to, name.c_str(), value.data(), value.size(), 0) != 0) return errno;
  }
  for (const std::string& name : present)
    if (!Contains(wanted, name) && Removable(name) && fremovexattr(to, name.c_str()) != 0) return errno;
  return 0;
}

}  // namespace platform
