/*
 * Maps keys and their modifiers to PC scan codes, and scan codes back to readable names. One
 * table, indexed by PcKey, holds the editing and function keys; four strings hold the keys that
 * have a code with Alt, where a character's position yields its code. ScanName builds its list of
 * names from these same tables.
 */
#include "platform/keys/keys.h"

#include <array>
#include <cstring>
#include <ostream>
#include <string>

#include "platform/page/cp437.h"

namespace platform {
namespace {

// F1 to F10 are numbered in a row under each modifier.
constexpr ModifiedCodes FunctionKey(const char* name, int n) {
  // n counts from 1, so Shift with F3 is 84 + 3 - 1 = 86.
  const auto nth = [n](std::uint8_t first) { return static_cast<std::uint8_t>(first + n - 1); };
  return {name, nth(scan::kF1), nth(scan::kShiftF1), nth(scan::kCtrlF1), nth(scan::kAltF1)};
}

// One row per key: plain, Shift, Ctrl, Alt. The codes without a name are
// the enhanced keyboard's, which no screen compares.
using namespace scan;
// CodesOf indexes this by the PcKey value, so the rows must stand in the order of the enum.
constexpr std::array<ModifiedCodes, static_cast<std::size_t>(PcKey::kCount)> kCodes = {{
    {"Up", kUp, kUp, 141, 152},
    {"Down", kDown, kDown, 145, 160},
    {"Left", kLeft, kLeft, kCtrlLeft, 155},
    {"Right", kRight, kRight, kCtrlRight, 157},
    {"Home", kHome, kHome, kCtrlHome, 151},
    {"End", kEnd, kEnd, kCtrlEnd, 159},
    {"PgUp", kPgUp, kPgUp, kCtrlPgUp, 153},
    {"PgDn", kPgDn, kPgDn, kCtrlPgDn, 161},
    {"Ins", kIns, kIns, 146, 162},
    {"Del", kDel, kDel, 147, 163},
    FunctionKey("F1", 1),
    FunctionKey("F2", 2),
    FunctionKey("F3", 3),
    FunctionKey("F4", 4),
    FunctionKey("F5", 5),
    FunctionKey("F6", 6),
    FunctionKey("F7", 7),
    FunctionKey("F8", 8),
    FunctionKey("F9", 9),
    FunctionKey("F10", 10),
    {"F11", kF11, 135, 137, 139},
    {"F12", kF12, 136, 138, 140},
}};
static_assert(kCodes[static_cast<std::size_t>(PcKey::kF10)].plain == kF10);

// The keys of the PC keyboard's rows in the order of their Alt scan codes.
constexpr const char kAltRows[] = "QWERTYUIOP";   // 16..25
constexpr const char kAltHome[] = "ASDFGHJKL";    // 30..38
constexpr const char kAltBottom[] = "ZXCVBNM";    // 44..50
constexpr const char kAltDigits[] = "1234567890-=";  // kAlt1..kAltEquals
// sizeof counts the closing null too, hence the 2: 120 + 13 - 2 = 131.
static_assert(kAlt1 + sizeof kAltDigits - 2 == kAltEquals);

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
    // Capitals come before small letters here, so 'Q' names code 16 and 'q', which gives the same
    // code, leaves that name alone.
    for (unsigned char c = 0; c < 128; ++c)
      if (const std::uint8_t code = AltScanOf(c); code != 0 && of[code].empty())
        of[code] = std::string("Alt-") + static_cast<char>(c);
    // Must follow the loop: these replace the "Alt--" and "Alt-=" it stored.
    of[scan::kAltMinus] = "Alt-minus";
    of[scan::kAltEquals] = "Alt-equals";
  }
};

std::uint8_t IndexIn(const char* row, unsigned char c, std::uint8_t first) {
  // strchr finds the closing null when c is 0, which would give a code past the row's end, so 0 is
  // turned away first.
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
  // The rows hold capitals only. A result of 0 can mean "not in this row" because no row starts at
  // code 0: 'd' becomes 'D', misses the first row and gives 30 + 2 = 32.
  c = UpCase(c);
  if (std::uint8_t code = IndexIn(kAltRows, c, 16)) return code;
  if (std::uint8_t code = IndexIn(kAltHome, c, 30)) return code;
  if (std::uint8_t code = IndexIn(kAltBottom, c, 44)) return code;
  return IndexIn(kAltDigits, c, scan::kAlt1);
}

const char* ScanName(std::uint8_t scan) {
  // Built on the first call and kept until the program ends, so the pointers handed out stay
  // valid.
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
  // Codes 8, 9 and 13 have returned above, so they never show as Ctrl-H, Ctrl-I or Ctrl-M; 3
  // prints as "3 Ctrl-C".
  if (key.code >= 1 && key.code <= 26) os << " Ctrl-" << static_cast<char>('A' + key.code - 1);
  return os;
}

}  // namespace platform
