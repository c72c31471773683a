#include "platform/keys/console_keys.h"

#include "platform/page/cp437.h"

namespace platform {

namespace {

std::optional<PcKey> ExtendedKeyOf(std::uint16_t vk) {
  using namespace console;
  switch (vk) {
    case kVkUp: return PcKey::kUp;
    case kVkDown: return PcKey::kDown;
    case kVkLeft: return PcKey::kLeft;
    case kVkRight: return PcKey::kRight;
    case kVkHome: return PcKey::kHome;
    case kVkEnd: return PcKey::kEnd;
    case kVkPrior: return PcKey::kPgUp;
    case kVkNext: return PcKey::kPgDn;
    case kVkInsert: return PcKey::kIns;
    case kVkDelete: return PcKey::kDel;
    default: break;
  }
  if (vk >= kVkF1 && vk <= kVkF12) return static_cast<PcKey>(static_cast<int>(PcKey::kF1) + (vk - kVkF1));
  return std::nullopt;
}

// The character a virtual key stands for where Alt gives it a scan code:
// the letters and digits (whose virtual keys are their ASCII codes), '-'
// and '='.
unsigned char AltCharacterOf(std::uint16_t vk) {
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return static_cast<unsigned char>(vk);
  if (vk == console::kVkOemMinus) return '-';
  if (vk == console::kVkOemPlus) return '=';
  return 0;
}

}  // namespace

std::optional<KeyEvent> PcKeyOfConsoleEvent(const ConsoleKeyEvent& event) {
  using namespace console;
  const std::uint32_t state = event.controlState;
  const bool ctrl = (state & (kLeftCtrl | kRightCtrl)) != 0;
  const bool alt = (state & (kLeftAlt | kRightAlt)) != 0;
  const bool shift = (state & kShift) != 0;
  // AltGr arrives as left Ctrl with right Alt; what it types is a character.
  const bool altGr = (state & kRightAlt) != 0 && (state & kLeftCtrl) != 0 && event.character != 0;

  if (!event.down) {
    // A character typed as Alt + digits on the numeric pad comes with the
    // release of Alt.
    if (event.virtualKey == kVkMenu && event.character != 0) {
      const int code = UnicodeToCp437(event.character);
      if (code > 0) return KeyEvent{static_cast<std::uint8_t>(code), false};
    }
    return std::nullopt;
  }

  if (const std::optional<PcKey> key = ExtendedKeyOf(event.virtualKey)) {
    unsigned modifiers = 0;
    if (shift) modifiers |= mod::kShift;
    if (ctrl) modifiers |= mod::kCtrl;
    if (alt) modifiers |= mod::kAlt;
    const std::uint8_t scanCode = ScanCodeOf(*key, modifiers);
    if (scanCode == 0) return std::nullopt;
    return KeyEvent{scanCode, true};
  }
  switch (event.virtualKey) {
    case kVkShift:
    case kVkControl:
    case kVkMenu: return std::nullopt;
    case kVkCancel: return KeyEvent{3, false};  // Ctrl-Break
    case kVkTab:
      if (shift && !ctrl && !alt) return KeyEvent{scan::kShiftTab, true};
      return KeyEvent{code::kTab, false};
    case kVkEscape: return KeyEvent{code::kEsc, false};
    case kVkReturn: return KeyEvent{code::kEnter, false};
    case kVkBack:
      // Ctrl-Backspace is 127 on the PC.
      return KeyEvent{static_cast<std::uint8_t>(ctrl && !alt ? 127 : code::kBackspace), false};
    default: break;
  }
  if (alt && !altGr) {
    if (const std::uint8_t code = AltScanOf(AltCharacterOf(event.virtualKey))) return KeyEvent{code, true};
    return std::nullopt;
  }
  if (ctrl && !altGr && event.virtualKey == '2') return KeyEvent{scan::kNul, true};  // Ctrl-@
  if (event.character == 0) return std::nullopt;
  // Ctrl with a letter comes as its control code already.
  const int code = UnicodeToCp437(event.character);
  if (code <= 0) return std::nullopt;
  return KeyEvent{static_cast<std::uint8_t>(code), false};
}

}  // namespace platform
