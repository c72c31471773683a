// The design preview in a real terminal: AREA.CFG and STAT.CFG (written by
// the test with Linux line ends and upper-case names) chosen from the menu
// and shown row for row with their codes filled in, the key that ends a
// preview taken so that it does not act on the menu, and a missing design
// file ending on the error box with the settings saved.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e_support.h"
#include "pty_terminal.h"
#include "screens_e2e_support.h"

namespace e2e {
namespace {

constexpr const char* kPrompt = "Press any key to return Dorvandine Configuration...";
constexpr const char* kName = "[30 Chars area Name............]";

const std::string kCutLead = "The name is cut at the last column of the line ............";  // 59

const std::string kAreaCfg =
    "; a comment line is not shown\n"
    "Area %# : %N\n"
    "%K %M %F %T stay as written\n" +
    kCutLead + "%N\n" +
    "\n"
    " ;a blank in front: no comment\n";

// Rows 1 to 25 of the preview of kAreaCfg: each line, the empty row, the
// prompt.
std::vector<std::string> AreaRows() {
  std::vector<std::string> rows = {
      std::string("Area 1  : ") + kName,
      "%K %M %F %T stay as written",
      kCutLead + "[30 Chars area Name.",  // cut at column 79
      "",
      " ;a blank in front: no comment",
      "",
      kPrompt,
  };
  rows.resize(25);
  return rows;
}

std::string Digits(std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += static_cast<char>('0' + i % 10);
  return s;
}

const std::string kStatCfg =
    "Name: %N\n"
    "Size: %k     %M\n"
    "Files: %F       !\n"
    "Text: %t\n"
    "Number: %#\n"
    "Both: %K%#\n"
    "Unknown: %X %%\n" +
    Digits(100) + "\n";

std::vector<std::string> StatRows() {
  std::vector<std::string> rows = {
      std::string("Name: ") + kName,
      "Size: 1024KB 1MB",
      "Files: 1 File/s !",
      "Text: All Files",
      "Number: 1",
      "Both: 1024KB",  // K's blanks and value cover the second code
      "Unknown: %X %%",
      Digits(80),  // stored as its first 80, which wrap the cursor to the next row
      "",
      "",
      kPrompt,
  };
  rows.resize(25);
  return rows;
}

// The chooser over the menu, file `lit` (1 or 2) highlighted.
PageModel ChooserPage(int lit) {
  PageModel p = MenuPage(4);
  p.HelpBox({" Here you'll see how AREA.CFG & STAT.CFG that you have ", " designed (have you?...) are looking like ! "});
  p.Box(27, 5, 41, 8, 1, 9, kSingleFrameShadow);
  p.Fill(28, 6, 40, 7, 1, 9, ' ');
  p.Write(28, 6, lit == 1 ? 7 : 1, lit == 1 ? 0 : 7, "AREA.CFG");
  p.Write(28, 7, lit == 2 ? 7 : 1, lit == 2 ? 0 : 7, "STAT.CFG");
  return p;
}

// The preview's rows, all in light grey on black.
::testing::AssertionResult PreviewShows(const PtyTerminal& t, const std::vector<std::string>& rows) {
  if (t.ScreenLines() != rows) return ::testing::AssertionFailure() << "rows differ\n" << t.ScreenDump();
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col) {
      const bool blank = t.CellChar(col, row) == U' ';
      if (t.CellBg(col, row) != VgaOf(0) || (!blank && t.CellFg(col, row) != VgaOf(7)))
        return ::testing::AssertionFailure() << "(" << col << "," << row << ") fg " << t.CellFg(col, row) << " bg "
                                             << t.CellBg(col, row) << ", want 7 on 0\n"
                                             << t.ScreenDump();
    }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult AwaitPreview(PtyTerminal& t, const std::vector<std::string>& rows) {
  t.WaitFor([&](const PtyTerminal& term) { return static_cast<bool>(PreviewShows(term, rows)); }, kScreenTimeout);
  return PreviewShows(t, rows);
}

// The menu is back and stays: the key that ended the preview is gone.
::testing::AssertionResult MenuBackAndStays(PtyTerminal& t) {
  ::testing::AssertionResult back = AwaitPage(t, MenuPage(4));
  if (!back) return back;
  if (!t.WaitQuiet(std::chrono::milliseconds(300), kScreenTimeout))
    return ::testing::AssertionFailure() << "output goes on\n" << t.ScreenDump();
  return Shows(t, MenuPage(4));
}

TEST(DesignPreview, BothFilesShowWithTheirCodesFilledIn) {
  TempBbs bbs;
  WriteFile(bbs.File("AREA.CFG"), kAreaCfg);
  WriteFile(bbs.File("STAT.CFG"), kStatCfg);
  PtyTerminal t;
  StartProgram(t, bbs.Path());
  ASSERT_TRUE(WaitForTitle(t));
  ASSERT_TRUE(TitleToMenu(t));
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(t.SendKey(Key::kDown));
  ASSERT_TRUE(AwaitPage(t, MenuPage(4)));

  ASSERT_TRUE(t.SendKey(Key::kEnter));
  ASSERT_TRUE(AwaitPage(t, ChooserPage(1)));
  ASSERT_TRUE(t.SendKey(Key::kEnter));
  ASSERT_TRUE(AwaitPreview(t, AreaRows()));
  // Esc ends the preview only, not the menu behind it.
  ASSERT_TRUE(t.SendKey(Key::kEsc));
  ASSERT_TRUE(MenuBackAndStays(t));

  ASSERT_TRUE(t.SendKey(Key::kEnter));
  ASSERT_TRUE(AwaitPage(t, ChooserPage(1)));
  ASSERT_TRUE(t.SendKey(Key::kDown));
  ASSERT_TRUE(AwaitPage(t, ChooserPage(2)));
  ASSERT_TRUE(t.SendKey(Key::kEnter));
  ASSERT_TRUE(AwaitPreview(t, StatRows()));
  // An extended key is taken whole: its second code does not move the menu.
  ASSERT_TRUE(t.SendKey(Key::kDown));
  ASSERT_TRUE(MenuBackAndStays(t));

  ASSERT_TRUE(MenuToSavePrompt(t));
  ASSERT_TRUE(t.SendKeys("N"));
  const auto status = t.WaitForExit(kScreenTimeout);
  ASSERT_TRUE(status) << t.ScreenDump();
  EXPECT_EQ(*status, ExitStatus::Exited(0));
  // The preview reads its files and never writes them.
  EXPECT_EQ(ReadFile(bbs.File("AREA.CFG")), kAreaCfg);
  EXPECT_EQ(ReadFile(bbs.File("STAT.CFG")), kStatCfg);
}

struct Missing {
  const char* name;
  const char* present;  // the other design file, which is there
  int item;             // the chooser's item of the missing one
};

void PrintTo(const Missing& m, std::ostream* os) { *os << m.name; }

class MissingDesign : public ::testing::TestWithParam<Missing> {};

TEST_P(MissingDesign, EndsOnTheErrorBoxAfterSavingTheSettings) {
  const Missing& m = GetParam();
  TempBbs bbs;
  WriteFile(bbs.File(m.present), kAreaCfg);
  PtyTerminal t;
  StartProgram(t, bbs.Path());
  ASSERT_TRUE(WaitForTitle(t));
  ASSERT_TRUE(TitleToMenu(t));
  // Spoilt behind the program's back once loaded, so that the save shows.
  WriteFile(bbs.File("DV.CFG"), std::string(3456, '\x55'));
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(t.SendKey(Key::kDown));
  ASSERT_TRUE(AwaitPage(t, MenuPage(4)));
  ASSERT_TRUE(t.SendKey(Key::kEnter));
  ASSERT_TRUE(AwaitPage(t, ChooserPage(1)));
  if (m.item == 2) {
    ASSERT_TRUE(t.SendKey(Key::kDown));
    ASSERT_TRUE(AwaitPage(t, ChooserPage(2)));
  }
  ASSERT_TRUE(t.SendKey(Key::kEnter));
  const auto status = t.WaitForExit(kScreenTimeout);
  ASSERT_TRUE(status) << t.ScreenDump();
  EXPECT_EQ(*status, ExitStatus::Exited(0));

  // What stays in the terminal: the box, its title, the one message line,
  // the farewell below.
  EXPECT_EQ(t.Find(" Dorvandine 1.30 Error-handler "), (CellPos{20, 4})) << t.ScreenDump();
  EXPECT_EQ(t.Find(" Unable to read Design file (AREA.CFG/STAT.CFG) "), (CellPos{10, 7})) << t.ScreenDump();
  EXPECT_EQ(t.RowTextTrimmed(8), " \u2502" + std::string(75, ' ') + "\u2502") << t.ScreenDump();
  EXPECT_EQ(t.CellChar(2, 2), U'\u250C');
  EXPECT_EQ(t.CellChar(78, 9), U'\u2518');
  EXPECT_EQ(t.RowTextTrimmed(10), kFarewell) << t.ScreenDump();
  EXPECT_FALSE(t.AltScreen());
  EXPECT_TRUE(SameBytes(DefaultConfig(), ReadFile(bbs.File("DV.CFG"))));
}

INSTANTIATE_TEST_SUITE_P(Files, MissingDesign,
                         ::testing::Values(Missing{"AreaCfg", "STAT.CFG", 1}, Missing{"StatCfg", "AREA.CFG", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
