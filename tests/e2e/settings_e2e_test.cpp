// Every setting changed through the screens in a real terminal: the eight
// items of the Miscellaneous screen and one list file name, typed (one
// character as UTF-8) and edited with the terminal's own cursor keys, then
// saved; DV.CFG must hold exactly the new values and nothing else changed,
// down to the bytes behind the texts' lengths and past the record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e_support.h"
#include "pty_terminal.h"
#include "screens_e2e_support.h"

namespace e2e {
namespace {

constexpr const char* kMiscHelp = " In this menu you will organize the Filenames/+Paths  ";
constexpr const char* kShade = "\u2591";  // an empty position of a field being edited

// The settings screen's list of labels, column 5, rows 6 to 13.
constexpr const char* kLabels[8] = {"RA Path    ", "Banner     ", "New Files  ", "Days Back  ",
                                    "Missing    ", "Statistics ", "RA Version ", "Log-File   "};

class Settings : public ::testing::Test {
 protected:
  // The list moves on to `item`, lit light blue on black.
  void Highlight(int item) {
    ASSERT_TRUE(t.SendKey(Key::kDown));
    ASSERT_TRUE(AwaitRow(t, 5, item + 5, {{kLabels[item - 1], 9, 0}}));
  }

  // After an action the value stands in light grey on blue, blanks behind it
  // up to the field's width, the general help is back and the list waits on
  // the same item.
  void ExpectValue(int item, const std::string& shown, std::size_t width) {
    const int row = item + 5;
    ASSERT_TRUE(AwaitRow(t, 17, row, {{shown + std::string(width - CellCount(shown), ' '), 7, 1}, {"]", 9, 1}}));
    ASSERT_TRUE(AwaitRow(t, 4, 20, {{kMiscHelp, 15, 4}}));
    ASSERT_TRUE(AwaitRow(t, 5, row, {{kLabels[item - 1], 9, 0}}));
  }

  // Enter on the lit text item: the field opens blue on light grey with the
  // shade behind the old text and the cursor on its first position, the
  // item's help shows; `typed` replaces the text (the first typed key empties
  // the field); Enter keeps it.
  void Retype(int item, const std::string& old, const std::string& typed, std::size_t width,
              const std::vector<std::string>& help) {
    const int row = item + 5;
    ASSERT_TRUE(t.SendKey(Key::kEnter));
    ASSERT_TRUE(AwaitField(t, 17, row, {{old, 1, 7}, {Repeat(kShade, width - CellCount(old)), 1, 7}}, 17));
    for (std::size_t k = 0; k < help.size(); ++k)
      ASSERT_TRUE(AwaitRow(t, 4, 20 + static_cast<int>(k), {{help[k], 15, 4}}));
    ASSERT_TRUE(t.SendKeys(typed));
    ASSERT_TRUE(AwaitRow(t, 17, row, {{typed, 1, 7}, {Repeat(kShade, width - CellCount(typed)), 1, 7}}));
    ASSERT_TRUE(t.SendKey(Key::kEnter));
    ExpectValue(item, typed, width);
  }

  TempBbs bbs;
  PtyTerminal t;
};

TEST_F(Settings, EveryFieldAndAListNameEditedLandInTheirBytesAndNothingElseChanges) {
  // A record with traces the editor must keep: bytes behind empty and short
  // texts, tags (one of them not 1), a longer list name, and bytes behind the
  // record.
  std::string before = DefaultConfig();
  before.replace(cfg::kRaPath + 1, 55, std::string(55, 'r'));
  before.replace(cfg::kBannerFile + 1, 55, std::string(55, 'b'));
  cfg::PutString(before, cfg::kNewFilesList, "OLD");
  cfg::PutString(before, cfg::ListFileOffset(1), "C:\\LISTS\\ALLFILES.TXT");
  const std::string oldList4 = "C:\\LISTS\\OLD-AND-LONGER-NAME.TXT";
  cfg::PutString(before, cfg::ListFileOffset(4), oldList4);
  before[cfg::TagOffset(3, 7)] = 1;
  before[cfg::TagOffset(10, 255)] = 9;
  WriteFile(bbs.File("DV.CFG"), before + "TRAILER-KEPT");

  StartProgram(t, bbs.Path());
  ASSERT_TRUE(WaitForTitle(t));
  ASSERT_TRUE(TitleToMenu(t));
  ASSERT_TRUE(t.SendKey(Key::kEnter));
  ASSERT_TRUE(AwaitRow(t, 5, 6, {{kLabels[0], 9, 0}}));
  ASSERT_TRUE(AwaitRow(t, 17, 8, {{"OLD", 7, 1}}));

  ASSERT_NO_FATAL_FAILURE(
      Retype(1, "", "C:\\BBS\\RA", 55, {"Here enter the PATH where your Remote-Access *.RA files are."}));
  ASSERT_NO_FATAL_FAILURE(Highlight(2));
  ASSERT_NO_FATAL_FAILURE(Retype(2, "", "C:\\BBS\\BANNER.TXT", 55,
                                 {"Here enter the Path+Filename of the Banner file you wish to attach.",
                                  "- This banner will be attached at the beginning of the List/s."}));
  ASSERT_NO_FATAL_FAILURE(Highlight(3));
  ASSERT_NO_FATAL_FAILURE(
      Retype(3, "OLD", "C:\\BBS\\NEWFILES.TXT", 55,
             {"Here enter the Path+Filename of the NewFiles list.",
              "* Newfiles are gathered from the All The Lists' areas"}));
  ASSERT_NO_FATAL_FAILURE(Highlight(4));
  ASSERT_NO_FATAL_FAILURE(
      Retype(4, "30", "14", 2, {"Here enter HOW MANY DAYS BACKWARDS to assume as New-Files."}));

  // Missing: reworked with the editing keys rather than retyped, so the
  // first typed key no longer empties it; it ends exactly full.
  ASSERT_NO_FATAL_FAILURE(Highlight(5));
  const std::string missing = " -=[ This File Can Be ReQuested From The SysOp ! =- ";
  ASSERT_EQ(missing.size(), 52u);
  ASSERT_TRUE(t.SendKey(Key::kEnter));
  ASSERT_TRUE(AwaitField(t, 17, 10, {{missing, 1, 7}, {Repeat(kShade, 3), 1, 7}}, 17));
  ASSERT_TRUE(AwaitRow(t, 4, 20, {{"if file is MISSING - this string will be written.", 15, 4}}));
  ASSERT_TRUE(t.SendKey(Key::kEnd));
  ASSERT_TRUE(AwaitField(t, 17, 10, {{missing, 1, 7}}, 17 + 52));
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(t.SendKey(Key::kBackspace));
  const std::string cut = " -=[ This File Can Be ReQuested From The SysOp !";
  ASSERT_TRUE(AwaitField(t, 17, 10, {{cut, 1, 7}, {Repeat(kShade, 7), 1, 7}}, 17 + 48));
  ASSERT_TRUE(t.SendKey(Key::kHome));
  ASSERT_TRUE(AwaitField(t, 17, 10, {{cut, 1, 7}}, 17));
  ASSERT_TRUE(t.SendKey(Key::kDel));
  ASSERT_TRUE(AwaitField(t, 17, 10, {{cut.substr(1), 1, 7}, {Repeat(kShade, 8), 1, 7}}, 17));
  ASSERT_TRUE(t.SendKey(Key::kIns));  // overwrite
  ASSERT_TRUE(t.SendKeys("<<"));
  const std::string overwritten = "<<[ This File Can Be ReQuested From The SysOp !";
  ASSERT_TRUE(AwaitField(t, 17, 10, {{overwritten, 1, 7}, {Repeat(kShade, 8), 1, 7}}, 19));
  ASSERT_TRUE(t.SendKey(Key::kIns));  // insert again
  ASSERT_TRUE(t.SendKey(Key::kEnd));
  ASSERT_TRUE(AwaitField(t, 17, 10, {{overwritten, 1, 7}}, 17 + 47));
  ASSERT_TRUE(t.SendKeys(" Demand\xC3\xA9"));  // é, as a UTF-8 terminal sends it
  const std::string full = overwritten + " Demand\u00E9";
  ASSERT_EQ(CellCount(full), 55u);
  ASSERT_TRUE(AwaitRow(t, 17, 10, {{full, 1, 7}, {"]", 9, 1}}));
  ASSERT_TRUE(t.SendKey(Key::kEnter));
  ASSERT_NO_FATAL_FAILURE(ExpectValue(5, full, 55));

  // The two stepped settings keep the general help and show their new value.
  ASSERT_NO_FATAL_FAILURE(Highlight(6));
  ASSERT_TRUE(AwaitRow(t, 17, 11, {{"Everywhere", 7, 1}}));
  ASSERT_TRUE(t.SendKey(Key::kEnter));
  ASSERT_NO_FATAL_FAILURE(ExpectValue(6, "Nowhere   ", 10));
  ASSERT_TRUE(t.SendKey(Key::kEnter));
  ASSERT_NO_FATAL_FAILURE(ExpectValue(6, "At the END", 10));
  ASSERT_NO_FATAL_FAILURE(Highlight(7));
  ASSERT_TRUE(AwaitRow(t, 17, 12, {{"1.xx      ", 7, 1}}));
  ASSERT_TRUE(t.SendKey(Key::kEnter));
  ASSERT_NO_FATAL_FAILURE(ExpectValue(7, "2.xx      ", 10));

  ASSERT_NO_FATAL_FAILURE(Highlight(8));
  ASSERT_NO_FATAL_FAILURE(Retype(8, "DV.LOG", "C:\\LOGS\\DV.LOG", 55,
                                 {"This is the LOG Path+File, it will contain all history/statistics."}));
  ASSERT_TRUE(t.SendKey(Key::kEsc));
  ASSERT_TRUE(AwaitPage(t, MenuPage(1)));

  // List 4's name, edited in its own field of the Lists Filenames screen;
  // the shorter new name leaves nothing of the old one on the screen.
  ASSERT_TRUE(t.SendKey(Key::kDown));
  ASSERT_TRUE(AwaitPage(t, MenuPage(2)));
  ASSERT_TRUE(t.SendKey(Key::kEnter));
  ASSERT_TRUE(AwaitRow(t, 6, 7, {{"1", 0, 7}}));
  ASSERT_TRUE(AwaitRow(t, 8, 10, {{"[", 9, 1}, {oldList4, 7, 1}, {std::string(28, ' '), 7, 1}, {"]", 9, 1}}));
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(t.SendKey(Key::kDown));
  ASSERT_TRUE(AwaitRow(t, 6, 10, {{"4", 0, 7}}));
  ASSERT_TRUE(t.SendKey(Key::kEnter));
  ASSERT_TRUE(AwaitField(t, 9, 10, {{oldList4, 1, 7}, {Repeat(kShade, 28), 1, 7}}, 9));
  const std::string newList4 = "C:\\LISTS\\NEW.TXT";
  ASSERT_TRUE(t.SendKeys(newList4));
  ASSERT_TRUE(AwaitField(t, 9, 10, {{newList4, 1, 7}, {Repeat(kShade, 44), 1, 7}}, 9 + 16));
  ASSERT_TRUE(t.SendKey(Key::kEnter));
  ASSERT_TRUE(AwaitRow(t, 8, 10, {{"[", 9, 1}, {newList4, 7, 1}, {std::string(44, ' '), 7, 1}, {"]", 9, 1}}));
  ASSERT_TRUE(AwaitRow(t, 6, 10, {{"4", 0, 7}}));
  ASSERT_TRUE(t.SendKey(Key::kEsc));
  ASSERT_TRUE(AwaitPage(t, MenuPage(2)));

  ASSERT_TRUE(MenuToSavePrompt(t));
  ASSERT_TRUE(t.SendKeys("y"));
  const auto status = t.WaitForExit(kScreenTimeout);
  ASSERT_TRUE(status) << t.ScreenDump();
  EXPECT_EQ(*status, ExitStatus::Exited(0));

  std::string want = before;
  cfg::PutString(want, cfg::kRaPath, "C:\\BBS\\RA");
  cfg::PutString(want, cfg::kBannerFile, "C:\\BBS\\BANNER.TXT");
  cfg::PutString(want, cfg::kNewFilesList, "C:\\BBS\\NEWFILES.TXT");
  cfg::PutInt16(want, cfg::kDaysBack, 14);
  // é is code page 437 character 130.
  cfg::PutString(want, cfg::kMissingText, "<<[ This File Can Be ReQuested From The SysOp ! Demand\x82");
  cfg::PutInt16(want, cfg::kStatisticsMode, 1);
  cfg::PutRaVersion(want, 2);
  cfg::PutString(want, cfg::kLogFile, "C:\\LOGS\\DV.LOG");
  cfg::PutString(want, cfg::ListFileOffset(4), newList4);
  EXPECT_TRUE(SameBytes(want + "TRAILER-KEPT", ReadFile(bbs.File("DV.CFG"))));
}

}  // namespace
}  // namespace e2e
