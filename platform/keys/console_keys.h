#pragma once
// Key events of the Windows console (ReadConsoleInputW) turned into the keys
// of the PC keyboard. Pure, and without the Windows headers, so that the
// table is the same one that the Linux key decoder uses and can be tested
// on either system.
#include <cstdint>
#include <optional>

#include "platform/keys/keys.h"

namespace platform {

// The fields of a console KEY_EVENT_RECORD that decide the key.
struct ConsoleKeyEvent {
  bool down = true;
  std::uint16_t virtualKey = 0;
  char16_t character = 0;       // uChar.UnicodeChar, 0 for none
  std::uint32_t controlState = 0;  // dwControlKeyState
};

// Bits of dwControlKeyState and the virtual keys the table looks at, with
// the values Windows gives them.
namespace console {
inline constexpr std::uint32_t kRightAlt = 0x01, kLeftAlt = 0x02, kRightCtrl = 0x04, kLeftCtrl = 0x08,
                               kShift = 0x10;
inline constexpr std::uint16_t kVkCancel = 0x03, kVkBack = 0x08, kVkTab = 0x09, kVkReturn = 0x0D, kVkShift = 0x10,
                               kVkControl = 0x11, kVkMenu = 0x12, kVkEscape = 0x1B, kVkPrior = 0x21, kVkNext = 0x22,
                               kVkEnd = 0x23, kVkHome = 0x24, kVkLeft = 0x25, kVkUp = 0x26, kVkRight = 0x27,
                               kVkDown = 0x28, kVkInsert = 0x2D, kVkDelete = 0x2E, kVkF1 = 0x70, kVkF12 = 0x7B,
                               kVkOemPlus = 0xBB, kVkOemMinus = 0xBD;
}  // namespace console

// The PC key of one console key event, or nothing (a release, a modifier
// alone, a character that code page 437 lacks). Extended keys give their
// scan codes with Shift, Ctrl and Alt exactly as the Linux key table does;
// Alt with a letter, digit, '-' or '=' its Alt scan code; characters their
// code page 437 codes (Ctrl with a letter its control code). AltGr (Ctrl and
// right Alt) with a character is that character. Ctrl-Break is Ctrl-C, 3: a
// key like any other.
std::optional<KeyEvent> PcKeyOfConsoleEvent(const ConsoleKeyEvent& event);

}  // namespace platform
