/*
 * Reads a terminal's modes and a process's state for the end-to-end tests, mostly through /proc.
 * FreshModes supplies the reference that SameModes can hold against modes read through
 * OpenProgramSide's descriptor; WaitStopped polls, while BlockedInWrite looks once.
 */
#include "terminal_modes.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "e2e_support.h"

namespace e2e {

struct termios FreshModes() {
  int master = -1, slave = -1;
  struct termios modes {};
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) == 0) {
    tcgetattr(slave, &modes);
    close(master);
    close(slave);
  }
  return modes;
}

::testing::AssertionResult SameModes(const struct termios& got, const struct termios& want) {
  // Line speeds are not compared. The message shows got/want pairs in hex; when all four pairs
  // agree, the difference lies in c_cc.
  if (got.c_iflag != want.c_iflag || got.c_oflag != want.c_oflag || got.c_cflag != want.c_cflag ||
      got.c_lflag != want.c_lflag || std::memcmp(got.c_cc, want.c_cc, sizeof got.c_cc) != 0)
    return ::testing::AssertionFailure() << std::hex << "iflag " << got.c_iflag << "/" << want.c_iflag << " oflag "
                                         << got.c_oflag << "/" << want.c_oflag << " lflag " << got.c_lflag << "/"
                                         << want.c_lflag << " cflag " << got.c_cflag << "/" << want.c_cflag;
  return ::testing::AssertionSuccess();
}

int OpenProgramSide(pid_t pid) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/%d/fd/0", static_cast<int>(pid));
  // The link resolves only while the process still holds its descriptor 0, so open it before the
  // program ends. O_NOCTTY keeps the terminal from becoming the test's controlling one.
  return open(link, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
}

bool WaitStopped(pid_t pid) {
  const std::string stat = "/proc/" + std::to_string(pid) + "/stat";
  const auto until = std::chrono::steady_clock::now() + 5s;
  while (std::chrono::steady_clock::now() < until) {
    const auto text = ReadFile(stat);
    // "pid (comm) S ...": the state follows the command's closing parenthesis.
    const size_t close = text ? text->rfind(')') : std::string::npos;
    if (close != std::string::npos && close + 2 < text->size() && (*text)[close + 2] == 'T') return true;
    std::this_thread::sleep_for(1ms);
  }
  return false;
}

bool BlockedInWrite(pid_t pid) {
  // "<number> <arguments...>" while in a system call, "running" otherwise.
  const auto text = ReadFile("/proc/" + std::to_string(pid) + "/syscall");
  // The space ends the number: where write is call 1, "1 " does not match "17 ...".
  return text && text->rfind(std::to_string(SYS_write) + " ", 0) == 0;
}

}  // namespace e2e
