// The View Designs chooser and the preview of a design.
#include "ui/design_preview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "config/config_file.h"
#include "harness.h"
#include "platform/files/startup_directory.h"
#include "platform/page/console.h"
#include "platform/keys/keyboard.h"
#include "platform/page/text_page.h"
#include "screen/draw.h"
#include "ui/design_render.h"
#include "ui/lifecycle.h"
#include "ui/program_state.h"

using namespace testing_support;
using ui::DesignKind;
using ui::DesignLineCount;
using ui::DesignLines;
namespace keys = platform::keys;

namespace {

const std::string kName = "[30 Chars area Name............]";

// Reads the last picture handed to the display, not TextPage: when the checks run, the page
// underneath is already back, and the chooser or preview survives only in Presented(). Column and
// row count from 1.
std::string PresentedText(int column, int row, int count) {
  const auto& page = Headless().Presented().bytes;
  std::string s;
  for (int i = 0; i < count; ++i) s += static_cast<char>(page[platform::CellOffset(column + i, row)]);
  return s;
}

std::string PresentedRowTrimmed(int row) {
  std::string s = PresentedText(1, row, 80);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// A cell is two bytes, the character and then its attribute, with the background in the high four
// bits and the foreground in the low four.
int PresentedAttr(int column, int row) { return Headless().Presented().bytes[platform::CellOffset(column, row) + 1]; }

// Draws something to come back to and runs fn over it; the page and the
// console window must be as before once fn returns.
void OverAKnownScreen(const std::function<void()>& fn) {
  screen::InitScreen();
  screen::FillBox(1, 1, 80, 25, 3, 11, 0, 176);
  screen::WriteAt(5, 5, 1, 14, "menu underneath");
  // A window smaller than the screen, so that a reset to the full 80 by 25 would not pass for a
  // restore. The corners count from 1 and Console from 0, hence 2, 3, 59 and 19 below.
  platform::SetConsoleWindow(3, 4, 60, 20);
  const platform::TextPageBytes before = platform::TextPage;
  fn();
  EXPECT_EQ(std::memcmp(platform::TextPage.bytes, before.bytes, sizeof before.bytes), 0) << PageDump();
  EXPECT_EQ(platform::Console.left, 2);
  EXPECT_EQ(platform::Console.top, 3);
  EXPECT_EQ(platform::Console.right, 59);
  EXPECT_EQ(platform::Console.bottom, 19);
}

TEST(ViewDesigns, ChooserShowsItsBoxHelpAndItemsAndEscReadsNothing) {
  TempBbs bbs;  // no design files at all: reading one would end the program
  const RunResult r = RunHeadless({keys::Esc}, [] { OverAKnownScreen(ui::ViewDesigns); });
  EXPECT_EQ(r.exitCode, -1) << "returned normally";
  EXPECT_FALSE(r.scriptRanOut);

  EXPECT_EQ(PresentedText(4, 20, 55), " Here you'll see how AREA.CFG & STAT.CFG that you have ");
  EXPECT_EQ(PresentedText(4, 21, 44), " designed (have you?...) are looking like ! ");
  EXPECT_EQ(PresentedAttr(4, 20), 0x4F);
  EXPECT_EQ(PresentedText(36, 19, 8), "Help Box");

  EXPECT_EQ(PresentedText(27, 5, 15), std::string("\xDA").append(13, '\xC4').append("\xBF"));
  EXPECT_EQ(PresentedText(27, 8, 15), std::string("\xC0").append(13, '\xC4').append("\xD9"));
  EXPECT_EQ(PresentedText(27, 6, 15), "\xB3" "AREA.CFG     \xB3");
  EXPECT_EQ(PresentedText(27, 7, 15), "\xB3" "STAT.CFG     \xB3");
  for (int column = 27; column <= 41; ++column) EXPECT_EQ(PresentedAttr(column, 5), 0x19) << column;
  // The highlight covers just the eight characters of the name: 0x70 is black on light grey, and
  // column 36 keeps the frame's 0x19.
  for (int column = 28; column <= 35; ++column) {
    EXPECT_EQ(PresentedAttr(column, 6), 0x70) << "highlighted first item, column " << column;
    EXPECT_EQ(PresentedAttr(column, 7), 0x17) << column;
  }
  EXPECT_EQ(PresentedAttr(36, 6), 0x19);
  // The shadow: two columns right of the frame and the row under it.
  for (int row = 6; row <= 9; ++row) {
    EXPECT_EQ(PresentedAttr(42, row), 8) << row;
    EXPECT_EQ(PresentedAttr(43, row), 8) << row;
  }
  // The frame starts at column 27, so the shadow under it starts at 29. Column 28 still has the
  // background's 0x3B, colour 11 on 3 from OverAKnownScreen.
  EXPECT_EQ(PresentedAttr(29, 9), 8);
  EXPECT_EQ(PresentedAttr(28, 9), 0x3B);
}

TEST(ViewDesigns, PreviewWrapsScrollsPromptsAndTakesBothCodesOfTheKey) {
  TempBbs bbs;
  // 25 lines to show, the fifth one 80 characters wide: with its wrap row,
  // the empty row and the prompt, 28 rows are printed and the first three
  // scroll away.
  const std::string wide = "%F" + std::string(78, '=');
  std::string text = "; the statistics\n";
  for (int k = 1; k <= 25; ++k) text += (k == 5 ? wide : "line " + std::to_string(k) + "  %t") + "\r\n";
  WriteFileText(bbs.File("STAT.CFG"), text);

  // Starts as true so that a run which ends before the assignment fails the check.
  bool keyLeft = true;
  const RunResult r = RunHeadless({keys::Down, keys::Enter, keys::Up}, [&] {
    OverAKnownScreen(ui::ViewDesigns);
    keyLeft = platform::KeyPressed();
  });
  EXPECT_FALSE(r.scriptRanOut);
  EXPECT_EQ(r.keysLeft, 0u);
  EXPECT_FALSE(keyLeft) << "the scan code of the extended key is taken too";

  EXPECT_EQ(PresentedRowTrimmed(1), "line 4  All Files");
  // %F takes two columns but its value "1 File/s" takes eight, so six of the 78 = signs are
  // covered and 72 are left.
  EXPECT_EQ(PresentedText(1, 2, 80), "1 File/s" + std::string(72, '='));
  EXPECT_EQ(PresentedRowTrimmed(3), "") << "the wrap of the 80-character line";
  for (int k = 6; k <= 25; ++k) EXPECT_EQ(PresentedRowTrimmed(k - 2), "line " + std::to_string(k) + "  All Files");
  EXPECT_EQ(PresentedRowTrimmed(24), "");
  EXPECT_EQ(PresentedRowTrimmed(25), "Press any key to return Dorvandine Configuration...");
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column) ASSERT_EQ(PresentedAttr(column, row), 0x07) << column << "," << row;
}

// With no line stored the preview still prints its empty row and the prompt, so the prompt lands
// on row 2. Both an empty file and one of comments alone come to zero lines.
TEST(ViewDesigns, EmptyDesignsShowAnEmptyRowThenThePrompt) {
  for (const std::string text : {"", ";only\n;comments\n"}) {
    TempBbs bbs;
    WriteFileText(bbs.File("area.cfg"), text);
    RunHeadless({keys::Enter, keys::Esc}, [] { OverAKnownScreen(ui::ViewDesigns); });
    EXPECT_EQ(PresentedRowTrimmed(1), "") << text;
    EXPECT_EQ(PresentedRowTrimmed(2), "Press any key to return Dorvandine Configuration...") << text;
    EXPECT_EQ(PresentedRowTrimmed(3), "") << text;
  }
}

TEST(ViewDesigns, TheSameFileTwiceGivesTheSameScreen) {
  TempBbs bbs;
  WriteFileText(bbs.File("Area.Cfg"), "%N  %#\n%N  %#  %n\n\n" + std::string(79, '-') + "%\n");
  platform::TextPageBytes first{};
  const RunResult r = RunHeadless({keys::Enter, keys::Space, keys::Enter, keys::Space}, [&] {
    screen::InitScreen();
    ui::ViewDesigns();
    // Copied here because the second run replaces the presented page.
    first = Headless().Presented();
    ui::ViewDesigns();
  });
  EXPECT_FALSE(r.scriptRanOut);
  // In "%N  %#" the name starts at the first character and the number at the fifth. The number's
  // value is three columns wide, "1" and two blanks, so it replaces characters 5 to 7 of the name,
  // which goes on from index 7.
  EXPECT_EQ(PresentedRowTrimmed(1), kName.substr(0, 4) + "1  " + kName.substr(7));
  EXPECT_EQ(PresentedText(1, 4, 80), std::string(79, '-') + "%");
  EXPECT_EQ(std::memcmp(first.bytes, Headless().Presented().bytes, sizeof first.bytes), 0);
}

TEST(ViewDesigns, AMissingDesignEndsThroughErrorNine) {
  TempBbs bbs;
  WriteFileText(bbs.File("area.cfg"), "only the other one\n");
  const RunResult r = RunHeadless({keys::Down, keys::Enter}, [&] {
    // The error path saves the settings in the start-up directory before it ends, so both the
    // directory and a default record have to be set up first.
    platform::StartupDirectory.Take(bbs.Path());
    config::SetDefaultConfig();
    ui::ViewDesigns();
  });
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_FALSE(r.scriptRanOut);
  EXPECT_EQ(PageText(10, 7, 48), " Unable to read Design file (AREA.CFG/STAT.CFG) ");
}

TEST(SampleDesigns, TheBundledDesignsShowEveryCodeOfTheirKind) {
  const std::string sample = DVCFG_SAMPLE_DIR;
  TempBbs bbs;  // the editor runs on a copy of the sample, never on the sources
  struct Case {
    const char* file;
    DesignKind kind;
    std::string letters;
  };
  for (const Case& c : {Case{"AREA.CFG", DesignKind::kArea, "N#"}, Case{"STAT.CFG", DesignKind::kStat, "NKMFT#"}}) {
    const std::vector<unsigned char> bytes = ReadFileBytes(sample + "/" + c.file);
    ASSERT_FALSE(bytes.empty()) << c.file;
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\r'), 0) << c.file;
    ui::ResetProgramState();
    screen::InitScreen();
    WriteFileBytes(bbs.File(c.file), bytes);
    ui::LoadDesign(c.file);
    std::string shown;
    for (int n = 1; n <= DesignLineCount; ++n) shown += std::string(DesignLines[n].View()) + "\n";
    for (char letter : c.letters)
      EXPECT_NE(shown.find(std::string("%") + letter), std::string::npos) << c.file << " %" << letter;
    ui::RenderDesign(c.kind);
    // A code the kind does not know keeps its %, so a page without one shows that the codes in the
    // file belong to its kind.
    EXPECT_EQ(PageDump().find('%'), std::string::npos) << c.file << "\n" << PageDump();
    ui::ResetProgramState();
  }
}

TEST(ViewDesigns, FromTheMainMenuTheKeyThatEndsThePreviewGoesNoFurther) {
  TempBbs bbs;
  WriteFileText(bbs.File("AREA.CFG"), "%N\n");
  // Title key; "View Designs"; AREA.CFG; Esc ends the preview only; Esc ends
  // the menu; "n" answers the save prompt.
  const RunResult r = RunHeadless(keys::Seq({{keys::Space, keys::Down, keys::Down, keys::Down, keys::Enter},
                                             {keys::Enter, keys::Esc, keys::Esc, keys::Char('n')}}));
  EXPECT_EQ(r.exitCode, 0);
  // If the Esc that ends the preview also reached the menu, the next Esc would answer the save
  // prompt and 'n' would be left unread.
  EXPECT_EQ(r.keysLeft, 0u);
  EXPECT_EQ(PageRowTrimmed(1), "Thank you for using Dorvandine 1.30 !");
}

}  // namespace
