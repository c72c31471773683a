#pragma once
// The pipe through which a window-size change or a continue after a stop
// wakes the wait for a key: a flag alone would be lost when the signal came
// after the last look at it and before the wait began.
namespace platform {

// Opens the wake pipe (once); its read end, or -1 when it cannot be had.
int OpenWakePipe();
// The wake pipe's read end, or -1.
int WakeFd();

// Why the wait was woken.
enum class WakeReason : char { kResized = 'r', kContinued = 'c' };
// Wakes the wait (async-signal-safe: one write to a non-blocking pipe,
// errno kept; a full pipe already holds a wake-up).
void Wake(WakeReason why);

struct Wakes {
  bool resized = false;
  bool continued = false;
};
// Takes the pending wake-ups.
Wakes TakeWakes();

}  // namespace platform
