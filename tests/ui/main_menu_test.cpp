#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"
#include "platform/page/text_page.h"
#include "screen/pick_list.h"
#include "screen/screen_stack.h"
#include "ui/help_box.h"
#include "ui/lifecycle.h"
#include "ui/main_menu.h"

using namespace testing_support;
using platform::CellAttr;
using platform::CellChar;
using platform::KeyEvent;
namespace keys = platform::keys;

namespace {

const char* const kEntries[5] = {"Miscellaneous       ", "Lists Filenames     ", "Lists Management    ",
                                 "View Designs        ", "Back to DOS         "};

// The menu as it waits for a key: its box, entries with the given one
// highlighted, and the help box with the menu's two lines.
void ExpectMenuShown(int highlighted) {
  for (int k = 1; k <= 5; ++k) {
    EXPECT_EQ(PageText(4, 3 + k, 20), kEntries[k - 1]);
    for (int column = 4; column <= 23; ++column)
      EXPECT_EQ(CellAttr(column, 3 + k), k == highlighted ? 0x0B : 0x3B) << "entry " << k << " column " << column;
  }
  EXPECT_EQ(PageText(4, 20, 24), " This is the Main Menu, ");
  EXPECT_EQ(CellAttr(4, 20), 0x4F);
  EXPECT_EQ(PageText(4, 21, 21), " Press ESC to quit . ");
  EXPECT_EQ(CellAttr(24, 21), 0x4F);
  for (int row = 22; row <= 23; ++row) EXPECT_EQ(PageText(4, row, 74), std::string(74, ' ')) << row;
  EXPECT_EQ(PageText(28, 20, 50), std::string(50, ' '));
}

TEST(MainMenu, DrawsItsBoxEntriesAndHelpBox) {
  const RunResult r = RunHeadless({}, [] { ui::MainMenu(); });
  ASSERT_TRUE(r.scriptRanOut);
  // The box: a single frame in light cyan on cyan with its shadow.
  EXPECT_EQ(CellChar(3, 3), 218);
  EXPECT_EQ(CellChar(24, 3), 191);
  EXPECT_EQ(CellChar(3, 9), 192);
  EXPECT_EQ(CellChar(24, 9), 217);
  EXPECT_EQ(CellChar(10, 3), 196);
  EXPECT_EQ(CellChar(3, 6), 179);
  EXPECT_EQ(CellAttr(3, 3), 0x3B);
  EXPECT_EQ(CellAttr(24, 9), 0x3B);
  for (int row = 4; row <= 10; ++row) {
    EXPECT_EQ(CellAttr(25, row), 8) << row;
    EXPECT_EQ(CellAttr(26, row), 8) << row;
  }
  EXPECT_EQ(CellAttr(5, 10), 8);
  EXPECT_NE(CellAttr(4, 10), 8);
  EXPECT_NE(CellAttr(27, 5), 8);
  ExpectMenuShown(1);
  // The help box: a double frame in light red on red with its title.
  EXPECT_EQ(CellChar(3, 19), 201);
  EXPECT_EQ(CellChar(78, 19), 187);
  EXPECT_EQ(CellChar(3, 24), 200);
  EXPECT_EQ(CellChar(78, 24), 188);
  EXPECT_EQ(CellChar(50, 24), 205);
  EXPECT_EQ(CellChar(78, 22), 186);
  EXPECT_EQ(CellAttr(3, 19), 0x4C);
  EXPECT_EQ(CellAttr(77, 23), 0x4C);
  EXPECT_EQ(PageText(36, 19, 8), "Help Box");
  EXPECT_EQ(CellAttr(36, 19), 0x47);
  EXPECT_EQ(CellAttr(43, 19), 0x47);
  EXPECT_EQ(CellChar(44, 19), 205);
  EXPECT_NE(CellAttr(79, 20), 8) << "the help box has no shadow";
  EXPECT_EQ(ui::MenuChoice, 1);
  EXPECT_FALSE(platform::CursorShape.Visible());
}

TEST(MainMenu, EscAndBackToDosLeaveTheMenu) {
  struct Case {
    std::vector<KeyEvent> keys;
    int choice;
  } const cases[] = {
      {{keys::Esc}, 0},
      {{keys::Down, keys::Down, keys::Esc}, 0},
      {{keys::End, keys::Enter}, 5},
      {{keys::Down, keys::Down, keys::Down, keys::Down, keys::Enter}, 5},
  };
  for (const Case& c : cases) {
    bool returned = false;
    const RunResult r = RunHeadless(c.keys, [&] {
      ui::MainMenu();
      returned = true;
    });
    EXPECT_TRUE(returned);
    EXPECT_EQ(r.keysLeft, 0u);
    EXPECT_EQ(ui::MenuChoice, c.choice);
    EXPECT_EQ(screen::ScreenStack.depth, 0) << "nothing is pushed or popped";
  }
}

TEST(MainMenu, ComesBackOnTheEntryWhoseScreenReturned) {
  // ESC leaves each screen's first list; the menu then shows again with the
  // same entry highlighted and its own help lines, over the screen's three.
  for (int entry = 1; entry <= 4; ++entry) {
    std::vector<KeyEvent> script(static_cast<std::size_t>(entry - 1), keys::Down);
    script.push_back(keys::Enter);
    script.push_back(keys::Esc);
    TempBbs bbs;
    const RunResult r = RunHeadless(script, [] { ui::MainMenu(); });
    ASSERT_TRUE(r.scriptRanOut) << "entry " << entry;
    EXPECT_EQ(ui::MenuChoice, entry);
    EXPECT_EQ(screen::ScreenStack.depth, 0) << "entry " << entry;
    SCOPED_TRACE("after entry " + std::to_string(entry));
    ExpectMenuShown(entry);
    EXPECT_EQ(screen::ItemCount, 5);
    EXPECT_EQ(screen::VisibleRows, 5);
    EXPECT_EQ(ui::HelpLines[3].length, 0);
  }
}

TEST(MainMenu, SavePromptIsDrawnOverTheMenu) {
  TempBbs bbs;
  const RunResult r = RunHeadless({keys::Char(' '), keys::Down, keys::Esc});
  ASSERT_TRUE(r.scriptRanOut);
  EXPECT_EQ(PageText(31, 9, 19), "Save Config ? [Y/N]");
  ExpectMenuShown(2);  // the list is not redrawn after ESC: the last highlight stays

  const RunResult done = RunHeadless({keys::Char(' '), keys::End, keys::Enter, keys::Char('n')});
  EXPECT_EQ(done.exitCode, 0);
  EXPECT_EQ(done.keysLeft, 0u);
}

}  // namespace
