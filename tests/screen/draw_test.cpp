// Texts, frames with shadows and fills drawn straight into the page, and the
// toolkit's own cursor and colours.
#include "screen/draw.h"

#include <gtest/gtest.h>

#include "harness.h"
#include "platform/page/console.h"
#include "platform/page/text_page.h"

using namespace screen;
using platform::CellAttr;
using platform::CellChar;
using testing_support::PageText;

namespace {

class ScreenPrimitives : public testing_support::ToolkitTest {};

TEST_F(ScreenPrimitives, WriteHereWrapsIntoNextRowButCapsColumnAt80) {
  SetColors(7, 1);
  MoveTo(78, 3);
  WriteHere("ABCDE");
  EXPECT_EQ(PageText(78, 3, 3), "ABC");
  // Columns 78 to 80 take "ABC"; the page is written cell after cell, so "DE" lands in columns 1
  // and 2 of row 4.
  EXPECT_EQ(PageText(1, 4, 2), "DE");
  EXPECT_EQ(CellAttr(1, 4), 0x17);
  // The column would be 78 + 5 = 83 and is capped at 80; the row stays 3 although the text ran on
  // into row 4.
  EXPECT_EQ(TextCursor.column, 80);
  EXPECT_EQ(TextCursor.row, 3);
  // A following text starts at column 80 again, over the last cell.
  WriteHere("Z");
  EXPECT_EQ(CellChar(80, 3), 'Z');
  // An empty text writes nothing but still moves the console cursor.
  MoveTo(10, 5);
  WriteHere("");
  // The console counts from 0, the text cursor from 1, so (10, 5) becomes (9, 4).
  EXPECT_EQ(platform::Console.x, 9);
  EXPECT_EQ(platform::Console.y, 4);
}

TEST_F(ScreenPrimitives, WriteItemLineStaysOnRow25) {
  MoveTo(5, 25);
  WriteItemLine("one");
  WriteItemLine("xy");
  // Both texts start at column 5 of row 25, since there is no row below to move to: "xy" covers
  // "on" and leaves the "e".
  EXPECT_EQ(PageText(5, 25, 3), "xye");
  EXPECT_EQ(TextCursor.row, 25);
  EXPECT_EQ(TextCursor.column, 5);
}

TEST_F(ScreenPrimitives, WritesPastTheLastCellAreDropped) {
  WriteAt(79, 25, 1, 7, "ABCDEFG");
  EXPECT_EQ(PageText(79, 25, 2), "AB");
  WriteAt(1, 0, 1, 7, "X");  // row 0 lies before the page
  // The seven characters would stand in columns -5 to 1, so only the last one reaches the page.
  WriteAt(-5, 1, 1, 7, "ABCDEFG");
  EXPECT_EQ(PageText(1, 1, 1), "G");
}

TEST_F(ScreenPrimitives, ShadowedBoxLaysShadowThenFrameWithCornersLast) {
  DrawBox(30, 8, 50, 15, 1, 9, kSingleShadow);
  for (int row = 9; row <= 16; ++row)
    for (int column = 32; column <= 52; ++column) {
      // The shadow spans columns 32 to 52 and rows 9 to 16. It shows inside the box too, because
      // the frame overwrites only its own border.
      const bool frame = (row == 15 && column <= 50) || column == 50;
      if (!frame) {
        EXPECT_EQ(CellAttr(column, row), 8) << column << "," << row;
      }
    }
  EXPECT_EQ(CellChar(30, 8), 218);
  EXPECT_EQ(CellChar(50, 8), 191);
  EXPECT_EQ(CellChar(30, 15), 192);
  EXPECT_EQ(CellChar(50, 15), 217);
  EXPECT_EQ(CellChar(40, 8), 196);
  EXPECT_EQ(CellChar(40, 15), 196);
  EXPECT_EQ(CellChar(30, 12), 179);
  EXPECT_EQ(CellChar(50, 12), 179);
  EXPECT_EQ(CellAttr(30, 8), 0x19);
  EXPECT_EQ(CellAttr(31, 9), 0) << "the shadow starts two columns right of the frame";
}

TEST_F(ScreenPrimitives, DegenerateBoxesShowTheLaterCorners) {
  // With one column the right corners cover the left ones; with one row, below, the bottom corners
  // cover the top ones.
  DrawBox(10, 2, 10, 6, 0, 7, kDouble);
  EXPECT_EQ(CellChar(10, 2), 187);
  EXPECT_EQ(CellChar(10, 4), 186);
  EXPECT_EQ(CellChar(10, 6), 188);
  DrawBox(20, 10, 30, 10, 0, 7, kSingle);
  EXPECT_EQ(CellChar(20, 10), 192);
  EXPECT_EQ(CellChar(25, 10), 196);
  EXPECT_EQ(CellChar(30, 10), 217);
}

TEST_F(ScreenPrimitives, FillBoxMovesTheCursorEvenWhenEmpty) {
  // The right edge 11 lies left of the left edge 12, so no cell is filled.
  FillBox(12, 7, 11, 9, 1, 9, 0, '#');
  EXPECT_EQ(TextCursor.column, 12);
  EXPECT_EQ(TextCursor.row, 7);
  EXPECT_EQ(CellChar(12, 7), 0);
  FillBox(2, 2, 3, 3, 4, 12, 0, 176);
  EXPECT_EQ(PageText(2, 3, 2), "\xB0\xB0");
  EXPECT_EQ(CellAttr(3, 3), 0x4C);
}

TEST_F(ScreenPrimitives, ClearingUsesTheColoursOfSetColors) {
  SetColors(7, 0);
  platform::ClearConsoleWindow();
  EXPECT_EQ(CellAttr(40, 12), 7);
  EXPECT_EQ(CellChar(40, 12), ' ');
  WriteAt(1, 1, 1, 7, "x");
  // SetColors takes the foreground first, WriteAt the background: 1 * 16 + 7 = 23.
  EXPECT_EQ(CellAttr(1, 1), 23);
}

}  // namespace
