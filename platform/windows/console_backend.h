#pragma once
// The backend of the program on Windows: the text page shown in the console
// (its own screen buffer of 80 x 25, written with WriteConsoleOutputW, the
// changed rows only), keys read as console input events and turned into the
// PC's codes. The user's screen buffer, window, cursor and colours are given
// back at every end.
#include <windows.h>

#include <deque>
#include <optional>
#include <string>

#include "platform/backend.h"
#include "platform/page/text_page.h"

namespace platform {

class ConsoleBackend : public Backend {
 public:
  // Takes over the console; false when standard input or output is no
  // console, with the reason in error.
  bool Start(std::string* error);
  // Gives the console back as it was, dropping input still pending.
  void Stop();

  void Present() override;
  std::optional<KeyEvent> NextKey(bool wait) override;
  void DiscardInput() override;

 private:
  // Sets the buffer and window to 80 x 25 where the console allows it.
  void Fit();
  bool TooSmall(COORD* size = nullptr);
  void ShowSizeNotice(COORD size);
  void WriteRows(int first, int last);
  void ShowCursorState();
  // Reads what input events there are (waiting for one with wait) and keeps
  // their keys; false when there were none.
  bool TakeEvents(bool wait);

  bool started_ = false;
  HANDLE input_ = nullptr;
  HANDLE page_ = nullptr;
  bool repaint_ = true;
  TextPageBytes shown_{};
  int shownVisible_ = -1;
  int shownSize_ = -1;
  COORD shownPosition_{-1, -1};
  std::deque<KeyEvent> keys_;
  bool noticeAsks_ = false;  // the size notice asks "Save Config ? [Y/N]"
};

}  // namespace platform
