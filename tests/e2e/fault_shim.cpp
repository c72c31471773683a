// A fault injector for the end-to-end tests, preloaded into the program
// (LD_PRELOAD): it makes one kind of call fail, fail part-way, stall or
// kill the process at it, the way a full disk, a failing disk, a slow disk
// or a crash would, without needing a small file system that only root
// could mount.
//
//   DVCFG_FAULT=<call>:<action>[,<call>:<action>...]
//     call:   write | fsync | renameat | link (link and linkat) | tmpfile
//             (an open that makes a file without a name) | disk (every
//             write that would grow a regular file, and statvfs) | copy
//             (copy_file_range) | newterm | start_color (the terminal's
//             start-up, before and after its modes change); write and fsync
//             only on regular files other than standard input, output and
//             error
//     action: an error number (the call fails with it), "kill" (SIGKILL
//             before the call), "killafter" (SIGKILL after it succeeded),
//             "half<n>" (the first such write writes half its bytes, the
//             next fails with error n, later ones pass), "full" (for disk:
//             no room left) or "delay<ms>" (the call waits that long first)
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <csignal>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

enum class Action { kNone, kFail, kKill, kKillAfter, kHalf, kFull, kDelay };

struct Fault {
  char call[16] = {};
  Action action = Action::kNone;
  int number = 0;  // the error, or the delay in ms
};

constexpr int kMaxFaults = 4;

struct Faults {
  Fault list[kMaxFaults];
  int count = 0;
};

Action ActionOf(const char* text, int& number) {
  const auto starts = [&](const char* word) { return std::strncmp(text, word, std::strlen(word)) == 0; };
  if (std::strcmp(text, "kill") == 0) return Action::kKill;
  if (std::strcmp(text, "killafter") == 0) return Action::kKillAfter;
  if (std::strcmp(text, "full") == 0) return Action::kFull;
  if (starts("half")) {
    number = std::atoi(text + 4);
    return Action::kHalf;
  }
  if (starts("delay")) {
    number = std::atoi(text + 5);
    return Action::kDelay;
  }
  number = std::atoi(text);
  return Action::kFail;
}

Faults Parse() {
  Faults faults;
  const char* setting = std::getenv("DVCFG_FAULT");
  while (setting != nullptr && *setting != '\0' && faults.count < kMaxFaults) {
    const char* end = std::strchr(setting, ',');
    char one[64] = {};
    const std::size_t length = end ? static_cast<std::size_t>(end - setting) : std::strlen(setting);
    if (length < sizeof one) std::memcpy(one, setting, length);
    setting = end ? end + 1 : nullptr;
    char* colon = std::strchr(one, ':');
    if (colon == nullptr || static_cast<std::size_t>(colon - one) >= sizeof(Fault::call)) continue;
    Fault& f = faults.list[faults.count++];
    std::memcpy(f.call, one, static_cast<std::size_t>(colon - one));
    f.action = ActionOf(colon + 1, f.number);
  }
  return faults;
}

const Faults& TheFaults() {
  static const Faults faults = Parse();
  return faults;
}

// The fault aimed at call, or null.
const Fault* Aimed(const char* call) {
  for (int i = 0; i < TheFaults().count; ++i)
    if (std::strcmp(TheFaults().list[i].call, call) == 0) return &TheFaults().list[i];
  return nullptr;
}

bool OnRegularFile(int fd) {
  struct stat st;
  return fd > 2 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

template <typename F>
F Next(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

void Sleep(int ms) {
  timespec ts{ms / 1000, (ms % 1000) * 1000000L};
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

// Before the call: true when it is to fail (errno set); kills for "kill",
// waits for "delay".
bool Before(const Fault* f) {
  if (f == nullptr) return false;
  if (f->action == Action::kKill) raise(SIGKILL);
  if (f->action == Action::kDelay) Sleep(f->number);
  if (f->action == Action::kFail) {
    errno = f->number;
    return true;
  }
  return false;
}

void After(const Fault* f, long result) {
  if (f != nullptr && result >= 0 && f->action == Action::kKillAfter) raise(SIGKILL);
}

// Whether writing size bytes at fd's position would make the file longer.
bool Grows(int fd, size_t size) {
  struct stat st;
  const off_t at = lseek(fd, 0, SEEK_CUR);
  return fstat(fd, &st) == 0 && at >= 0 && at + static_cast<off_t>(size) > st.st_size;
}

void NoRoom(struct statvfs* vfs) {
  vfs->f_bfree = 0;
  vfs->f_bavail = 0;
}

int halfState = 0;  // 0 before the half write, 1 after it, 2 once the failure came

}  // namespace

extern "C" {

ssize_t write(int fd, const void* data, size_t size) {
  static const auto next = Next<ssize_t (*)(int, const void*, size_t)>("write");
  const Fault* f = Aimed("write");
  if (f != nullptr && OnRegularFile(fd)) {
    if (f->action == Action::kHalf) {
      if (halfState == 0 && size > 1) {
        halfState = 1;
        return next(fd, data, size / 2);
      }
      if (halfState == 1) {
        halfState = 2;
        errno = f->number;
        return -1;
      }
    } else if (Before(f)) {
      return -1;
    }
  }
  const Fault* disk = Aimed("disk");
  if (disk != nullptr && OnRegularFile(fd) && Grows(fd, size)) {
    errno = ENOSPC;
    return -1;
  }
  const ssize_t n = next(fd, data, size);
  if (f != nullptr && OnRegularFile(fd)) After(f, n);
  return n;
}

int fsync(int fd) {
  static const auto next = Next<int (*)(int)>("fsync");
  const Fault* f = OnRegularFile(fd) ? Aimed("fsync") : nullptr;
  if (Before(f)) return -1;
  const int r = next(fd);
  After(f, r);
  return r;
}

int renameat(int olddir, const char* oldpath, int newdir, const char* newpath) {
  static const auto next = Next<int (*)(int, const char*, int, const char*)>("renameat");
  const Fault* f = Aimed("renameat");
  if (Before(f)) return -1;
  const int r = next(olddir, oldpath, newdir, newpath);
  After(f, r);
  return r;
}

int link(const char* oldpath, const char* newpath) {
  static const auto next = Next<int (*)(const char*, const char*)>("link");
  const Fault* f = Aimed("link");
  if (Before(f)) return -1;
  const int r = next(oldpath, newpath);
  After(f, r);
  return r;
}

int linkat(int olddir, const char* oldpath, int newdir, const char* newpath, int flags) {
  static const auto next = Next<int (*)(int, const char*, int, const char*, int)>("linkat");
  const Fault* f = Aimed("link");
  if (Before(f)) return -1;
  const int r = next(olddir, oldpath, newdir, newpath, flags);
  After(f, r);
  return r;
}

#define DVCFG_SHIM_OPEN(name, ...)                                                            \
  int name(__VA_ARGS__, int flags, ...) {                                                     \
    static const auto next = Next<int (*)(__VA_ARGS__, int, ...)>(#name);                     \
    mode_t mode = 0;                                                                          \
    if ((flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE) {                             \
      va_list args;                                                                           \
      va_start(args, flags);                                                                  \
      mode = static_cast<mode_t>(va_arg(args, int));                                          \
      va_end(args);                                                                           \
    }                                                                                         \
    if ((flags & O_TMPFILE) == O_TMPFILE && Before(Aimed("tmpfile"))) return -1;              \
    return next(DVCFG_SHIM_ARGS, flags, mode);                                                \
  }

#define DVCFG_SHIM_ARGS path
DVCFG_SHIM_OPEN(open, const char* path)
DVCFG_SHIM_OPEN(open64, const char* path)
#undef DVCFG_SHIM_ARGS
#define DVCFG_SHIM_ARGS dir, path
DVCFG_SHIM_OPEN(openat, int dir, const char* path)
DVCFG_SHIM_OPEN(openat64, int dir, const char* path)
#undef DVCFG_SHIM_ARGS

int fstatvfs(int fd, struct statvfs* vfs) {
  static const auto next = Next<int (*)(int, struct statvfs*)>("fstatvfs");
  const int r = next(fd, vfs);
  if (r == 0 && Aimed("disk") != nullptr) NoRoom(vfs);
  return r;
}

int statvfs(const char* path, struct statvfs* vfs) {
  static const auto next = Next<int (*)(const char*, struct statvfs*)>("statvfs");
  const int r = next(path, vfs);
  if (r == 0 && Aimed("disk") != nullptr) NoRoom(vfs);
  return r;
}

ssize_t copy_file_range(int in, off_t* inAt, int out, off_t* outAt, size_t length, unsigned flags) {
  static const auto next = Next<ssize_t (*)(int, off_t*, int, off_t*, size_t, unsigned)>("copy_file_range");
  if (Before(Aimed("copy"))) return -1;
  return next(in, inAt, out, outAt, length, flags);
}

// The terminal's start-up, from the curses library.
void* newterm(const char* type, FILE* out, FILE* in) {
  static const auto next = Next<void* (*)(const char*, FILE*, FILE*)>("newterm");
  Before(Aimed("newterm"));
  return next(type, out, in);
}

int start_color() {
  static const auto next = Next<int (*)()>("start_color");
  Before(Aimed("start_color"));
  return next();
}

}  // extern "C"
