/*
 * Runs the line editor against scripted keys and checks the text it returns, the cells it draws
 * and where the cursor stands. Each test goes through the fixture's Edit, which loads the script
 * into a recording backend, calls EditLine at a fixed place and hands back the resulting text. The
 * backend notes the cursor at each Present, and its copy of the page shows the field as it looked
 * during editing. The live page, read after Edit has returned, shows what the editor leaves
 * behind. Each script has to end with Enter or Esc, as these are the keys that close the field.
 */
#include "screen/line_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"
#include "platform/page/console.h"
#include "platform/headless/headless_backend.h"
#include "platform/page/text_page.h"
#include "screen/draw.h"

using platform::CellAttr;
using platform::CellChar;
using platform::KeyEvent;
using testing_support::PageText;
namespace keys = platform::keys;

namespace {

// A scripted keyboard that also notes, each time the editor waits for a key,
// where the hardware cursor stands and whether it is shown.
class RecordingBackend : public platform::HeadlessBackend {
 public:
  struct Wait {
    int column;  // 1-based
    int row;
    bool cursorVisible;
  };
  std::vector<Wait> waits;
  // Lets the base class take its copy of the page first, then adds one entry, so the number of
  // waits equals the number of Present calls. The console position counts from 0 and is raised by
  // 1 to match kColumn and kRow.
  void Present() override {
    HeadlessBackend::Present();
    waits.push_back({platform::Console.x + 1, platform::Console.y + 1, platform::CursorShape.Visible()});
  }
};

constexpr int kColumn = 10;
constexpr int kRow = 5;
// An attribute is background * 16 + foreground. Edit passes the colours 1 and 7, which give 7 * 16
// + 1 = 0x71 while editing and, swapped, 1 * 16 + 7 = 0x17 afterwards.
constexpr std::uint8_t kEditing = 0x71;  // blue on light grey
constexpr std::uint8_t kAfter = 0x17;    // light grey on blue

class LineEditor : public testing_support::ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    platform::InstallBackend(&backend_);
  }
  // Undoes SetUp in reverse order. The platform holds a plain pointer to backend_, a member of
  // this fixture, so it has to be withdrawn before the fixture is destroyed.
  void TearDown() override {
    platform::InstallBackend(nullptr);
    ToolkitTest::TearDown();
  }

  // Edits `initial` in a field of the width at (kColumn, kRow); returns the
  // text on return.
  std::string Edit(const std::string& initial, int width, const std::vector<KeyEvent>& script) {
    // A test may call Edit several times on the same backend; without this, waits would still hold
    // the entries of earlier calls.
    backend_.waits.clear();
    backend_.Script(script);
    base::Text255 text{};
    text.Assign(initial);
    screen::EditLine(kColumn, kRow, 1, 7, width, text);
    // An expectation rather than an assertion, because the ASSERT macros return without a value
    // and cannot be used in a function that returns a string.
    EXPECT_EQ(backend_.KeysLeft(), 0u) << "the editor ended before the script did";
    return std::string(text.View());
  }

  RecordingBackend backend_;
};

struct EditCase {
  const char* name;
  const char* initial;
  int width;
  std::vector<KeyEvent> keys;  // an Enter or Esc is added
  const char* expected;
  // May exceed the width: a text longer than its field puts the cursor behind the last character
  // once the position reaches the width, as with "12345" in width 2, where two Rights give 5.
  int cursor;  // the cursor's position in the field (0 = first) at the closing key
};

TEST_F(LineEditor, KeySequencesGiveTextAndCursor) {
  using namespace keys;
  // One case traced: "abcd" with End, Ins, Left, Backspace, X. The cursor goes to 4, Ins switches
  // to overwrite, Left gives 3, Backspace moves to 2 and blanks the "c" ("ab d"), and X fills the
  // blank, giving "abXd" with the cursor at 3. In insert mode the same Backspace would close the
  // gap instead.
  const EditCase cases[] = {
      {"first typed key replaces the field", "C:\\RA\\", 55, Text("x"), "x", 1},
      {"an extended key first makes typing insert", "C:\\RA", 55, Seq({{Right}, Text("x")}), "Cx:\\RA", 2},
      {"Up, PgDn and F1 count as edits and go on", "abc", 55, Seq({{Up, PgDn, F1}, Text("x")}), "xabc", 1},
      {"Backspace first keeps the first-key rule", "abc", 55, Seq({{Backspace}, Text("x")}), "x", 1},
      {"Bell and 255 are ignored, also as the first key", "abc", 55, {Char(7), Char(255), Char('x')}, "x", 1},
      {"Bell and 255 inside the text", "abc", 55, {Right, Char(7), Char(255), Char('x')}, "axbc", 2},
      {"Left stops at 0, Right at the end", "ab", 55, {Left, Right, Right, Right, Char('x')}, "abx", 3},
      {"Home after End", "abc", 55, {End, Home, Char('x')}, "xabc", 1},
      {"Backspace in insert mode removes", "abcd", 55, {End, Left, Backspace}, "abd", 2},
      {"Backspace at position 0 does nothing", "abcd", 55, {Home, Backspace}, "abcd", 0},
      {"Backspace in overwrite mode blanks, then typing replaces", "abcd", 55,
       {End, Ins, Left, Backspace, Char('X')}, "abXd", 3},
      {"Del under the cursor", "abc", 55, {Home, Del}, "bc", 0},
      {"Del on the last character", "abc", 55, {End, Left, Del}, "ab", 2},
      {"Del behind the end does nothing", "abc", 55, {End, Del}, "abc", 3},
      {"insert into a full field drops", "abcd", 4, {Home, Right, Char('x'), Char('y')}, "abcd", 1},
      {"behind the end of a full field replaces the last, insert mode", "abcd", 4, {End, Char('x'), Char('y')},
       "abcy", 4},
      {"behind the end of a full field replaces the last, overwrite mode", "abcd", 4,
       {Ins, End, Char('x'), Char('y')}, "abcy", 4},
      {"overwrite replaces, then appends up to the width", "abc", 5, Seq({{Ins, Home}, Text("WXYZQR")}), "WXYZR",
       5},
      {"typing after the first-key rule grows to the width", "", 3, Text("abcde"), "abe", 3},
      {"Ins twice is insert again", "abc", 55, {Ins, Ins, Home, Char('x')}, "xabc", 1},
      {"Tab and other control codes are characters", "", 55, {Tab, Char(1), Char(26)}, "\t\x01\x1A", 3},
      {"code page 437 characters", "", 55, Text("\x82\xFE"), "\x82\xFE", 2},
      {"a text longer than the width does not grow", "123", 2, {Home, Char('x')}, "123", 0},
      {"a text longer than the width: End then typing replaces the last", "123", 2, {End, Char('x')}, "12x", 3},
      {"a text longer than the width: first key still empties it", "123", 2, Text("7"), "7", 1},
      {"a text longer than the width: the cursor at the width shows behind the last", "12345", 2, {Right, Right},
       "12345", 5},
      {"Enter at once", "abc", 55, {}, "abc", 0},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<KeyEvent> script = c.keys;
    // The table's scripts hold no closing key; without one the editor would still be waiting when
    // the script is used up.
    script.push_back(Enter);
    EXPECT_EQ(Edit(c.initial, c.width, script), c.expected);
    // Has to stop the test here, since back() on an empty vector is undefined.
    ASSERT_FALSE(backend_.waits.empty());
    // The last wait is the one Enter answers, so it shows the cursor after all keys of the case
    // have taken effect.
    const RecordingBackend::Wait last = backend_.waits.back();
    EXPECT_EQ(last.column, kColumn + c.cursor);
    EXPECT_EQ(last.row, kRow);
  }
}

TEST_F(LineEditor, EscGivesBackTheTextFromEntry) {
  using namespace keys;
  // The edits go from "xyz" over "xy" to "y" before Esc drops them, so even a field replaced by
  // its first key comes back whole.
  EXPECT_EQ(Edit("C:\\RA", 55, Seq({Text("xyz"), {End, Backspace, Home, Del, Esc}})), "C:\\RA");
  EXPECT_EQ(Edit("", 5, Seq({Text("abc"), {Esc}})), "");
  EXPECT_EQ(Edit("abc", 55, {Esc}), "abc");
}

TEST_F(LineEditor, InsStartsEachCallAfreshInInsertMode) {
  using namespace keys;
  // Overwrite mode puts the x over the "a". The second call has the same keys without Ins and
  // inserts, so the mode does not outlive a call.
  EXPECT_EQ(Edit("abc", 55, {Ins, Home, Char('x'), Enter}), "xbc");
  EXPECT_EQ(Edit("abc", 55, {Home, Char('x'), Enter}), "xabc");
}

TEST_F(LineEditor, FieldShowsTextAndFillWhileEditingAndSwappedColoursAfter) {
  using namespace keys;
  screen::WriteAt(kColumn + 8, kRow, 0, 4, "#");  // behind the field: never touched
  EXPECT_EQ(Edit("abcdef", 8, {End, Backspace, Backspace, Backspace, Enter}), "abc");

  // While a key is awaited the field shows the text, the fill behind it, and
  // the cursor; the page as presented at the last wait:
  const platform::TextPageBytes& shown = backend_.Presented();
  auto shownChar = [&](int column) { return shown.bytes[platform::CellOffset(column, kRow)]; };
  // Each cell is two bytes, the character and then its attribute.
  auto shownAttr = [&](int column) { return shown.bytes[platform::CellOffset(column, kRow) + 1]; };
  const std::string expected = "abc\xB0\xB0\xB0\xB0\xB0";
  for (int i = 0; i < 8; ++i) {
    // Plain char may be signed, and then 0xB0 would compare as a negative number against the
    // page's byte.
    EXPECT_EQ(shownChar(kColumn + i), static_cast<unsigned char>(expected[i])) << i;
    EXPECT_EQ(shownAttr(kColumn + i), kEditing) << i;
  }
  for (const RecordingBackend::Wait& w : backend_.waits) EXPECT_TRUE(w.cursorVisible);

  // Afterwards: the text on the swapped colours, blanks to the width, the
  // cursor hidden and the text cursor keeping the swapped colours.
  EXPECT_EQ(PageText(kColumn, kRow, 9), "abc     #");
  for (int i = 0; i < 8; ++i) EXPECT_EQ(CellAttr(kColumn + i, kRow), kAfter) << i;
  EXPECT_EQ(CellAttr(kColumn + 8, kRow), 0x04);
  EXPECT_FALSE(platform::CursorShape.Visible());
  EXPECT_EQ(screen::TextCursor.foreground, 7);
  EXPECT_EQ(screen::TextCursor.background, 1);
}

TEST_F(LineEditor, EmptyTextShowsOnlyFillWithTheCursorOnTheFirst) {
  EXPECT_EQ(Edit("", 3, {keys::Enter}), "");
  EXPECT_EQ(backend_.waits.at(0).column, kColumn);
  const platform::TextPageBytes& shown = backend_.Presented();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(shown.bytes[platform::CellOffset(kColumn + i, kRow)], 176);
  // The cell right behind the field still has the 0 it started with, so the fill stops exactly at
  // the width.
  EXPECT_EQ(shown.bytes[platform::CellOffset(kColumn + 3, kRow)], 0);
  EXPECT_EQ(PageText(kColumn, kRow, 3), "   ");
}

TEST_F(LineEditor, TextLongerThanTheWidthIsShownWholeWithoutFill) {
  using namespace keys;
  // End takes the position to 5, past the width of 2, yet all five characters stay and are drawn
  // beyond the field.
  EXPECT_EQ(Edit("12345", 2, {End, Enter}), "12345");
  // Cursor behind the last character once it stands at or past the width.
  EXPECT_EQ(backend_.waits.back().column, kColumn + 5);
  const platform::TextPageBytes& shown = backend_.Presented();
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(shown.bytes[platform::CellOffset(kColumn + i, kRow)], '1' + i);
    EXPECT_EQ(shown.bytes[platform::CellOffset(kColumn + i, kRow) + 1], kEditing);
  }
  // The sixth cell was never written and holds 0. The NUL is appended separately because a string
  // built from a literal would end before it.
  EXPECT_EQ(PageText(kColumn, kRow, 6), std::string("12345") + '\0');
  EXPECT_EQ(CellAttr(kColumn + 4, kRow), kAfter);
}

TEST_F(LineEditor, ExtendedKeysArriveAsZeroThenScanCode) {
  // The Home key as two reads of the keyboard: 0 then 71; the 71 must not be
  // taken as a typed 'G'.
  EXPECT_EQ(Edit("abc", 55, {keys::Home, keys::Char('x'), keys::Enter}), "xabc");
  // Home takes two reads, x and Enter one each: four reads, but only three waits.
  EXPECT_EQ(backend_.waits.size(), 3u) << "one wait per key, the scan code comes without waiting";
}

}  // namespace
