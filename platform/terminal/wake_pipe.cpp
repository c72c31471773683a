/*
 * Passes wake-ups as single bytes through one non-blocking pipe, which TakeWakes empties into two
 * flags.
 */
#include "platform/terminal/wake_pipe.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace platform {
namespace {

int wakePipe[2] = {-1, -1};

}  // namespace

int OpenWakePipe() {
  // A pipe already open is kept; after a failure, Wake and TakeWakes do nothing.
  if (wakePipe[0] < 0 && pipe2(wakePipe, O_NONBLOCK | O_CLOEXEC) != 0) wakePipe[0] = wakePipe[1] = -1;
  return wakePipe[0];
}

int WakeFd() { return wakePipe[0]; }

void Wake(WakeReason why) {
  if (wakePipe[1] < 0) return;
  const int saved = errno;
  const char byte = static_cast<char>(why);
  ssize_t ignored = write(wakePipe[1], &byte, 1);  // a full pipe already says it
  (void)ignored;
  errno = saved;
}

Wakes TakeWakes() {
  char buf[64];
  Wakes wakes;
  ssize_t n;
  // An empty pipe makes read return -1 rather than block, which ends the loop; ten resizes set one
  // flag.
  while (wakePipe[0] >= 0 && (n = read(wakePipe[0], buf, sizeof buf)) > 0) {
    for (ssize_t i = 0; i < n; ++i) {
      if (buf[i] == static_cast<char>(WakeReason::kResized)) wakes.resized = true;
      if (buf[i] == static_cast<char>(WakeReason::kContinued)) wakes.continued = true;
    }
  }
  return wakes;
}

}  // namespace platform
