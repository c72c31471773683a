#include "platform/files/save_temporary.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace platform {
namespace {

// Enough names that a few odd entries never stop a save; only the one
// editor holding the directory's lock builds there.
constexpr int kNames = 10;

void NameOf(int i, char (&out)[32]) {
  if (i == 0)
    std::snprintf(out, sizeof out, ".dvcfg-save.tmp");
  else
    std::snprintf(out, sizeof out, ".dvcfg-save.%d.tmp", i);
}

// The temporary file of the save in progress, where a signal handler finds
// it: the fields are set before active, which is cleared before they change.
struct InProgress {
  volatile sig_atomic_t active = 0;
  int dir = AT_FDCWD;
  char name[32] = {};
};
InProgress current;

bool IsRegularFile(int dir, const char* name) {
  struct stat st;
  return fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

int MakeTemporary(int dir, mode_t mode, int& fd) {
  current.active = 0;
  for (int i = 0; i < kNames; ++i) {
    char name[32];
    NameOf(i, name);
    for (int attempt = 0; attempt < 2; ++attempt) {
      fd = openat(dir, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
      if (fd >= 0) {
        current.dir = dir;
        for (std::size_t k = 0; k < sizeof name; ++k) current.name[k] = name[k];
        current.active = 1;
        return 0;
      }
      if (errno != EEXIST) return errno;
      // A leftover file goes; anything else keeps the name.
      if (!IsRegularFile(dir, name) || unlinkat(dir, name, 0) != 0) break;
    }
  }
  return EEXIST;
}

const char* TemporaryName() { return current.name; }

void TemporaryDone() { current.active = 0; }

void DropTemporary() {
  if (!current.active) return;
  unlinkat(current.dir, current.name, 0);
  current.active = 0;
}

void RemoveSaveLeftovers(int dir) {
  for (int i = 0; i < kNames; ++i) {
    char name[32];
    NameOf(i, name);
    if (IsRegularFile(dir, name)) unlinkat(dir, name, 0);
  }
}

void RemoveSaveTemporaryFromSignal() {
  if (current.active) unlinkat(current.dir, current.name, 0);
}

}  // namespace platform
