#pragma once
// The one seam between the PC interfaces and the machine the editor runs on:
// the terminal (ncursesw) in the program, a headless script in the tests.
#include <optional>

#include "platform/keys/keys.h"

namespace platform {

class Backend {
 public:
  virtual ~Backend() = default;
  // Shows the text page, the hardware cursor shape and the console cursor.
  // Called every time the program waits for a key and once before it ends.
  virtual void Present() = 0;
  // The next key; with wait, blocks until there is one; without, returns
  // nothing when no key is waiting.
  virtual std::optional<KeyEvent> NextKey(bool wait) = 0;
  // Discards everything typed so far that the backend still holds.
  virtual void DiscardInput() = 0;
};

// The backend in use; there is always one (one without a keyboard until
// another is installed).
Backend& CurrentBackend();
void InstallBackend(Backend* backend);

}  // namespace platform
