#pragma once
// The key vocabulary of the PC keyboard, kept once: the character codes the
// program compares, the scan codes of the extended keys (which a read hands
// out as 0 followed by the code), the codes of each key under Shift, Ctrl
// and Alt, and the Alt codes of the letters and digits. The terminal's key
// decoder, the headless scripts, the screens and the tests all speak it.
#include <cstdint>
#include <iosfwd>

namespace platform {

// One key as the PC keyboard delivers it: a character code, or an extended
// key's scan code (which the keyboard hands out as 0 followed by the code).
struct KeyEvent {
  std::uint8_t code = 0;
  bool extended = false;
  bool operator==(const KeyEvent&) const = default;
};

// "ext 72 Up", "13 Enter", "'a'": for test output and failure messages.
std::ostream& operator<<(std::ostream& os, const KeyEvent& key);

// Character codes that the screens compare.
namespace code {
inline constexpr std::uint8_t kBell = 7, kBackspace = 8, kTab = 9, kEnter = 13, kEsc = 27, kSpace = 32;
}

// Scan codes of the extended keys.
namespace scan {
inline constexpr std::uint8_t kNul = 3,  // Ctrl-2 (Ctrl-@)
    kShiftTab = 15, kF1 = 59, kF10 = 68, kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77,
    kEnd = 79, kDown = 80, kPgDn = 81, kIns = 82, kDel = 83, kShiftF1 = 84, kCtrlF1 = 94, kAltF1 = 104,
    kCtrlLeft = 115, kCtrlRight = 116, kCtrlEnd = 117, kCtrlPgDn = 118, kCtrlHome = 119, kAlt1 = 120,
    kAltMinus = 130, kAltEquals = 131, kCtrlPgUp = 132, kF11 = 133, kF12 = 134;
}

// The keys that terminals send as escape sequences, each with the scan code
// it gives plain, with Shift, with Ctrl and with Alt (0: no key). Shift plus
// a cursor key is the plain key, as the PC gives it; the Ctrl and Alt forms
// of the cursor and editing keys that the original PC keyboard lacks are
// those of the enhanced keyboard's BIOS (Ctrl-Up 141, Alt-Up 152, ...).
enum class PcKey : std::uint8_t {
  kUp, kDown, kLeft, kRight, kHome, kEnd, kPgUp, kPgDn, kIns, kDel,
  kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10, kF11, kF12,
  kCount
};
struct ModifiedCodes {
  const char* name;
  std::uint8_t plain, shift, ctrl, alt;
};
const ModifiedCodes& CodesOf(PcKey key);

// Modifier bits as xterm counts them (its parameter minus 1).
namespace mod {
inline constexpr unsigned kShift = 1, kAlt = 2, kCtrl = 4, kMeta = 8;
}
// The scan code of the key under the modifiers, 0 when it has none. Alt
// (or Meta) wins over Ctrl, Ctrl over Shift.
std::uint8_t ScanCodeOf(PcKey key, unsigned modifiers);

// The Alt scan code of a letter (either case), digit, '-' or '='; 0 for any
// other character, which the PC's keyboard gives no code with Alt.
std::uint8_t AltScanOf(unsigned char c);

// The key's name: "Up", "Shift-F3", "Alt-Q"; nullptr for a scan code
// without one.
const char* ScanName(std::uint8_t scan);

}  // namespace platform
