/*
 * Holds the one text page and cursor shape shared through the globals TextPage and CursorShape,
 * and turns the page into plain lines.
 */
#include "platform/page/text_page.h"

#include "platform/page/console.h"
#include "platform/page/cp437.h"

namespace platform {

TextPageBytes TextPage{};
CursorShapeState CursorShape{};

void SetCursorType(std::uint8_t start, std::uint8_t end) {
  CursorShape.start = start;
  CursorShape.end = end;
}

std::string FinalScreenText(bool utf8) {
  std::string out;
  // Console.y counts from 0 and CellChar rows from 1, so y = 3 gives rows 1 to 3 and y = 0 gives
  // an empty text.
  for (int row = 1; row <= Console.y; ++row) {
    std::string line;
    for (int column = 1; column <= kColumns; ++column) {
      const std::uint8_t c = CellChar(column, row);
      if (utf8)
        AppendUtf8(line, Cp437ToUnicode(c));
      else
        line += Cp437ToAscii(c);
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line;
    out += '\n';
  }
  return out;
}

}  // namespace platform
