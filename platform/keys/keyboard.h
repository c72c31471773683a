#pragma once
// The BIOS keyboard as the program sees it: one code per read, an extended
// key as 0 followed by its scan code.
#include <cstdint>

#include "platform/keys/keys.h"  // the codes that a read hands out

namespace platform {

// Blocks until a key code is there; presents the page before it waits.
std::uint8_t ReadKey();
// Whether a key is waiting; does not take it.
bool KeyPressed();
// Discards every key typed so far, the pending second code of an extended
// key included.
void FlushKeyboard();
void ResetKeyboard();

}  // namespace platform
