#pragma once
// Drawing straight into the text page: texts, frames with shadows, fills, the
// toolkit's own cursor and colours, and the hardware cursor's shape.
// Coordinates are columns 1 to 80 and rows 1 to 25; a cell's attribute is
// background * 16 + foreground. The writers do not clip at column 80: a text
// goes on at column 1 of the next row. Cells outside the page are never
// written.
#include <cstdint>
#include <string_view>

namespace screen {

struct TextCursorState {
  std::int16_t background;
  std::int16_t foreground;
  std::int16_t column;
  std::int16_t row;
};

extern TextCursorState TextCursor;

// The text-mode colour numbers the screens use, by name. Each call keeps the
// toolkit's order: WriteAt, DrawBox and FillBox take background then
// foreground; SetColors, EditLine, PickList and TagList foreground then
// background.
namespace colour {
inline constexpr int kBlack = 0, kBlue = 1, kCyan = 3, kRed = 4, kLightGrey = 7, kDarkGrey = 8, kLightBlue = 9,
                     kLightCyan = 11, kLightRed = 12, kYellow = 14, kWhite = 15;
}  // namespace colour

inline constexpr std::uint8_t kShadowAttr = 8;  // dark grey on black

enum BoxStyle : int { kSingle = 0, kDouble = 1, kSingleShadow = 2, kDoubleShadow = 3 };

void InitScreen();
void ResetTextCursor();
void SetCursorShape(std::uint8_t start, std::uint8_t end);
void HideCursor();
void ShowCursor();
void MoveTo(int column, int row);
void SetColors(int foreground, int background);
void WriteAt(int column, int row, int background, int foreground, std::string_view text);
void WriteHere(std::string_view text);
void WriteItemLine(std::string_view text);
void DrawBox(int left, int top, int right, int bottom, int background, int foreground, int style);
// The seventh argument is not read, and every caller passes 0; it is part of
// the toolkit's signature, so that each fill reads as the others do.
void FillBox(int left, int top, int right, int bottom, int background, int foreground, int reserved,
             std::uint8_t character);

}  // namespace screen
