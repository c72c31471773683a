#include "screen/draw.h"

#include "base/counted_string.h"
#include "platform/page/console.h"
#include "platform/page/text_page.h"
#include "screen/screen_stack.h"

namespace screen {

TextCursorState TextCursor{0, 1, 1, 1};

namespace {

// A text runs on past column 80 into the next row, as on the PC page; cells
// outside the page are dropped. A position before the page gives an offset
// that has wrapped round (unsigned), far beyond the page, and the steps of 2
// bring it back to 0 exactly where the page begins.
void WriteCells(int column, int row, std::uint8_t attr, std::string_view text) {
  std::size_t offset = platform::CellOffset(column, row);
  for (unsigned char c : base::AsText(text)) {
    if (offset + 1 < platform::kPageBytes) {
      platform::TextPage.bytes[offset] = c;
      platform::TextPage.bytes[offset + 1] = attr;
    }
    offset += 2;
  }
}

// TextCursor and the console cursor are two cursors (the console ignores a
// position outside its window, TextCursor takes any); every operation that
// moves TextCursor moves the console cursor with it, here.
void PlaceTextCursor(int column, int row) {
  TextCursor.column = static_cast<std::int16_t>(column);
  TextCursor.row = static_cast<std::int16_t>(row);
  platform::ConsoleGotoXY(column, row);
}

std::uint8_t Attr(int background, int foreground) {
  return static_cast<std::uint8_t>(background * 16 + foreground);
}

struct Frame {
  unsigned char topLeft, topRight, bottomLeft, bottomRight, horizontal, vertical;
};
constexpr Frame kFrames[2] = {{218, 191, 192, 217, 196, 179}, {201, 187, 200, 188, 205, 186}};

}  // namespace

void InitScreen() {
  ClearScreenStack();
  ResetTextCursor();
}

void ResetTextCursor() {
  TextCursor.background = 0;
  TextCursor.foreground = 1;
  PlaceTextCursor(1, 1);
}

void SetCursorShape(std::uint8_t start, std::uint8_t end) { platform::SetCursorType(start, end); }
void HideCursor() { SetCursorShape(1, 0); }
void ShowCursor() { SetCursorShape(10, 11); }

void MoveTo(int column, int row) { PlaceTextCursor(column, row); }

void SetColors(int foreground, int background) {
  platform::ConsoleTextColor(foreground);
  platform::ConsoleTextBackground(background);
  TextCursor.foreground = static_cast<std::int16_t>(foreground);
  TextCursor.background = static_cast<std::int16_t>(background);
}

void WriteAt(int column, int row, int background, int foreground, std::string_view text) {
  WriteCells(column, row, Attr(background, foreground), text);
}

void WriteHere(std::string_view text) {
  text = base::AsText(text);
  WriteCells(TextCursor.column, TextCursor.row, Attr(TextCursor.background, TextCursor.foreground), text);
  const int column = TextCursor.column + static_cast<int>(text.size());
  PlaceTextCursor(column < 80 ? column : 80, TextCursor.row);
}

void WriteItemLine(std::string_view text) {
  WriteCells(TextCursor.column, TextCursor.row, Attr(TextCursor.background, TextCursor.foreground), text);
  PlaceTextCursor(TextCursor.column, TextCursor.row < 25 ? TextCursor.row + 1 : 25);
}

void DrawBox(int left, int top, int right, int bottom, int background, int foreground, int style) {
  if (style > 1) {
    style -= 2;
    for (int column = left + 2; column <= right + 2; ++column)
      for (int row = top + 1; row <= bottom + 1; ++row) {
        // Only the attribute byte; a cell outside the page is left out (a
        // position before it wraps to an offset far beyond it).
        const std::size_t attr = platform::CellOffset(column, row) + 1;
        if (attr < platform::kPageBytes) platform::TextPage.bytes[attr] = kShadowAttr;
      }
  }
  const Frame& f = kFrames[style == 0 ? 0 : 1];
  const auto piece = [](const unsigned char& c) { return std::string_view(reinterpret_cast<const char*>(&c), 1); };
  const std::uint8_t attr = Attr(background, foreground);
  for (int column = left; column <= right; ++column) WriteCells(column, top, attr, piece(f.horizontal));
  for (int column = left; column <= right; ++column) WriteCells(column, bottom, attr, piece(f.horizontal));
  for (int row = top; row <= bottom; ++row) WriteCells(left, row, attr, piece(f.vertical));
  for (int row = top; row <= bottom; ++row) WriteCells(right, row, attr, piece(f.vertical));
  WriteCells(left, top, attr, piece(f.topLeft));
  WriteCells(right, top, attr, piece(f.topRight));
  WriteCells(left, bottom, attr, piece(f.bottomLeft));
  WriteCells(right, bottom, attr, piece(f.bottomRight));
}

void FillBox(int left, int top, int right, int bottom, int background, int foreground, int /*reserved*/,
             std::uint8_t character) {
  MoveTo(left, top);
  const char c = static_cast<char>(character);
  for (int column = left; column <= right; ++column)
    for (int row = top; row <= bottom; ++row) WriteAt(column, row, background, foreground, std::string_view(&c, 1));
}

}  // namespace screen
