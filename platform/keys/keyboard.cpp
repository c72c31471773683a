#include "platform/keys/keyboard.h"

#include <optional>

#include "platform/backend.h"

namespace platform {
namespace {

// The second code of an extended key whose 0 was already handed out.
std::optional<std::uint8_t> pendingScan;
// A key that KeyPressed found waiting and keeps for the next ReadKey.
std::optional<KeyEvent> peeked;

std::uint8_t Deliver(const KeyEvent& key) {
  if (!key.extended) return key.code;
  pendingScan = key.code;
  return 0;
}

}  // namespace

std::uint8_t ReadKey() {
  if (pendingScan) {
    const std::uint8_t code = *pendingScan;
    pendingScan.reset();
    return code;
  }
  if (peeked) {
    const KeyEvent key = *peeked;
    peeked.reset();
    return Deliver(key);
  }
  Backend& backend = CurrentBackend();
  backend.Present();
  // A backend that blocks returns a key; keep asking if it ever says nothing.
  for (;;) {
    if (std::optional<KeyEvent> key = backend.NextKey(true)) return Deliver(*key);
  }
}

bool KeyPressed() {
  if (pendingScan || peeked) return true;
  Backend& backend = CurrentBackend();
  peeked = backend.NextKey(false);
  return peeked.has_value();
}

void FlushKeyboard() {
  pendingScan.reset();
  peeked.reset();
  CurrentBackend().DiscardInput();
}

void ResetKeyboard() {
  pendingScan.reset();
  peeked.reset();
}

}  // namespace platform
