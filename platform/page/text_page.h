#pragma once
// The PC's colour text page: 80 x 25 cells, row after row, each a code page
// 437 character byte followed by an attribute byte (background * 16 +
// foreground). Everything the program shows is drawn into this page; the
// backend presents it on the terminal whenever the program waits for a key.
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

inline constexpr int kColumns = 80;
inline constexpr int kRows = 25;
inline constexpr std::size_t kPageBytes = kColumns * kRows * 2;

struct TextPageBytes {
  std::uint8_t bytes[kPageBytes];
};

extern TextPageBytes TextPage;

// Byte offset of the character of (column, row), both from 1.
constexpr std::size_t CellOffset(int column, int row) {
  return static_cast<std::size_t>((row - 1) * kColumns + (column - 1)) * 2;
}

inline std::uint8_t CellChar(int column, int row) { return TextPage.bytes[CellOffset(column, row)]; }
inline std::uint8_t CellAttr(int column, int row) { return TextPage.bytes[CellOffset(column, row) + 1]; }

// The hardware cursor's first and last scan line; a first line after the
// last hides it.
struct CursorShapeState {
  std::uint8_t start = 6;
  std::uint8_t end = 7;
  bool Visible() const { return start <= end; }
};

extern CursorShapeState CursorShape;

// The BIOS video service "set cursor type".
void SetCursorType(std::uint8_t start, std::uint8_t end);

// The page's rows above the console cursor's row as plain text lines without
// trailing blanks (UTF-8 glyphs, or their ASCII stand-ins): what a PC screen
// still shows once the program has ended.
std::string FinalScreenText(bool utf8);

}  // namespace platform
