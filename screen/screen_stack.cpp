/*
 * Keeps copies of the text page and the console window on a stack, so a screen can be drawn over
 * and later put back. PushScreen files each copy one above the old depth, PopScreen writes the
 * newest copy back and frees it, and ClearScreenStack frees them all without restoring anything.
 * The three share ScreenStack, whose entries from 1 to depth own their memory.
 */
#include "screen/screen_stack.h"

#include <cstring>
#include <new>

#include "platform/page/console.h"
#include "platform/program_end.h"

namespace screen {

ScreenStackState ScreenStack{};

void PushScreen(int left, int top, int right, int bottom) {
  if (ScreenStack.depth >= kMaxSavedScreens) return;
  SavedScreen* saved = new (std::nothrow) SavedScreen;
  if (saved == nullptr) platform::IoFailure(platform::kOutOfMemory, "saving the screen", "");
  ++ScreenStack.depth;
  ScreenStack.entries[ScreenStack.depth] = saved;
  std::memcpy(saved->page, platform::TextPage.bytes, platform::kPageBytes);
  saved->windowLeft = static_cast<std::uint8_t>(platform::Console.left);
  saved->windowTop = static_cast<std::uint8_t>(platform::Console.top);
  saved->windowRight = static_cast<std::uint8_t>(platform::Console.right);
  saved->windowBottom = static_cast<std::uint8_t>(platform::Console.bottom);
  platform::SetConsoleWindow(left, top, right, bottom);
}

void PopScreen() {
  if (ScreenStack.depth == 0) return;
  SavedScreen* saved = ScreenStack.entries[ScreenStack.depth];
  std::memcpy(platform::TextPage.bytes, saved->page, platform::kPageBytes);
  // The saved corners are zero-based but the call takes them from one, so 0, 0, 79, 24 goes back
  // as 1, 1, 80, 25.
  platform::SetConsoleWindow(saved->windowLeft + 1, saved->windowTop + 1, saved->windowRight + 1,
                             saved->windowBottom + 1);
  delete saved;
  ScreenStack.entries[ScreenStack.depth] = nullptr;
  --ScreenStack.depth;
}

void ClearScreenStack() {
  for (int i = 1; i <= ScreenStack.depth; ++i) {
    delete ScreenStack.entries[i];
    ScreenStack.entries[i] = nullptr;
  }
  ScreenStack.depth = 0;
}

}  // namespace screen
