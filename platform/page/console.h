#pragma once
// The console of a DOS program's CRT library: a window on the text page, a
// cursor relative to it, text colours, clearing, and text output that wraps
// at the window's right edge and scrolls at its bottom.
#include <cstdint>
#include <string_view>

namespace platform {

struct ConsoleState {
  // Window corners, zero-based and inclusive, as the CRT reports them.
  int left = 0, top = 0, right = 79, bottom = 24;
  // Cursor, zero-based absolute screen position.
  int x = 0, y = 0;
  std::uint8_t attr = 7;  // background * 16 + foreground
};

extern ConsoleState Console;

// Sets the window from 1-based corners; invalid corners leave it as it was.
// A window that is set puts the cursor at its top-left cell.
void SetConsoleWindow(int left, int top, int right, int bottom);
// The cursor relative to the window, from 1; outside the window it is ignored.
void ConsoleGotoXY(int x, int y);
void ConsoleTextColor(int foreground);
void ConsoleTextBackground(int background);
// Blanks the window in the console colours and homes the cursor.
void ClearConsoleWindow();
// Writes each byte as a glyph at the cursor, wrapping and scrolling.
void ConsoleWrite(std::string_view text);
// CR LF: the first column of the next row, scrolling past the last row.
void ConsoleLineEnd();
void ResetConsole();

}  // namespace platform
