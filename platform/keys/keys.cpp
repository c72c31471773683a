#include "platform/keys/keys.h"

#include <array>
#include <cstring>
#include <ostream>
#include <string>

namespace platform {
namespace {

// One row per key: plain, Shift, Ctrl, Alt.
constexpr std::array<ModifiedCodes, static_cast<std::size_t>(PcKey::kCount)> kCodes = {{
    {"Up", 72, 72, 141, 152},
    {"Down", 80, 80, 145, 160},
    {"Left", 75, 75, 115, 155},
    {"Right", 77, 77, 116, 157},
    {"Home", 71, 71, 119, 151},
    {"End", 79, 79, 117, 159},
    {"PgUp", 73, 73, 132, 153},
    {"PgDn", 81, 81, 118, 161},
    {"Ins", 82, 82, 146, 162},
    {"Del", 83, 83, 147, 163},
    {"F1", 59, 84, 94, 104},
    {"F2", 60, 85, 95, 105},
    {"F3", 61, 86, 96, 106},
    {"F4", 62, 87, 97, 107},
    {"F5", 63, 88, 98, 108},
    {"F6", 64, 89, 99, 109},
    {"F7", 65, 90, 100, 110},
    {"F8", 66, 91, 101, 111},
    {"F9", 67, 92, 102, 112},
    {"F10", 68, 93, 103, 113},
    {"F11", 133, 135, 137, 139},
    {"F12", 134, 136, 138, 140},
}};

// The keys of the PC keyboard's rows in the order of their Alt scan codes.
constexpr const char kAltRows[] = "QWERTYUIOP";   // 16..25
constexpr const char kAltHome[] = "ASDFGHJKL";    // 30..38
constexpr const char kAltBottom[] = "ZXCVBNM";    // 44..50
constexpr const char kAltDigits[] = "1234567890-=";  // 120..131

// Names of every scan code that has one, built once from the tables above.
struct Names {
  std::array<std::string, 256> of;
  Names() {
    of[scan::kNul] = "Ctrl-2";
    of[scan::kShiftTab] = "Shift-Tab";
    for (const ModifiedCodes& row : kCodes) {
      const std::string name = row.name;
      // The plain name first: Shift of a cursor key is the plain key.
      if (of[row.plain].empty()) of[row.plain] = name;
      if (of[row.shift].empty()) of[row.shift] = "Shift-" + name;
      of[row.ctrl] = "Ctrl-" + name;
      of[row.alt] = "Alt-" + name;
    }
    for (unsigned char c = 0; c < 128; ++c)
      if (const std::uint8_t code = AltScanOf(c); code != 0 && of[code].empty())
        of[code] = std::string("Alt-") + static_cast<char>(c);
    of[scan::kAltMinus] = "Alt-minus";
    of[scan::kAltEquals] = "Alt-equals";
  }
};

std::uint8_t IndexIn(const char* row, unsigned char c, std::uint8_t first) {
  const char* at = c != 0 ? std::strchr(row, c) : nullptr;
  return at == nullptr ? 0 : static_cast<std::uint8_t>(first + (at - row));
}

}  // namespace

const ModifiedCodes& CodesOf(PcKey key) { return kCodes[static_cast<std::size_t>(key)]; }

std::uint8_t ScanCodeOf(PcKey key, unsigned modifiers) {
  const ModifiedCodes& row = CodesOf(key);
  if (modifiers & (mod::kAlt | mod::kMeta)) return row.alt;
  if (modifiers & mod::kCtrl) return row.ctrl;
  if (modifiers & mod::kShift) return row.shift;
  return row.plain;
}

std::uint8_t AltScanOf(unsigned char c) {
  if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
  if (std::uint8_t code = IndexIn(kAltRows, c, 16)) return code;
  if (std::uint8_t code = IndexIn(kAltHome, c, 30)) return code;
  if (std::uint8_t code = IndexIn(kAltBottom, c, 44)) return code;
  return IndexIn(kAltDigits, c, 120);
}

const char* ScanName(std::uint8_t scan) {
  static const Names names;
  const std::string& name = names.of[scan];
  return name.empty() ? nullptr : name.c_str();
}

std::ostream& operator<<(std::ostream& os, const KeyEvent& key) {
  if (key.extended) {
    os << "ext " << int(key.code);
    if (const char* name = ScanName(key.code)) os << ' ' << name;
    return os;
  }
  switch (key.code) {
    case code::kBackspace: return os << "8 Backspace";
    case code::kTab: return os << "9 Tab";
    case code::kEnter: return os << "13 Enter";
    case code::kEsc: return os << "27 Esc";
    case code::kSpace: return os << "32 Space";
    default: break;
  }
  if (key.code > 32 && key.code < 127) return os << '\'' << static_cast<char>(key.code) << '\'';
  os << int(key.code);
  if (key.code >= 1 && key.code <= 26) os << " Ctrl-" << static_cast<char>('A' + key.code - 1);
  return os;
}

}  // namespace platform
