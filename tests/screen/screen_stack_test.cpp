/*
 * Takes the saved-screen stack through three nested pushes and four pops. A different text goes
 * onto the page before each push, so a pop that restored the wrong level would show. The console
 * window is narrowed inside the first level, which lets the later pops prove that windows nest as
 * well.
 */
#include "screen/screen_stack.h"

#include <gtest/gtest.h>

#include "harness.h"
#include "platform/page/console.h"
#include "screen/draw.h"

using namespace screen;
using testing_support::PageText;

namespace {

class SavedScreens : public testing_support::ToolkitTest {};

TEST_F(SavedScreens, NestedPushesPutBackEachPictureAndWindow) {
  WriteAt(1, 1, 0, 7, "base");
  PushScreen(1, 1, 80, 25);
  WriteAt(1, 1, 0, 7, "one ");
  platform::SetConsoleWindow(5, 5, 20, 10);
  PushScreen(1, 1, 80, 25);
  WriteAt(1, 1, 0, 7, "two ");
  PushScreen(1, 1, 80, 25);
  DrawBox(1, 1, 80, 25, 4, 12, kDoubleShadow);
  MoveTo(33, 3);
  EXPECT_EQ(ScreenStack.depth, 3);
  PopScreen();
  EXPECT_EQ(PageText(1, 1, 4), "two ");
  EXPECT_EQ(TextCursor.column, 33) << "the text cursor is not saved";
  PopScreen();
  EXPECT_EQ(PageText(1, 1, 4), "one ");
  // SetConsoleWindow counts from 1 and Console from 0, so the window 5,5,20,10 reads back as left
  // 4 and bottom 9.
  EXPECT_EQ(platform::Console.left, 4);
  EXPECT_EQ(platform::Console.bottom, 9);
  EXPECT_EQ(platform::Console.x, 4) << "the console cursor goes to the window's top-left";
  PopScreen();
  EXPECT_EQ(PageText(1, 1, 4), "base");
  EXPECT_EQ(platform::Console.right, 79);
  EXPECT_EQ(ScreenStack.depth, 0);
  PopScreen();  // an empty stack stays empty
  EXPECT_EQ(ScreenStack.depth, 0);
}

}  // namespace
