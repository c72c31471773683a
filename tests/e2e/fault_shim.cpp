// A fault injector for the end-to-end tests, preloaded into the program
// (LD_PRELOAD): it makes one kind of file call fail or kills the process at
// it, the way a full disk, a failing disk or a crash would, without needing a
// small file system that only root could mount.
//
//   DVCFG_FAULT=<call>:<action>
//     call:   write | fsync | renameat | link   (write and fsync only on
//             regular files other than standard input, output and error)
//     action: an error number (the call fails with it), "kill" (SIGKILL
//             before the call) or "killafter" (SIGKILL after it succeeded)
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace {

enum class Action { kNone, kFail, kKill, kKillAfter };

struct Fault {
  char call[16] = {};
  Action action = Action::kNone;
  int error = 0;
};

Fault Parse() {
  Fault f;
  const char* setting = std::getenv("DVCFG_FAULT");
  if (setting == nullptr) return f;
  const char* colon = std::strchr(setting, ':');
  if (colon == nullptr || static_cast<std::size_t>(colon - setting) >= sizeof f.call) return f;
  std::memcpy(f.call, setting, static_cast<std::size_t>(colon - setting));
  const char* action = colon + 1;
  if (std::strcmp(action, "kill") == 0) {
    f.action = Action::kKill;
  } else if (std::strcmp(action, "killafter") == 0) {
    f.action = Action::kKillAfter;
  } else {
    f.action = Action::kFail;
    f.error = std::atoi(action);
  }
  return f;
}

const Fault& TheFault() {
  static const Fault fault = Parse();
  return fault;
}

bool Aimed(const char* call) { return TheFault().action != Action::kNone && std::strcmp(TheFault().call, call) == 0; }

bool OnRegularFile(int fd) {
  struct stat st;
  return fd > 2 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

template <typename F>
F Next(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// Before the call: true when it is to fail (errno set); kills for "kill".
bool Before() {
  if (TheFault().action == Action::kKill) raise(SIGKILL);
  if (TheFault().action == Action::kFail) {
    errno = TheFault().error;
    return true;
  }
  return false;
}

void After(int result) {
  if (result >= 0 && TheFault().action == Action::kKillAfter) raise(SIGKILL);
}

}  // namespace

extern "C" {

ssize_t write(int fd, const void* data, size_t size) {
  static const auto next = Next<ssize_t (*)(int, const void*, size_t)>("write");
  if (Aimed("write") && OnRegularFile(fd) && Before()) return -1;
  const ssize_t n = next(fd, data, size);
  if (Aimed("write") && OnRegularFile(fd)) After(static_cast<int>(n));
  return n;
}

int fsync(int fd) {
  static const auto next = Next<int (*)(int)>("fsync");
  if (Aimed("fsync") && OnRegularFile(fd) && Before()) return -1;
  const int r = next(fd);
  if (Aimed("fsync") && OnRegularFile(fd)) After(r);
  return r;
}

int renameat(int olddir, const char* oldpath, int newdir, const char* newpath) {
  static const auto next = Next<int (*)(int, const char*, int, const char*)>("renameat");
  if (Aimed("renameat") && Before()) return -1;
  const int r = next(olddir, oldpath, newdir, newpath);
  if (Aimed("renameat")) After(r);
  return r;
}

int link(const char* oldpath, const char* newpath) {
  static const auto next = Next<int (*)(const char*, const char*)>("link");
  if (Aimed("link") && Before()) return -1;
  const int r = next(oldpath, newpath);
  if (Aimed("link")) After(r);
  return r;
}

}  // extern "C"
