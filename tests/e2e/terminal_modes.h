#pragma once
// The program's side of its terminal as a shell finds it after the program:
// its modes (what `stty` shows) and the input still pending there; and
// whether the program is stopped or blocked in a write.
#include <gtest/gtest.h>
#include <sys/types.h>
#include <termios.h>

namespace e2e {

// The termios a new pseudo-terminal starts with: what the program found and
// must leave behind.
struct termios FreshModes();
::testing::AssertionResult SameModes(const struct termios& got, const struct termios& want);

// The program's side of its terminal, opened a second time, so that its
// modes and pending input can be read after the program is gone; -1 on
// failure.
int OpenProgramSide(pid_t pid);

// Whether the process has stopped (a stop signal takes effect a moment
// after it is sent); waits up to five seconds.
bool WaitStopped(pid_t pid);

// Whether the process sits in a write() that does not return, now.
bool BlockedInWrite(pid_t pid);

}  // namespace e2e
