#pragma once
// The one seam between the PC interfaces and the machine the editor runs on:
// the terminal (ncursesw) in the program, a headless script in the tests.
#include <array>
#include <optional>
#include <string>
#include <string_view>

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

// The notice's three lines, for a screen ("terminal", "console") of
// columns x rows where the page needs needColumns x needRows; asks: the
// notice asks "Save Config ? [Y/N]".
std::array<std::string, 3> SizeNoticeLines(std::string_view screen, int needColumns, int needRows, int columns,
                                           int rows, bool asks);
// A key typed at the notice, as every backend takes it: Esc asks, or leaves
// where there is nothing to save; at the question Y and N leave (through the
// notice exit, not returning) and Esc goes back. True when the notice
// changed and is to be shown again.
bool AnswerSizeNotice(const KeyEvent& key, bool& asks);

// The backend in use; there is always one (one without a keyboard until
// another is installed).
Backend& CurrentBackend();
void InstallBackend(Backend* backend);

}  // namespace platform
