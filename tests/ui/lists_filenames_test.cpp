/*
 * Feeds scripted keys to the screen where the ten list file names are edited, then checks the text
 * page cell by cell and the names left in the record. All tests but one call the screen alone
 * through RunScreen; when the script runs out while the screen waits, the page still shows that
 * moment, so scriptRanOut is asserted before anything is read. The other test plays a whole editor
 * session and compares the saved DV.CFG byte for byte. List n stands on row n + 6, with its name
 * in columns 9 to 68.
 */
#include "ui/lists_filenames.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "config/config_file.h"
#include "config/config_record.h"
#include "harness.h"
#include "platform/headless/headless_backend.h"
#include "platform/page/text_page.h"
#include "screen/draw.h"
#include "screen/screen_stack.h"

using namespace testing_support;
using platform::CellAttr;
using platform::CellChar;
using platform::KeyEvent;
namespace keys = platform::keys;

namespace {

constexpr std::uint8_t kNumber = 0x17;     // light grey on blue
constexpr std::uint8_t kHighlight = 0x70;  // black on light grey
constexpr std::uint8_t kFrame = 0x19;      // light blue on blue
constexpr std::uint8_t kName = 0x17;
// Blue on light grey; while a name is edited it covers all 60 cells of the field, not just the
// typed text.
constexpr std::uint8_t kEditing = 0x71;


// n must not be negative: the cast would turn -1 into an enormous count.
std::vector<KeyEvent> Downs(int n) { return std::vector<KeyEvent>(static_cast<std::size_t>(n), keys::Down); }
std::string Blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

TEST(ListsFilenames, OpeningShowsBoxNumbersFramesNamesAndHelp) {
  const RunResult r = RunScreen(ui::EditListsFilenames, {}, [] {
    config::ConfigRecord.ListFile(1).Assign("C:\\LISTS\\ALLFILES.TXT");
    config::ConfigRecord.ListFile(10).Assign(std::string(60, 'N'));
  });
  ASSERT_TRUE(r.scriptRanOut);

  EXPECT_EQ(CellChar(4, 6), 218);
  EXPECT_EQ(CellChar(71, 6), 191);
  EXPECT_EQ(CellChar(4, 17), 192);
  EXPECT_EQ(CellChar(71, 17), 217);
  EXPECT_EQ(CellAttr(4, 6), 0x19);
  EXPECT_EQ(CellAttr(72, 7), 8) << "shadow right of the box";
  EXPECT_EQ(CellAttr(6, 18), 8) << "shadow under the box";

  for (int list = 1; list <= 10; ++list) {
    SCOPED_TRACE(list);
    const int row = list + 6;
    std::string name = list == 1 ? "C:\\LISTS\\ALLFILES.TXT" : list == 10 ? std::string(60, 'N') : "";
    const std::string number = list < 10 ? std::to_string(list) + " " : "10";
    // The 68 columns are frame, blank, two for the number, bracket, 60 for the name, bracket,
    // blank and frame: 4 to 71.
    EXPECT_EQ(PageText(4, row, 68),
              "\xB3 " + number + "[" + name + Blanks(60 - static_cast<int>(name.size())) + "] \xB3");
    EXPECT_EQ(CellAttr(6, row), list == 1 ? kHighlight : kNumber);
    EXPECT_EQ(CellAttr(8, row), kFrame);
    EXPECT_EQ(CellAttr(69, row), kFrame);
    if (!name.empty()) {
      // Column of the last character: names start in column 9, so the 21 characters of list 1 end
      // in column 29.
      EXPECT_EQ(CellAttr(8 + static_cast<int>(name.size()), row), kName);
    }
  }
  EXPECT_EQ(CellAttr(7, 16), kNumber) << "\"10\" takes columns 6 and 7";
  EXPECT_EQ(CellAttr(7, 7), kFrame) << "a one-digit number takes column 6 only";

  EXPECT_EQ(PageText(4, 20, 66), " In this section you will Enter the Paths+/Filenames of the lists.");
  EXPECT_EQ(PageText(4, 21, 74), Blanks(74));
  EXPECT_EQ(PageText(4, 22, 51), "* The 1st List is should be the main ALLFILES list.");
}

TEST(ListsFilenames, EditedNamesLandInTheirBytesOfTheSavedFile) {
  TempBbs bbs;
  using namespace keys;
  const std::string name4 = "C:\\LISTS\\LIST4.TXT";
  const std::string name10(60, 'L');  // a full field
  const std::vector<KeyEvent> script = Seq({
      {Char(' '), Down, Enter},  // title, then "Lists Filenames" in the menu
      Downs(3), {Enter}, Text(name4), {Enter},
      // The chooser starts on list 4 again: six more Downs reach list 10.
      Downs(6), {Enter}, Text(name10), Text("xy"), {Enter},
      {Esc, Esc, Char('Y')},
  });
  const RunResult r = RunHeadless(script);
  ASSERT_EQ(r.exitCode, 0) << r.report;
  EXPECT_EQ(r.keysLeft, 0u);

  std::vector<unsigned char> expected = DefaultRecordBytes();
  // Writes only the length byte and the text. The rest of the field keeps its default bytes, so
  // the saved file must still hold them behind a short name.
  auto put = [&](std::size_t offset, const std::string& text) {
    expected[offset] = static_cast<unsigned char>(text.size());
    std::memcpy(&expected[offset + 1], text.data(), text.size());
  };
  // Each field is a length byte and 60 characters, so list 4 starts at 2674 + 183 = 2857.
  put(2674 + 61 * 3, name4);
  put(2674 + 61 * 9, name10.substr(0, 59) + "y");  // typing at the width replaces the last character
  EXPECT_EQ(ReadFileBytes(bbs.File("DV.CFG")), expected);
}

TEST(ListsFilenames, EditingInPlaceThenTheChooserStartsOnThatList) {
  using namespace keys;
  // The script ends while the editor waits in list 4's field.
  ASSERT_TRUE(RunScreen(ui::EditListsFilenames, Seq({Downs(3), {Enter}, Text("NEW")})).scriptRanOut);
  // The unused part of an open field is filled with character 0xB0; the next run shows blanks
  // there once Enter has closed it.
  EXPECT_EQ(PageText(9, 10, 4), "NEW\xB0");
  EXPECT_EQ(CellAttr(9, 10), kEditing);
  EXPECT_EQ(CellAttr(68, 10), kEditing);
  EXPECT_EQ(CellChar(69, 10), ']');
  EXPECT_EQ(CellAttr(69, 10), kFrame);

  ASSERT_TRUE(RunScreen(ui::EditListsFilenames, Seq({Downs(3), {Enter}, Text("NEW"), {Enter}})).scriptRanOut);
  EXPECT_EQ(config::ConfigRecord.ListFile(4).View(), "NEW");
  EXPECT_EQ(PageText(8, 10, 62), "[NEW" + Blanks(57) + "]");
  EXPECT_EQ(CellAttr(9, 10), kName);
  EXPECT_EQ(CellAttr(6, 10), kHighlight);
  EXPECT_EQ(CellAttr(6, 7), kNumber);
}

TEST(ListsFilenames, EscInTheEditorKeepsTheName) {
  using namespace keys;
  ASSERT_TRUE(RunScreen(ui::EditListsFilenames, Seq({Downs(3), {Enter}, Text("other"), {Esc}}),
                        [] { config::ConfigRecord.ListFile(4).Assign("OLD.TXT"); })
                  .scriptRanOut);
  EXPECT_EQ(config::ConfigRecord.ListFile(4).View(), "OLD.TXT");
  EXPECT_EQ(PageText(8, 10, 62), "[OLD.TXT" + Blanks(53) + "]");
  EXPECT_EQ(CellAttr(6, 10), kHighlight);
}

TEST(ListsFilenames, ShorteningANameLeavesNoTraceOnScreen) {
  using namespace keys;
  // The first typed character clears the old text, so nine characters replace all fifty and the
  // cells behind them must turn blank.
  ASSERT_TRUE(RunScreen(ui::EditListsFilenames, Seq({Downs(3), {Enter}, Text("SHORT.TXT"), {Enter}}),
                        [] { config::ConfigRecord.ListFile(4).Assign(std::string(50, 'A')); })
                  .scriptRanOut);
  EXPECT_EQ(PageText(8, 10, 62), "[SHORT.TXT" + Blanks(51) + "]");
  // The record keeps the old bytes behind the new length.
  EXPECT_EQ(config::ConfigRecord.ListFile(4).length, 9);
  EXPECT_EQ(config::ConfigRecord.ListFile(4).At(10), 'A');
}

// A damaged length byte (200 in a field of 60) shows as the 60 characters
// and, once the field has been entered and left, is stored as them.
TEST(ListsFilenames, DamagedLengthByteIsShownAndStoredCutToTheCapacity) {
  using namespace keys;
  // Passed as the setup of each run, so the length is 200 again for every case and no earlier
  // repair carries over.
  auto damage = [] {
    config::CountedString<60>& name = config::ConfigRecord.ListFile(2);
    name.length = 200;
    std::memset(name.chars, 'D', 60);
  };
  ASSERT_TRUE(RunScreen(ui::EditListsFilenames, {}, damage).scriptRanOut);
  EXPECT_EQ(PageText(8, 8, 63), "[" + std::string(60, 'D') + "] ");
  EXPECT_EQ(config::ConfigRecord.ListFile(2).length, 200) << "only looking changes nothing";

  struct Case {
    const char* what;
    std::vector<KeyEvent> keys;
    std::uint8_t length;
  };
  // List 2 is one Down away. Leaving by Enter or Esc stores the text as it was cut on entry, so
  // 200 becomes 60 even when the typed x is dropped; End keeps the text for editing, and Backspace
  // then leaves 59.
  for (const Case& c : {Case{"Enter at once", {Down, Enter, Enter}, 60},
                        Case{"Esc after typing", {Down, Enter, Char('x'), Esc}, 60},
                        Case{"a character taken off", {Down, Enter, End, Backspace, Enter}, 59}}) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(RunScreen(ui::EditListsFilenames, c.keys, damage).scriptRanOut);
    EXPECT_EQ(config::ConfigRecord.ListFile(2).length, c.length);
    EXPECT_EQ(config::ConfigRecord.ListFile(2).View(), std::string(c.length, 'D'));
  }
}

}  // namespace
