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

// How the user leaves from the notice that stands in for the page while the
// terminal is too small for it, set by whoever knows what there is to save:
// Esc there ends the program through leave, after "Save Config ? [Y/N]"
// where asksToSave (Y: leave(true), N: leave(false), Esc: back to the
// notice). leave never returns; without one, Esc ends the program at once.
struct NoticeExit {
  bool asksToSave = false;
  void (*leave)(bool save) = nullptr;
};
void SetNoticeExit(const NoticeExit& exit);
const NoticeExit& CurrentNoticeExit();

// The backend in use; there is always one (one without a keyboard until
// another is installed).
Backend& CurrentBackend();
void InstallBackend(Backend* backend);

}  // namespace platform
