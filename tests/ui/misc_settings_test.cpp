/*
 * Drives the settings screen with scripted keys and checks the text page, the global config record
 * and the bytes of DV.CFG. Screen tests pass ui::EditMiscSettings to RunScreen, some with a
 * function that plants record values, and let the script run out so the page can be read as the
 * last key left it. File tests use RunHeadless, through the menu or with a small program of their
 * own, and compare the saved bytes with a full expected record. Item k stands on row k + 5, with
 * its label in columns 5 to 15, the bracket in 16 and the value from 17.
 */
#include "ui/misc_settings.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// The high hex digit of an attribute is the background and the low one the foreground: 0x19 is
// colour 9 on colour 1.
constexpr std::uint8_t kLabel = 0x19;      // light blue on blue
constexpr std::uint8_t kHighlight = 0x09;  // light blue on black
constexpr std::uint8_t kValue = 0x17;      // light grey on blue
constexpr std::uint8_t kEditing = 0x71;    // blue on light grey


// The keys that put the highlight on item k from item 1 and press ENTER.
std::vector<KeyEvent> Choose(int fromItem, int item) {
  // At most one of the two loops runs. Choose(1, 5) gives four Downs and ENTER, Choose(5, 4) gives
  // one Up and ENTER, and equal items give ENTER alone. fromItem must be where the highlight
  // really is, or the keys end on another item.
  std::vector<KeyEvent> out;
  for (int i = fromItem; i < item; ++i) out.push_back(keys::Down);
  for (int i = fromItem; i > item; --i) out.push_back(keys::Up);
  out.push_back(keys::Enter);
  return out;
}

// n must not be negative: the cast would turn it into a huge size and the string constructor would
// throw.
std::string Blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

TEST(MiscSettings, OpeningShowsTheBoxRowsValuesListAndHelp) {
  const RunResult r = RunScreen(ui::EditMiscSettings, {});
  ASSERT_TRUE(r.scriptRanOut);

  // Character codes of the single-line box corners in code page 437. They fix the box at columns 4
  // to 74 and rows 5 to 14, which the row checks below build on.
  EXPECT_EQ(CellChar(4, 5), 218);
  EXPECT_EQ(CellChar(74, 5), 191);
  EXPECT_EQ(CellChar(4, 14), 192);
  EXPECT_EQ(CellChar(74, 14), 217);
  EXPECT_EQ(CellAttr(75, 6), 8) << "shadow right of the box";
  EXPECT_EQ(CellAttr(6, 15), 8) << "shadow under the box";

  const std::string missing = " -=[ This File Can Be ReQuested From The SysOp ! =- ";
  // Each row is 69 characters, the inside of the box. A text row is 12 up to and including the
  // bracket, 55 for the value and 2 for the closing bracket and a blank; with a border on both
  // sides that makes the 71 cells compared below.
  const std::string rows[8] = {
      "RA Path    [" + Blanks(55) + "] ",
      "Banner     [" + Blanks(55) + "] ",
      "New Files  [" + Blanks(55) + "] ",
      "Days Back  [30]" + Blanks(54),
      "Missing    [" + missing + Blanks(3) + "] ",
      "Statistics [Everywhere]" + Blanks(46),
      "RA Version [1.xx      ]" + Blanks(46),
      "Log-File   [DV.LOG" + Blanks(49) + "] ",
  };
  for (int k = 1; k <= 8; ++k) {
    SCOPED_TRACE(k);
    const int row = k + 5;
    EXPECT_EQ(PageText(4, row, 71), "\xB3" + rows[k - 1] + "\xB3");
    EXPECT_EQ(CellAttr(5, row), k == 1 ? kHighlight : kLabel);
    EXPECT_EQ(CellAttr(15, row), k == 1 ? kHighlight : kLabel);
    EXPECT_EQ(CellAttr(16, row), kLabel) << "the bracket";
  }
  // The value colour covers the value's own cells: "30" fills columns 17 and 18, so the bracket in
  // 19 is back in the label colour. The version text is padded to ten cells and so reaches column
  // 26.
  EXPECT_EQ(CellAttr(17, 9), kValue);
  EXPECT_EQ(CellAttr(18, 9), kValue);
  EXPECT_EQ(CellAttr(19, 9), kLabel);
  EXPECT_EQ(CellAttr(17, 11), kValue);
  EXPECT_EQ(CellAttr(26, 12), kValue);
  // The colour is the sole way to tell this, because a blank written as a value and an untouched
  // blank have the same character.
  EXPECT_EQ(CellAttr(17, 6), kLabel) << "an empty path writes no value cell";

  EXPECT_EQ(PageText(4, 20, 54), " In this menu you will organize the Filenames/+Paths  ");
  EXPECT_EQ(PageText(4, 21, 70), " you can also adjust here how many days back to create a NewFiles List");
  EXPECT_EQ(CellAttr(5, 20), 0x4F);
  EXPECT_EQ(PageText(36, 19, 8), "Help Box");
}

TEST(MiscSettings, EveryEditLandsInItsBytesOfTheSavedFile) {
  TempBbs bbs;
  using namespace keys;
  // Each action leaves the list on its item, so one Down reaches the next.
  const std::vector<KeyEvent> script = Seq({
      {Char(' '), Enter},  // title, then "Miscellaneous" in the menu
      {Enter}, Text("C:\\RA\\"), {Enter},
      {Down, Enter}, Text("C:\\BANNER.TXT"), {Enter},
      {Down, Enter}, Text("NEW.TXT"), {Enter},
      {Down, Enter}, Text("7"), {Enter},
      {Down, Enter}, Text("gone"), {Enter},
      {Down, Enter},  // statistics 2 -> 0
      {Down, Enter},  // version 1.0 -> 2.0
      {Down, Enter}, Text("C:\\DV\\DV.LOG"), {Enter},
      {Esc, Esc, Char('Y')},
  });
  const RunResult r = RunHeadless(script);
  ASSERT_EQ(r.exitCode, 0) << r.report;
  EXPECT_EQ(r.keysLeft, 0u);

  // Starting from the default record and changing just the edited bytes also proves that the edits
  // touch nothing else in the file.
  std::vector<unsigned char> expected = DefaultRecordBytes();
  // A text field is stored as a length byte followed by its characters. Bytes behind the new text
  // are left alone here, as the screen must leave them: "gone" overwrites four characters and the
  // rest of the old message remains.
  auto put = [&](std::size_t offset, const std::string& text) {
    expected[offset] = static_cast<unsigned char>(text.size());
    std::memcpy(&expected[offset + 1], text.data(), text.size());
  };
  expected[6] = 0x82;  // RaVersion 2.0
  put(12, "C:\\RA\\");
  put(68, "C:\\BANNER.TXT");
  put(3284, "NEW.TXT");
  // Numbers take two bytes, low byte first. Both 30 and 7 fit in the low byte, so the high byte at
  // 3341 stays zero; the same goes for the statistics value at 3398.
  expected[3340] = 7;
  put(3342, "gone");  // the old text's bytes behind the new length stay
  expected[3398] = 0;
  put(3400, "C:\\DV\\DV.LOG");
  EXPECT_EQ(ReadFileBytes(bbs.File("DV.CFG")), expected);
}

TEST(MiscSettings, TextFieldsEditAtTheirRowsWithTheirHelp) {
  struct Case {
    int item;
    const char* line1;
    const char* line2;
  };
  const Case cases[] = {
      {1, "Here enter the PATH where your Remote-Access *.RA files are.", ""},
      {2, "Here enter the Path+Filename of the Banner file you wish to attach.",
       "- This banner will be attached at the beginning of the List/s."},
      {3, "Here enter the Path+Filename of the NewFiles list.",
       "* Newfiles are gathered from the All The Lists' areas"},
      {4, "Here enter HOW MANY DAYS BACKWARDS to assume as New-Files.", ""},
      {5, "if file is MISSING - this string will be written.", ""},
      {8, "This is the LOG Path+File, it will contain all history/statistics.", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    // The script ends while the field waits for its first key.
    ASSERT_TRUE(RunScreen(ui::EditMiscSettings, Choose(1, c.item)).scriptRanOut);
    const int row = c.item + 5;
    // Days Back is a two-cell field and the texts have 55 cells, so the last editing cell is in
    // column 18 or 71 and the closing bracket in 19 or 72.
    const int width = c.item == 4 ? 2 : 55;
    EXPECT_EQ(CellAttr(17, row), kEditing);
    EXPECT_EQ(CellAttr(16 + width, row), kEditing);
    EXPECT_EQ(CellAttr(17 + width, row), kLabel) << "the closing bracket stays";
    EXPECT_EQ(CellChar(17 + width, row), ']');
    const std::string line1 = c.line1, line2 = c.line2;
    // Padding the expected line to 74 cells checks that the longer help of the list is wiped. An
    // empty second line must therefore show as blanks, not as leftovers.
    EXPECT_EQ(PageText(4, 20, 74), line1 + Blanks(74 - static_cast<int>(line1.size())));
    EXPECT_EQ(PageText(4, 21, 74), line2 + Blanks(74 - static_cast<int>(line2.size())));
  }
}

TEST(MiscSettings, EscInAFieldGivesBackTheOldValueAndReturnsToTheList) {
  using namespace keys;
  // The second Choose starts from 5 because ESC leaves the highlight on the item just edited. If
  // it moved, the single Up would open a different field and the Days Back checks would fail.
  const RunResult r =
      RunScreen(ui::EditMiscSettings, Seq({Choose(1, 5), Text("xyz"), {Esc}, Choose(5, 4), Text("9"), {Esc}}));
  ASSERT_TRUE(r.scriptRanOut);
  EXPECT_EQ(config::ConfigRecord.MissingText.View(), " -=[ This File Can Be ReQuested From The SysOp ! =- ");
  EXPECT_EQ(config::ConfigRecord.DaysBack.Get(), 30);
  EXPECT_EQ(CellAttr(5, 9), kHighlight) << "the list waits on the item just edited";
  EXPECT_EQ(PageText(16, 9, 4), "[30]");
}

TEST(MiscSettings, DaysBackIsEditedAsDigits) {
  using namespace keys;
  struct Case {
    const char* name;
    std::int16_t initial;
    std::vector<KeyEvent> keys;
    std::int16_t expected;
    // Five columns take in the cell behind the bracket. For 150 the last digit lands on the
    // bracket in column 19, giving "[150 "; after an edit to 42 the bracket has to be drawn again.
    std::string shown;  // columns 16 to 20 afterwards
  };
  const Case cases[] = {
      {"first key replaces", 30, Seq({Text("7"), {Enter}}), 7, "[7 ] "},
      {"both digits deleted", 30, {End, Backspace, Backspace, Enter}, 0, "[0 ] "},
      {"a letter and a digit", 30, Seq({Text("a5"), {Enter}}), 5, "[5 ] "},
      {"a third digit replaces the second", 30, Seq({Text("123"), {Enter}}), 13, "[13] "},
      {"digits behind a blank", 30, Seq({Text(" 4"), {Enter}}), 4, "[4 ] "},
      {"three digits from the file run over the bracket", 150, {Enter}, 150, "[150 "},
      {"three digits from the file, edited", 150, Seq({Text("42"), {Enter}}), 42, "[42] "},
      // Left as it was, a negative value from the file is not read back
      // through its digits (which would turn -5 into 5).
      {"negative from the file, ENTER at once", -5, {Enter}, -5, "[-5] "},
      {"negative from the file, ESC", -5, Seq({Text("9"), {Esc}}), -5, "[-5] "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult r = RunScreen(ui::EditMiscSettings, Seq({Choose(1, 4), c.keys}),
                                  [&] { config::ConfigRecord.DaysBack.Set(c.initial); });
    ASSERT_TRUE(r.scriptRanOut);
    EXPECT_EQ(config::ConfigRecord.DaysBack.Get(), c.expected);
    EXPECT_EQ(PageText(16, 9, 5), c.shown);
  }
}

// ENTER adds one, and exactly 2 goes to 0 instead. Values outside 0 to 2 are counted on without
// being pulled into range, so -2 needs two steps to become valid, while 7 moves further away.
TEST(MiscSettings, StatisticsStepsAndCountsDamagedValuesUpToZero) {
  struct Case {
    std::int16_t initial;
    int enters;
    std::int16_t expected;
    const char* shown;
  };
  const Case cases[] = {
      {2, 1, 0, "Nowhere   "},
      {2, 2, 1, "At the END"},
      {2, 3, 2, "Everywhere"},
      {2, 4, 0, "Nowhere   "},
      {7, 0, 7, "          "},   // no text for a damaged value
      {7, 1, 8, "          "},
      {3, 1, 4, "          "},   // 3 itself is not stepped to 0
      {-2, 1, -1, "          "},
      {-2, 2, 0, "Nowhere   "},
      {32767, 1, -32768, "          "},  // 16-bit wrap
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.initial << " after " << c.enters);
    std::vector<KeyEvent> script = Choose(1, 6);
    // Choose ends with an ENTER, which would already step the value. Removing it lets c.enters be
    // the exact number of steps, including none.
    script.pop_back();
    script.insert(script.end(), static_cast<std::size_t>(c.enters), keys::Enter);
    const RunResult r =
        RunScreen(ui::EditMiscSettings, script, [&] { config::ConfigRecord.StatisticsMode.Set(c.initial); });
    ASSERT_TRUE(r.scriptRanOut);
    EXPECT_EQ(config::ConfigRecord.StatisticsMode.Get(), c.expected);
    EXPECT_EQ(PageText(17, 11, 10), c.shown);
    EXPECT_EQ(CellAttr(5, 11), kHighlight);
  }
}

// The test is for exact equality with 1.0, byte for byte: 1.30, zero and -1.0 are not 1.0, so
// ENTER turns the first two into 1.0, and 1.30 and -1.0 are shown as "2.xx". Viewing without ENTER
// must leave the stored bytes as they are.
TEST(MiscSettings, RaVersionSwitchesBetweenOneAndTwo) {
  struct Case {
    config::Real48 initial;
    int enters;
    config::Real48 expected;
    const char* shown;
  };
  const config::Real48 zero{};
  const Case cases[] = {
      {config::kReal1_0, 0, config::kReal1_0, "1.xx      "},
      {config::kReal1_0, 1, config::kReal2_0, "2.xx      "},
      {config::kReal1_0, 2, config::kReal1_0, "1.xx      "},
      {config::kReal1_30, 0, config::kReal1_30, "2.xx      "},
      {config::kReal1_30, 1, config::kReal1_0, "1.xx      "},
      {zero, 1, config::kReal1_0, "1.xx      "},
      {{0x81, 0, 0, 0, 0, 0x80}, 0, {0x81, 0, 0, 0, 0, 0x80}, "2.xx      "},  // -1.0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.initial[0]) << " after " << c.enters);
    std::vector<KeyEvent> script = Choose(1, 7);
    script.pop_back();
    script.insert(script.end(), static_cast<std::size_t>(c.enters), keys::Enter);
    const RunResult r = RunScreen(ui::EditMiscSettings, script, [&] { config::ConfigRecord.RaVersion = c.initial; });
    ASSERT_TRUE(r.scriptRanOut);
    EXPECT_EQ(config::ConfigRecord.RaVersion, c.expected);
    EXPECT_EQ(PageText(17, 12, 10), c.shown);
  }
}

// The 57 cells run from the opening bracket in column 16 to the closing one in 72. The blanks that
// replace the old message keep the value colour up to column 71.
TEST(MiscSettings, ShorterTextLeavesBlanksToTheFieldWidth) {
  using namespace keys;
  ASSERT_TRUE(RunScreen(ui::EditMiscSettings, Seq({Choose(1, 5), Text("gone"), {Enter}})).scriptRanOut);
  EXPECT_EQ(PageText(16, 10, 57), "[gone" + Blanks(51) + "]");
  EXPECT_EQ(CellAttr(17, 10), kValue);
  EXPECT_EQ(CellAttr(71, 10), kValue);
}

TEST(MiscSettings, DamagedLengthByteIsShownToTheCapacityAndKeptUnlessEdited) {
  TempBbs bbs;
  std::vector<unsigned char> bytes = DefaultRecordBytes();
  bytes[12] = 200;  // RaPath: 55 characters at most
  for (int i = 13; i < 68; ++i) bytes[i] = static_cast<unsigned char>('A' + i % 26);
  // This byte is the banner's length. Reading or writing a 56th path character would run into it,
  // and the whole-file comparison would catch a write.
  bytes[68] = 'Z';  // the first byte of the next field
  WriteFileBytes(bbs.File("DV.CFG"), bytes);
  using namespace keys;

  // Shown to 55 characters, the bracket untouched; ENTER at once and ESC
  // after typing keep every byte.
  RunResult r = RunHeadless(Seq({{Char(' '), Enter}, {Enter}, {Enter}, {Enter}, Text("x"), {Esc},
                                 {Esc, Esc, Char('Y')}}));
  ASSERT_EQ(r.exitCode, 0);
  EXPECT_EQ(ReadFileBytes(bbs.File("DV.CFG")), bytes);

  // An edit writes the text back at its real length.
  r = RunHeadless(Seq({{Char(' '), Enter}, {Enter, End, Backspace, Enter}, {Esc, Esc, Char('Y')}}));
  ASSERT_EQ(r.exitCode, 0);
  std::vector<unsigned char> expected = bytes;
  expected[12] = 54;
  EXPECT_EQ(ReadFileBytes(bbs.File("DV.CFG")), expected);
}

TEST(MiscSettings, DamagedLengthByteShowsNoMoreThanTheCapacity) {
  ASSERT_TRUE(RunScreen(ui::EditMiscSettings, {}, [] {
                // The banner follows the path in the record, so a display that trusted the length
                // 200 would go on with the banner's length byte and its 'B' where the bracket and
                // the blank are expected.
                config::ConfigRecord.RaPath.length = 200;
                std::memset(config::ConfigRecord.RaPath.chars, 'A', 55);
                config::ConfigRecord.BannerFile.length = 1;
                config::ConfigRecord.BannerFile.chars[0] = 'B';
              }).scriptRanOut);
  EXPECT_EQ(PageText(16, 6, 58), std::string("[").append(55, 'A').append("] "));
}

// The Miscellaneous screen edits LogFile ("DV.LOG", item 8) in place, then
// the record is saved: the 56 bytes in DV.CFG are the field's bytes exactly
// as an in-place edit leaves them.
struct FieldCase {
  const char* name;
  std::vector<KeyEvent> keys;  // inside the field
  std::uint8_t length;
  std::string chars;  // the field's characters from position 1, zeros behind
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FieldCase. Failures then show the case name instead of a dump of the object.
void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.name; }

class FieldBytes : public ::testing::TestWithParam<FieldCase> {};

TEST_P(FieldBytes, AreTheInPlaceEditsBytes) {
  const FieldCase& c = GetParam();
  TempBbs bbs;
  // Seven Downs lead from item 1 to item 8. The keys of a case must close the field themselves,
  // since the ESC added afterwards is meant for the list.
  std::vector<KeyEvent> script(7, keys::Down);
  script.push_back(keys::Enter);
  script.insert(script.end(), c.keys.begin(), c.keys.end());
  script.push_back(keys::Esc);  // leaves the screen
  // The defaults are set before the screen opens, so each case starts from "DV.LOG", and the
  // record is saved once the screen has returned.
  const RunResult r = RunHeadless(script, [] {
    screen::InitScreen();
    config::SetDefaultConfig();
    ui::EditMiscSettings();
    config::SaveConfig();
  });
  ASSERT_EQ(r.exitCode, kReturned) << r.report;
  ASSERT_EQ(r.keysLeft, 0u);
  std::vector<unsigned char> want = DefaultRecordBytes();
  // The log file is the last field, so clearing to the end removes the default text, and c.chars
  // has to name every nonzero character expected, including those behind the length.
  std::fill(want.begin() + 3401, want.end(), 0);
  want[3400] = c.length;
  std::copy(c.chars.begin(), c.chars.end(), want.begin() + 3401);
  EXPECT_EQ(ReadFileBytes(bbs.File("DV.CFG")), want);
}

// Typing ABCDEFGH and then ESC puts back the six old characters and length 6 but leaves G and H
// behind, hence "DV.LOGGH". Del at the start shifts V.LOG left over DV.LO, and the old G in
// position 6 remains. The case names become parts of test names, so they must be unique and free
// of blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Keys, FieldBytes,
    ::testing::Values(
        FieldCase{"EnterAtOnce", {keys::Enter}, 6, "DV.LOG"},
        // What was typed past the old text stays behind the restored length.
        FieldCase{"TypeThenEsc", {keys::Char('A'), keys::Char('B'), keys::Char('C'), keys::Char('D'),
                                   keys::Char('E'), keys::Char('F'), keys::Char('G'), keys::Char('H'), keys::Esc},
                  6, "DV.LOGGH"},
        FieldCase{"TypeShorterThenEsc", {keys::Char('x'), keys::Esc}, 6, "DV.LOG"},
        // Backspace at the end shortens the text; the characters stay.
        FieldCase{"TypeThenBackspace", {keys::Char('A'), keys::Char('B'), keys::Char('C'), keys::Char('D'),
                                         keys::Char('E'), keys::Char('F'), keys::Char('G'), keys::Backspace,
                                         keys::Backspace, keys::Enter},
                  5, "ABCDEFG"},
        // Del moves the rest left and leaves the old last character behind.
        FieldCase{"DelAtTheStart", {keys::Home, keys::Del, keys::Enter}, 5, "V.LOGG"},
        FieldCase{"InsertInside", {keys::Right, keys::Right, keys::Char('X'), keys::Enter}, 7, "DVX.LOG"},
        FieldCase{"FirstKeyReplaces", {keys::Char('A'), keys::Char('B'), keys::Enter}, 2, "AB.LOG"},
        FieldCase{"OverwriteThenEsc", {keys::Ins, keys::Char('Z'), keys::Char('Z'), keys::Esc}, 6, "DV.LOG"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
