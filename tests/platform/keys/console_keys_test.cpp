// Console key events, as ReadConsoleInputW gives them for each key of a PC
// keyboard, against the PC's codes: the same codes the terminal's key table
// gives on Linux.
#include <gtest/gtest.h>

#include <optional>

#include "platform/headless/headless_backend.h"
#include "platform/keys/console_keys.h"

using platform::ConsoleKeyEvent;
using platform::KeyEvent;
using platform::PcKeyOfConsoleEvent;
namespace keys = platform::keys;
namespace console = platform::console;

namespace {

// AltGr is given as Windows reports it, right Alt together with left Ctrl, so a row with kAltGr
// has both an Alt and a Ctrl bit set and must still give the plain character. kNumLock and
// kEnhanced are state bits that share the field with the modifiers; rows carry them to show that
// they leave the key as it is.
constexpr std::uint32_t kShift = console::kShift, kCtrl = console::kLeftCtrl, kRCtrl = console::kRightCtrl,
                        kAlt = console::kLeftAlt, kAltGr = console::kRightAlt | console::kLeftCtrl,
                        kNumLock = 0x20, kEnhanced = 0x100;

// One event and the key it must give; the rows fill the fields by position, so their order here
// matters.
struct Row {
  const char* what;
  // In the rows: whether the key went down, the virtual key code, the UTF-16 unit the layout gives
  // (0 for none), and the state bits.
  ConsoleKeyEvent event;
  // Empty where the event must give no key at all, which is different from keys::Ext(3), the key
  // for a typed NUL.
  std::optional<KeyEvent> key;
};

// The rows fix which part of an event decides. With AltGr the character wins: 'Q' with '@' gives
// '@'. With left Alt alone the virtual key wins: 'Q' with 'q' gives Ext(16). A release gives
// nothing, except Alt's own release when it carries a character. Char and Ext codes are separate
// sets, so Ctrl-C as Char(3) and Ctrl-2 as Ext(3) must not be mixed up.
TEST(ConsoleKeys, EachKeyEventGivesThePcCode) {
  // The extended codes run in blocks, so a few rows pin each one. F10 is 68, nine after F1 at 59;
  // Shift starts at 84, Ctrl ends at 103 and Alt starts at 104. F11 and F12 lie outside these
  // blocks, at 133 and 134, with their Shift, Ctrl and Alt pairs following up to 140. Alt with the
  // digit row counts in keyboard order, so 1 is 120 and 0, coming after 9, is 129.
  const Row rows[] = {
      // Characters, in code page 437.
      {"a", {true, 'A', u'a', 0}, keys::Char('a')},
      {"Shift-A", {true, 'A', u'A', kShift}, keys::Char('A')},
      {"é is 130", {true, 0xDE, u'é', 0}, keys::Char(130)},
      {"½ is 171", {true, 0xDC, u'½', kNumLock}, keys::Char(171)},
      {"a character code page 437 lacks", {true, 0xDE, u'€', kAltGr}, std::nullopt},
      {"AltGr with a character is the character", {true, 'Q', u'@', kAltGr}, keys::Char('@')},
      {"digit on the numeric pad", {true, 0x61, u'1', kNumLock}, keys::Char('1')},
      // Control keys: at once, whole.
      {"Esc", {true, console::kVkEscape, 27, 0}, keys::Esc},
      {"Enter", {true, console::kVkReturn, 13, 0}, keys::Enter},
      {"Backspace", {true, console::kVkBack, 8, 0}, keys::Backspace},
      {"Ctrl-Backspace", {true, console::kVkBack, 127, kCtrl}, keys::Char(127)},
      {"Tab", {true, console::kVkTab, 9, 0}, keys::Tab},
      {"Shift-Tab", {true, console::kVkTab, 9, kShift}, keys::ShiftTab},
      {"Ctrl-C is a key", {true, 'C', 3, kCtrl}, keys::Char(3)},
      {"Ctrl-Break is Ctrl-C", {true, console::kVkCancel, 3, kCtrl}, keys::Char(3)},
      {"Ctrl-Z", {true, 'Z', 26, kRCtrl}, keys::Char(26)},
      {"Ctrl-2 is the PC's 0, 3", {true, '2', 0, kCtrl}, keys::Ext(3)},
      // Cursor and editing keys, Shift being the plain key.
      {"Up", {true, console::kVkUp, 0, kEnhanced}, keys::Up},
      {"Shift-Down", {true, console::kVkDown, 0, kShift | kEnhanced}, keys::Down},
      {"Home on the pad without NumLock", {true, console::kVkHome, 0, 0}, keys::Home},
      {"PgUp", {true, console::kVkPrior, 0, kEnhanced}, keys::PgUp},
      {"PgDn", {true, console::kVkNext, 0, kEnhanced}, keys::PgDn},
      {"Ins", {true, console::kVkInsert, 0, kEnhanced}, keys::Ins},
      {"Del", {true, console::kVkDelete, 0, kEnhanced}, keys::Del},
      {"Ctrl-Left", {true, console::kVkLeft, 0, kCtrl | kEnhanced}, keys::CtrlLeft},
      {"Ctrl-Right", {true, console::kVkRight, 0, kRCtrl | kEnhanced}, keys::CtrlRight},
      {"Ctrl-End", {true, console::kVkEnd, 0, kCtrl}, keys::Ext(117)},
      {"Ctrl-PgDn", {true, console::kVkNext, 0, kCtrl}, keys::Ext(118)},
      {"Ctrl-Home", {true, console::kVkHome, 0, kCtrl}, keys::Ext(119)},
      {"Ctrl-PgUp", {true, console::kVkPrior, 0, kCtrl}, keys::Ext(132)},
      {"Alt-Up, the enhanced keyboard's", {true, console::kVkUp, 0, kAlt}, keys::Ext(152)},
      // Function keys with every modifier.
      {"F1", {true, console::kVkF1, 0, 0}, keys::F1},
      {"F10", {true, console::kVkF1 + 9, 0, 0}, keys::Ext(68)},
      {"Shift-F1", {true, console::kVkF1, 0, kShift}, keys::Ext(84)},
      {"Ctrl-F10", {true, console::kVkF1 + 9, 0, kCtrl}, keys::Ext(103)},
      {"Alt-F1", {true, console::kVkF1, 0, kAlt}, keys::Ext(104)},
      {"F11", {true, console::kVkF1 + 10, 0, 0}, keys::Ext(133)},
      {"F12", {true, console::kVkF12, 0, 0}, keys::Ext(134)},
      {"Shift-F12", {true, console::kVkF12, 0, kShift}, keys::Ext(136)},
      {"Ctrl-F11", {true, console::kVkF1 + 10, 0, kCtrl}, keys::Ext(137)},
      {"Alt-F12", {true, console::kVkF12, 0, kAlt}, keys::Ext(140)},
      // Alt with letters and digits: their Alt scan codes, from the key
      // whatever character the layout puts on it.
      {"Alt-Q", {true, 'Q', u'q', kAlt}, keys::Ext(16)},
      {"Alt-A", {true, 'A', u'a', kAlt}, keys::Ext(30)},
      {"Alt-M with Shift", {true, 'M', u'M', kAlt | kShift}, keys::Ext(50)},
      {"Alt-1", {true, '1', u'1', kAlt}, keys::Ext(120)},
      {"Alt-0", {true, '0', u'0', kAlt}, keys::Ext(129)},
      {"Alt-minus", {true, console::kVkOemMinus, u'-', kAlt}, keys::Ext(130)},
      {"Alt-equals", {true, console::kVkOemPlus, u'=', kAlt}, keys::Ext(131)},
      {"Alt with a key the PC gives no code", {true, 0xBA, u';', kAlt}, std::nullopt},
      // No key.
      {"a release", {false, 'A', u'a', 0}, std::nullopt},
      {"Shift alone", {true, console::kVkShift, 0, kShift}, std::nullopt},
      {"Ctrl alone", {true, console::kVkControl, 0, kCtrl}, std::nullopt},
      {"Alt alone", {true, console::kVkMenu, 0, kAlt}, std::nullopt},
      {"a key without a character (the Windows key)", {true, 0x5B, 0, 0}, std::nullopt},
      {"half of a surrogate pair", {true, 0, 0xD83D, 0}, std::nullopt},
      // Alt + digits on the numeric pad: the character comes with Alt's
      // release.
      {"Alt+130 released", {false, console::kVkMenu, u'é', 0}, keys::Char(130)},
  };
  // EXPECT lets the remaining rows run after a mismatch, and the row's text tells which one
  // failed. An empty optional equals only another empty one, so a key that appears where none is
  // due fails as well.
  for (const Row& row : rows) EXPECT_EQ(PcKeyOfConsoleEvent(row.event), row.key) << row.what;
}

}  // namespace
