#pragma once
// The BIOS keyboard as the program sees it: one code per read, an extended
// key as 0 followed by its scan code.
#include <cstdint>

namespace platform {

// Scan codes of the extended keys.
namespace scan {
inline constexpr std::uint8_t kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77, kEnd = 79,
                              kDown = 80, kPgDn = 81, kIns = 82, kDel = 83, kF1 = 59, kF10 = 68,
                              kF11 = 133, kF12 = 134;
}

// Blocks until a key code is there; presents the page before it waits.
std::uint8_t ReadKey();
// Whether a key is waiting; does not take it.
bool KeyPressed();
// Discards every key typed so far, the pending second code of an extended
// key included.
void FlushKeyboard();
void ResetKeyboard();

}  // namespace platform
