#pragma once
// A backend without a terminal, for tests: keys come from a script, the page
// is read cell by cell from the text page itself.
#include <deque>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "platform/backend.h"
#include "platform/keys/keys.h"
#include "platform/page/text_page.h"

namespace platform {

// Thrown when the program waits for a key that the script does not have: a
// test then fails with this message instead of hanging.
struct ScriptExhausted : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class HeadlessBackend : public Backend {
 public:
  // Keys typed while the program waits, one per blocking read.
  void Script(const std::vector<KeyEvent>& keys);
  // Keys already typed, waiting in the buffer (FlushKeyboard drops them).
  void TypeAhead(const std::vector<KeyEvent>& keys);
  std::size_t KeysLeft() const { return typeAhead_.size() + script_.size(); }
  int Presents() const { return presents_; }
  // The page as last presented.
  const TextPageBytes& Presented() const { return presented_; }

  void Present() override;
  std::optional<KeyEvent> NextKey(bool wait) override;
  void DiscardInput() override;

 private:
  std::deque<KeyEvent> typeAhead_;
  std::deque<KeyEvent> script_;
  int presents_ = 0;
  TextPageBytes presented_{};
};

// Building blocks for key scripts.
namespace keys {
inline constexpr KeyEvent Ext(std::uint8_t scanCode) { return KeyEvent{scanCode, true}; }
inline constexpr KeyEvent Char(unsigned char c) { return KeyEvent{c, false}; }
inline constexpr KeyEvent Up = Ext(scan::kUp), Down = Ext(scan::kDown), Left = Ext(scan::kLeft),
                          Right = Ext(scan::kRight), Home = Ext(scan::kHome), End = Ext(scan::kEnd),
                          PgUp = Ext(scan::kPgUp), PgDn = Ext(scan::kPgDn), Ins = Ext(scan::kIns),
                          Del = Ext(scan::kDel), F1 = Ext(scan::kF1), ShiftTab = Ext(scan::kShiftTab),
                          CtrlLeft = Ext(scan::kCtrlLeft), CtrlRight = Ext(scan::kCtrlRight),
                          Enter = Char(code::kEnter), Esc = Char(code::kEsc), Space = Char(code::kSpace),
                          Backspace = Char(code::kBackspace), Tab = Char(code::kTab);
// Alt with a letter, digit, '-' or '=': its Alt scan code.
inline KeyEvent Alt(unsigned char c) { return Ext(AltScanOf(c)); }
// One key per byte of the text (code page 437).
std::vector<KeyEvent> Text(std::string_view text);
// Joins key lists and single keys into one script.
std::vector<KeyEvent> Seq(std::initializer_list<std::vector<KeyEvent>> parts);
}  // namespace keys

}  // namespace platform
