#pragma once
// The stack of saved screens: each screen pushes the whole page (and the
// console window) when it opens and pops it when it closes, so that whatever
// it drew over is put back exactly.
#include <cstdint>

#include "platform/page/text_page.h"

namespace screen {

struct SavedScreen {
  // The console window's corners at the time of the push, zero-based.
  std::uint8_t windowLeft, windowTop, windowRight, windowBottom;
  std::uint8_t page[platform::kPageBytes];
};

// The stack is a table of 75 entries, 0 to 74; entry 0 stands for the live
// page, so at most 74 screens are saved.
inline constexpr int kMaxSavedScreens = 74;

struct ScreenStackState {
  // Entries 1 to depth are the saved screens, the newest at depth; entry 0
  // stands for the live page (platform::TextPage) and is never released.
  SavedScreen* entries[kMaxSavedScreens + 1];
  std::uint8_t depth;
};

extern ScreenStackState ScreenStack;

// Saves the page and the console window, then sets the window to the corners.
// A full stack saves nothing more (no caller pushes a 75th screen). Exhausted
// memory ends the program with error 203.
void PushScreen(int left, int top, int right, int bottom);
// Puts back the newest saved page and window and releases it; an empty stack
// is left alone.
void PopScreen();
// Releases every saved screen (start of a run).
void ClearScreenStack();

}  // namespace screen
