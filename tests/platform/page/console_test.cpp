// The CRT console over the page: its window, cursor, wrapping and scrolling.
#include "platform/page/console.h"

#include <gtest/gtest.h>

#include <string>

#include "harness.h"

using testing_support::PageText;

namespace {

class ConsoleWindow : public testing_support::ToolkitTest {};

TEST_F(ConsoleWindow, ConsoleWrapsAtTheWindowEdgeAndScrolls) {
  platform::SetConsoleWindow(1, 1, 80, 25);
  platform::ConsoleTextColor(7);
  platform::ConsoleTextBackground(0);
  platform::ClearConsoleWindow();
  platform::ConsoleWrite(std::string(80, 'a'));
  EXPECT_EQ(platform::Console.y, 1) << "a full row moves the cursor to the next row";
  EXPECT_EQ(platform::Console.x, 0);
  for (int i = 0; i < 24; ++i) platform::ConsoleLineEnd();
  platform::ConsoleWrite("last");
  EXPECT_EQ(PageText(1, 25, 4), "last");
  EXPECT_EQ(PageText(1, 1, 1), " ") << "the row of a's scrolled off the top";
  platform::SetConsoleWindow(0, 1, 80, 25);  // invalid corners change nothing
  EXPECT_EQ(platform::Console.y, 24);
  platform::ConsoleGotoXY(81, 1);  // outside the window: ignored
  EXPECT_EQ(platform::Console.x, 4);
}

}  // namespace
