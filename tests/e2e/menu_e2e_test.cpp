// The main menu in a real terminal: every cell of it after the title, the
// highlight under the cursor keys (sent in the terminal's application cursor
// mode), the entry kept across the screens it opens, and both ways out to the
// save prompt.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e_support.h"
#include "pty_terminal.h"
#include "screens_e2e_support.h"

namespace e2e {
namespace {

struct Step {
  const char* name;
  Key key;             // sent when `text` is empty
  std::string text;    // typed as it is
  int highlighted;     // the entry lit afterwards
};

bool Send(PtyTerminal& t, const Step& s) { return s.text.empty() ? t.SendKey(s.key) : t.SendKeys(s.text); }

TEST(MainMenuOnTerminal, HighlightFollowsTheKeysAndEscThenNEnds) {
  TempBbs bbs;
  PtyTerminal t;
  StartProgram(t, bbs.Path());
  ASSERT_TRUE(WaitForTitle(t));
  ASSERT_TRUE(TitleToMenu(t));
  // The desktop, the menu box with its shadow and five entries, the help box:
  // "Miscellaneous" lit at the first pass.
  ASSERT_TRUE(AwaitPage(t, MenuPage(1)));
  EXPECT_FALSE(t.CursorVisible());

  // A step that leaves the highlight where it was shows nothing new; the
  // step behind it proves that nothing moved.
  const std::vector<Step> steps = {
      {"Down", Key::kDown, "", 2},   {"Down", Key::kDown, "", 3},  {"Up", Key::kUp, "", 2},
      {"End", Key::kEnd, "", 5},     {"Down at the bottom", Key::kDown, "", 5},
      {"Up", Key::kUp, "", 4},       {"Home", Key::kHome, "", 1},  {"Up at the top", Key::kUp, "", 1},
      {"PgDn", Key::kPgDn, "", 5},   {"PgUp", Key::kPgUp, "", 1},
      // Plain capitals share their codes with the scan codes of Down and Up.
      {"P", Key::kEsc, "P", 2},      {"H", Key::kEsc, "H", 1},
  };
  int before = 1;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    ASSERT_TRUE(Send(t, s)) << t.Error();
    if (s.highlighted == before) {
      ASSERT_TRUE(t.WaitQuiet(std::chrono::milliseconds(250), kScreenTimeout));
    }
    ASSERT_TRUE(AwaitPage(t, MenuPage(s.highlighted)));
    before = s.highlighted;
  }

  // The prompt lies over the menu, which stays visible around it.
  ASSERT_TRUE(t.SendKey(Key::kEsc));
  ASSERT_TRUE(AwaitPage(t, WithSavePrompt(MenuPage(1))));
  ASSERT_TRUE(t.SendKeys("N"));
  const auto status = t.WaitForExit(kScreenTimeout);
  ASSERT_TRUE(status) << t.ScreenDump();
  EXPECT_EQ(*status, ExitStatus::Exited(0));
  EXPECT_EQ(t.RowTextTrimmed(1), kFarewell) << t.ScreenDump();
  EXPECT_EQ(ReadFile(bbs.File("DV.CFG")), DefaultConfig());
}

// Each of the four screens, left at once with Esc, gives back the menu's
// picture cell for cell with its own entry still lit; "Back to DOS" leads to
// the save prompt like Esc.
TEST(MainMenuOnTerminal, EveryScreenReturnsToItsEntryAndBackToDosAsksToSave) {
  TempBbs bbs;
  PtyTerminal t;
  StartProgram(t, bbs.Path());
  ASSERT_TRUE(WaitForTitle(t));
  ASSERT_TRUE(TitleToMenu(t));
  ASSERT_TRUE(AwaitPage(t, MenuPage(1)));

  struct Screen {
    int entry;
    int col, row;  // a cell of the screen's own list, lit when it opens
    Span lit;
  };
  const std::vector<Screen> screens = {
      {1, 5, 6, {"RA Path    ", 9, 0}},
      {2, 6, 7, {"1", 0, 7}},
      {3, 28, 6, {"1", 0, 7}},
      {4, 28, 6, {"AREA.CFG", 0, 7}},
  };
  for (const Screen& s : screens) {
    SCOPED_TRACE("entry " + std::to_string(s.entry));
    if (s.entry > 1) {
      ASSERT_TRUE(t.SendKey(Key::kDown));
      ASSERT_TRUE(AwaitPage(t, MenuPage(s.entry)));
    }
    ASSERT_TRUE(t.SendKey(Key::kEnter));
    ASSERT_TRUE(AwaitRow(t, s.col, s.row, {s.lit}));
    ASSERT_TRUE(t.SendKey(Key::kEsc));
    ASSERT_TRUE(AwaitPage(t, MenuPage(s.entry)));
  }

  ASSERT_TRUE(t.SendKey(Key::kDown));
  ASSERT_TRUE(AwaitPage(t, MenuPage(5)));
  const std::string spoilt(3456, '\x55');
  WriteFile(bbs.File("DV.CFG"), spoilt);
  ASSERT_TRUE(t.SendKey(Key::kEnter));
  ASSERT_TRUE(AwaitPage(t, WithSavePrompt(MenuPage(5))));
  ASSERT_TRUE(t.SendKeys("Y"));
  const auto status = t.WaitForExit(kScreenTimeout);
  ASSERT_TRUE(status) << t.ScreenDump();
  EXPECT_EQ(*status, ExitStatus::Exited(0));
  // Nothing was changed on the way: the record written is the one loaded.
  EXPECT_TRUE(SameBytes(DefaultConfig(), ReadFile(bbs.File("DV.CFG"))));
}

}  // namespace
}  // namespace e2e
