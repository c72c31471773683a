/*
 * Writes text into a rectangular window of the text page, wrapping at the right edge and scrolling
 * at the bottom. The window, cursor and colours are shared through Console, which counts page
 * positions from 0 while callers count from 1. Cells go straight into TextPage.bytes as a
 * character byte and an attribute byte.
 */
#include "platform/page/console.h"

#include <cstring>

#include "platform/page/text_page.h"

namespace platform {

ConsoleState Console{};

void SetConsoleWindow(int left, int top, int right, int bottom) {
  // A window off the page or with crossed edges is ignored whole; the old window and cursor stay.
  if (left < 1 || top < 1 || right > kColumns || bottom > kRows || left > right || top > bottom) return;
  Console.left = left - 1;
  Console.top = top - 1;
  Console.right = right - 1;
  Console.bottom = bottom - 1;
  Console.x = Console.left;
  Console.y = Console.top;
}

void ConsoleGotoXY(int x, int y) {
  // x and y are relative to the window: with left at 10, x = 3 gives column 12.
  const int ax = Console.left + x - 1;
  const int ay = Console.top + y - 1;
  if (x < 1 || y < 1 || ax > Console.right || ay > Console.bottom) return;
  Console.x = ax;
  Console.y = ay;
}

void ConsoleTextColor(int foreground) {
  Console.attr = static_cast<std::uint8_t>((Console.attr & 0xF0) | (foreground & 0x0F));
}

void ConsoleTextBackground(int background) {
  Console.attr = static_cast<std::uint8_t>((Console.attr & 0x0F) | ((background & 0x0F) << 4));
}

namespace {

void BlankRow(int y) {
  for (int x = Console.left; x <= Console.right; ++x) {
    std::uint8_t* cell = &TextPage.bytes[CellOffset(x + 1, y + 1)];
    cell[0] = ' ';
    cell[1] = Console.attr;
  }
}

void NextRow() {
  if (Console.y < Console.bottom) {
    ++Console.y;
    return;
  }
  // Scroll the window's rows up by one and blank its last row.
  const std::size_t width = static_cast<std::size_t>(Console.right - Console.left + 1) * 2;
  // Runs from the top down, so each row is copied up before it is overwritten itself.
  for (int y = Console.top; y < Console.bottom; ++y)
    std::memmove(&TextPage.bytes[CellOffset(Console.left + 1, y + 1)],
                 &TextPage.bytes[CellOffset(Console.left + 1, y + 2)], width);
  BlankRow(Console.bottom);
}

}  // namespace

void ClearConsoleWindow() {
  for (int y = Console.top; y <= Console.bottom; ++y) BlankRow(y);
  Console.x = Console.left;
  Console.y = Console.top;
}

void ConsoleWrite(std::string_view text) {
  for (unsigned char c : text) {
    std::uint8_t* cell = &TextPage.bytes[CellOffset(Console.x + 1, Console.y + 1)];
    cell[0] = c;
    cell[1] = Console.attr;
    // The cursor moves on at once, so filling the window's last cell scrolls it before another
    // character comes.
    if (Console.x < Console.right) {
      ++Console.x;
    } else {
      Console.x = Console.left;
      NextRow();
    }
  }
}

void ConsoleLineEnd() {
  Console.x = Console.left;
  NextRow();
}

void ResetConsole() { Console = ConsoleState{}; }

}  // namespace platform
