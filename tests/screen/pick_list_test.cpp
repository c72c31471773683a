#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "config/config_record.h"
#include "harness.h"
#include "platform/page/text_page.h"
#include "screen/draw.h"
#include "screen/pick_list.h"

using namespace screen;
using platform::CellAttr;
using platform::CellChar;
using platform::KeyEvent;
using testing_support::PageText;
using testing_support::RunHeadless;
namespace keys = platform::keys;

namespace {

// Every list here stands at column 10, row 3: normal 7 on 1 (attribute
// 0x17), highlight 0 on 7 (0x70).
constexpr int kCol = 10, kRow = 3;
constexpr std::uint8_t kNormal = 0x17, kHighlight = 0x70;

std::string ItemText(int k) {
  char text[8];
  std::snprintf(text, sizeof text, "I%03d", k);
  return text;
}

void FillItems(int count, int rows) {
  for (int k = 1; k <= count; ++k) ItemTable[k].Assign(ItemText(k));
  ItemCount = static_cast<std::uint8_t>(count);
  VisibleRows = static_cast<std::uint8_t>(rows);
}

// The window as the page shows it once the keys are applied: the item on the
// first row, the row with the highlight, and the selection ENTER gives back.
struct Window {
  int top, cursorRow, selected;
  bool operator==(const Window&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Window& w) {
  return os << "{top " << w.top << ", row " << w.cursorRow << ", selected " << w.selected << "}";
}

// The highlighted row of a list of `rows` rows, 0 for none; fails on two.
int HighlightedRow(int rows) {
  int found = 0;
  for (int r = 1; r <= rows; ++r)
    if (CellAttr(kCol, kRow + r - 1) == kHighlight) {
      EXPECT_EQ(found, 0) << "two highlighted rows";
      found = r;
    }
  return found;
}

Window RunPick(int count, int rows, std::uint8_t start, const std::vector<KeyEvent>& script) {
  std::uint8_t selection = start;
  const auto result = RunHeadless(keys::Seq({script, {keys::Enter}}), [&] {
    FillItems(count, rows);
    PickList(kCol, kRow, 7, 1, 0, 7, 0, selection);
  });
  EXPECT_FALSE(result.scriptRanOut);
  EXPECT_EQ(result.keysLeft, 0u);
  Window w{std::atoi(PageText(kCol + 1, kRow, 3).c_str()), HighlightedRow(rows), selection};
  // The highlight stands on the row that shows the selected item.
  if (w.cursorRow > 0) {
    EXPECT_EQ(PageText(kCol, kRow + w.cursorRow - 1, 4), ItemText(w.selected));
  }
  return w;
}

struct KeyCase {
  const char* what;
  int count, rows;
  std::uint8_t start;
  std::vector<KeyEvent> keys;
  Window expected;
};

std::vector<KeyEvent> Times(int n, KeyEvent key) { return std::vector<KeyEvent>(static_cast<std::size_t>(n), key); }

TEST(PickList, KeysMoveTheWindowAsTheKeyTableSays) {
  const KeyCase cases[] = {
      // A chooser: as many items as rows, so the window never moves.
      {"start 0", 10, 10, 0, {}, {1, 1, 1}},
      {"start 4", 10, 10, 4, {}, {1, 4, 4}},
      {"Down on the last row", 10, 10, 10, {keys::Down}, {1, 10, 10}},
      {"Up on the first row", 10, 10, 1, {keys::Up}, {1, 1, 1}},
      {"PgDn on a chooser", 10, 10, 3, {keys::PgDn}, {1, 10, 10}},
      {"End on a chooser", 10, 10, 3, {keys::End}, {1, 10, 10}},
      {"PgUp on a chooser", 10, 10, 7, {keys::PgUp}, {1, 1, 1}},
      {"Home on a chooser", 10, 10, 7, {keys::Home}, {1, 1, 1}},
      // 25 items, 10 rows: PgDn by a page, then onto the last page, then
      // onto the last item; PgUp back by a page, then to the top.
      {"PgDn", 25, 10, 1, {keys::PgDn}, {11, 1, 11}},
      {"PgDn x2", 25, 10, 1, Times(2, keys::PgDn), {16, 1, 16}},
      {"PgDn x3", 25, 10, 1, Times(3, keys::PgDn), {16, 10, 25}},
      {"PgDn x3 PgUp", 25, 10, 1, keys::Seq({Times(3, keys::PgDn), {keys::PgUp}}), {6, 10, 15}},
      {"PgDn x3 PgUp x2", 25, 10, 1, keys::Seq({Times(3, keys::PgDn), Times(2, keys::PgUp)}), {1, 1, 1}},
      {"PgDn keeps the row", 25, 10, 5, {keys::PgDn}, {11, 5, 15}},
      {"PgDn onto the last page", 25, 10, 5, Times(2, keys::PgDn), {16, 1, 16}},
      {"PgDn with exactly two pages ahead", 21, 10, 1, {keys::PgDn}, {12, 1, 12}},
      {"PgDn with more than two pages ahead", 22, 10, 1, {keys::PgDn}, {11, 1, 11}},
      {"Down scrolls on the last row", 25, 10, 10, {keys::Down}, {2, 10, 11}},
      {"Up scrolls on the first row", 25, 10, 10, keys::Seq({{keys::Down}, Times(10, keys::Up)}), {1, 1, 1}},
      {"Up to row 1 keeps the window", 25, 10, 10, keys::Seq({{keys::Down}, Times(9, keys::Up)}), {2, 1, 2}},
      {"PgUp with the top item at the row count", 25, 10, 10, keys::Seq({Times(9, keys::Down), {keys::PgUp}}),
       {1, 1, 1}},
      {"PgUp with the top item past the row count", 25, 10, 10, keys::Seq({Times(10, keys::Down), {keys::PgUp}}),
       {1, 10, 10}},
      {"End", 25, 10, 1, {keys::End}, {16, 10, 25}},
      {"Down past the end", 25, 10, 1, {keys::End, keys::Down}, {16, 10, 25}},
      {"End Home", 25, 10, 1, {keys::End, keys::Home}, {1, 1, 1}},
      {"start beyond the first page", 25, 10, 13, {}, {4, 10, 13}},
      // The 0 of an extended key matches nothing, so the capital letters of
      // the scan codes act as the keys.
      {"P is Down", 25, 10, 1, keys::Text("PP"), {1, 3, 3}},
      {"H is Up", 25, 10, 4, keys::Text("H"), {1, 3, 3}},
      {"Q is PgDn", 25, 10, 1, keys::Text("QQ"), {16, 1, 16}},
      {"I is PgUp", 25, 10, 1, keys::Text("QQQI"), {6, 10, 15}},
      {"O is End", 25, 10, 1, keys::Text("O"), {16, 10, 25}},
      {"G is Home", 25, 10, 1, keys::Text("OG"), {1, 1, 1}},
      {"small letters and other keys do nothing", 25, 10, 2,
       keys::Seq({keys::Text("phqiog x"), {keys::Left, keys::Right, keys::F1}}), {1, 2, 2}},
  };
  for (const KeyCase& c : cases) EXPECT_EQ(RunPick(c.count, c.rows, c.start, c.keys), c.expected) << c.what;
}

TEST(PickList, ListsShorterThanTheirWindowKeepTheHighlightOnTheItems) {
  const KeyCase cases[] = {
      {"start above the count", 3, 10, 7, {}, {1, 3, 3}},
      {"start far above the count", 3, 10, 255, {}, {1, 3, 3}},
      {"PgDn", 3, 10, 1, {keys::PgDn}, {1, 3, 3}},
      {"End", 3, 10, 1, {keys::End}, {1, 3, 3}},
      {"Down past the last item", 3, 10, 1, Times(5, keys::Down), {1, 3, 3}},
      {"PgUp", 3, 10, 3, {keys::PgUp}, {1, 1, 1}},
      {"Up Home", 3, 10, 3, {keys::Up, keys::Home}, {1, 1, 1}},
      {"start above the count on a long list", 25, 10, 200, {}, {16, 10, 25}},
  };
  for (const KeyCase& c : cases) EXPECT_EQ(RunPick(c.count, c.rows, c.start, c.keys), c.expected) << c.what;
}

TEST(PickList, EscGivesZeroAndEnterTheHighlightedItem) {
  std::uint8_t selection = 0;
  RunHeadless({keys::PgDn, keys::Down, keys::Esc}, [&] {
    FillItems(25, 10);
    PickList(kCol, kRow, 7, 1, 0, 7, 0, selection);
  });
  EXPECT_EQ(selection, 0);
  selection = 0;
  RunHeadless({keys::PgDn, keys::Down, keys::Enter}, [&] {
    FillItems(25, 10);
    PickList(kCol, kRow, 7, 1, 0, 7, 0, selection);
  });
  EXPECT_EQ(selection, 12);
}

TEST(PickList, RowsShowItemsAsStoredAndShortListsBlankTheirTail) {
  // Items of different widths: each row writes its own characters only, so a
  // shorter item leaves the tail of what stood there before.
  RunHeadless({keys::Down, keys::Enter}, [] {
    for (int column = 1; column <= 80; ++column)
      for (int row = 1; row <= 25; ++row) WriteAt(column, row, 0, 0, "#");
    ItemTable[1].Assign("LONGITEM");
    ItemTable[2].Assign("ab");
    ItemTable[3].Assign("c");
    ItemTable[4].Assign("STALE");  // entries behind the count are not shown
    ItemTable[5].Assign("STALE");
    ItemCount = 3;
    VisibleRows = 5;
    std::uint8_t selection = 3;
    PickList(kCol, kRow, 7, 1, 0, 7, 0, selection);
  });
  EXPECT_EQ(PageText(kCol, kRow, 9), "LONGITEM#");
  EXPECT_EQ(PageText(kCol, kRow + 1, 9), "ab#######");
  EXPECT_EQ(PageText(kCol, kRow + 2, 2), "c#");
  EXPECT_EQ(CellAttr(kCol, kRow + 2), kHighlight);
  // The rows behind the last item: blank in the normal colours, as wide as
  // the widest item.
  for (int row = kRow + 3; row <= kRow + 4; ++row) {
    EXPECT_EQ(PageText(kCol, row, 9), "        #") << row;
    EXPECT_EQ(CellAttr(kCol, row), kNormal);
    EXPECT_EQ(CellAttr(kCol + 7, row), kNormal);
  }
  EXPECT_EQ(PageText(kCol, kRow + 5, 1), "#");
}

TEST(PickList, EmptyListIgnoresEveryKeyButEnterAndEsc) {
  for (const KeyEvent last : {keys::Enter, keys::Esc}) {
    std::uint8_t selection = 4;
    const auto result = RunHeadless(
        keys::Seq({{keys::Down, keys::End, keys::PgDn, keys::PgUp, keys::Up}, keys::Text("PQO"), {keys::Home, last}}),
        [&] {
          ItemTable[1].Assign("STALE");
          ItemCount = 0;
          VisibleRows = 4;
          PickList(kCol, kRow, 7, 1, 0, 7, 0, selection);
        });
    EXPECT_EQ(result.keysLeft, 0u);
    EXPECT_EQ(selection, 0);
    EXPECT_EQ(HighlightedRow(4), 0);
    EXPECT_EQ(CellChar(kCol, kRow), 0) << "no stale text";
    EXPECT_EQ(TextCursor.row, kRow + 4);
  }
}

TEST(PickList, LeavesTheCursorHiddenBelowTheListInTheLastRowsColours) {
  struct Case {
    int row;
    std::vector<KeyEvent> keys;
    int cursorRow, foreground, background;
  } const cases[] = {
      {kRow, {keys::Enter}, kRow + 10, 7, 1},                      // highlight on row 1
      {kRow, {keys::End, keys::Esc}, kRow + 10, 0, 7},             // highlight on the last row
      {20, {keys::Enter}, 25, 7, 1},                               // the row stops at 25
  };
  for (const Case& c : cases) {
    std::uint8_t selection = 0;
    RunHeadless(c.keys, [&] {
      platform::CursorShape = {6, 7};
      FillItems(25, 10);
      PickList(kCol, c.row, 7, 1, 0, 7, 0, selection);
    });
    EXPECT_FALSE(platform::CursorShape.Visible());
    EXPECT_EQ(TextCursor.column, kCol);
    EXPECT_EQ(TextCursor.row, c.cursorRow);
    EXPECT_EQ(TextCursor.foreground, c.foreground);
    EXPECT_EQ(TextCursor.background, c.background);
  }
}

TEST(PickList, ScrollBarPutsTheThumbWhereTheSelectionStands) {
  struct Case {
    int count, rows;
    std::uint8_t selected;
    int thumb;
  } const cases[] = {
      {25, 10, 1, 1},   // 0.32 rounds to 0 and becomes 1
      {25, 10, 13, 4},  // 4.16
      {25, 10, 25, 8},
      {16, 10, 1, 1},   // 0.5 rounds up
      {16, 10, 3, 2},   // 1.5 rounds up
      {22, 13, 15, 8},  // 7.5 exactly, though not so in binary floating point
      {3, 10, 3, 8},    // a short list
  };
  for (const Case& c : cases) {
    std::uint8_t selection = c.selected;
    RunHeadless({keys::Enter}, [&] {
      FillItems(c.count, c.rows);
      PickList(kCol, kRow, 7, 1, 0, 7, 1, selection);
    });
    const int bar = kCol + 4;  // right behind the first item
    EXPECT_EQ(CellChar(bar, kRow), 30) << c.count << "/" << c.selected;
    EXPECT_EQ(CellAttr(bar, kRow), 0x17);
    EXPECT_EQ(CellChar(bar, kRow + c.rows - 1), 31);
    EXPECT_EQ(CellAttr(bar, kRow + c.rows - 1), 0x17);
    for (int j = 2; j <= c.rows - 1; ++j) {
      const int y = kRow + j - 1;
      if (j == c.thumb + 1) {
        EXPECT_EQ(CellChar(bar, y), 254) << c.count << "/" << c.selected << " j " << j;
        EXPECT_EQ(CellAttr(bar, y), 0x71);
      } else {
        EXPECT_EQ(CellChar(bar, y), 186) << c.count << "/" << c.selected << " j " << j;
        EXPECT_EQ(CellAttr(bar, y), j <= c.thumb ? 0x10 : 0x17) << c.count << "/" << c.selected << " j " << j;
      }
    }
  }
}

TEST(PickList, ScrollBarFollowsTheSelectionEveryCycle) {
  std::uint8_t selection = 1;
  RunHeadless({keys::End, keys::Enter}, [&] {
    FillItems(25, 10);
    PickList(kCol, kRow, 7, 1, 0, 7, 1, selection);
  });
  EXPECT_EQ(CellChar(kCol + 4, kRow + 8), 254);
  EXPECT_EQ(CellChar(kCol + 4, kRow + 1), 186);
  EXPECT_EQ(CellAttr(kCol + 4, kRow + 1), 0x10);
}

// TagList at the area list's place: items at column 35, numbers in columns
// 31 to 33, marks in column 34, from row 7.
constexpr int kTagCol = 35, kTagRow = 7;

std::uint8_t RunTag(int count, std::uint8_t start, int list, const std::vector<KeyEvent>& script,
                    const std::function<void()>& prepare = nullptr) {
  std::uint8_t selection = start;
  const auto result = RunHeadless(script, [&] {
    if (prepare) prepare();
    FillItems(count, 10);
    // The caller passes the list's row of the area tags; a list outside 1
    // to 10 has none.
    std::span<std::uint8_t> tags;
    if (list >= 1 && list <= config::kLists) tags = config::ConfigRecord.AreaTags[list - 1];
    TagList(kTagCol, kTagRow, 7, 1, 7, 0, 0, selection, tags);
  });
  EXPECT_EQ(result.keysLeft, 0u);
  EXPECT_FALSE(result.scriptRanOut);
  return selection;
}

std::string Mark(int r) { return PageText(kTagCol - 1, kTagRow + r - 1, 1); }
std::string Number(int r) { return PageText(kTagCol - 4, kTagRow + r - 1, 3); }

TEST(TagList, ShowsNumbersAndTheMarksOfItsOwnListOnly) {
  RunTag(30, 1, 2, {keys::Enter}, [] {
    config::ConfigRecord.AreaTag(2, 3) = 5;  // any non-zero flag is a tag
    config::ConfigRecord.AreaTag(1, 4) = 1;  // another list's tag
  });
  EXPECT_EQ(Number(1), "1  ");
  EXPECT_EQ(Number(10), "10 ");
  EXPECT_EQ(CellAttr(kTagCol - 4, kTagRow), 0x1B);
  EXPECT_EQ(Mark(3), "\xFB");
  EXPECT_EQ(CellAttr(kTagCol - 1, kTagRow + 2), 0x1E);
  EXPECT_EQ(Mark(4), " ");
  EXPECT_EQ(CellAttr(kTagCol - 1, kTagRow + 3), 0x1E);
  EXPECT_EQ(CellAttr(kTagCol, kTagRow), 0x07) << "the highlight, 7 on 0";
}

TEST(TagList, NumbersFollowTheWindowAndAreBlankedFirst) {
  RunTag(30, 1, 1, {keys::PgDn, keys::Enter});
  for (int r = 1; r <= 10; ++r) EXPECT_EQ(std::atoi(Number(r).c_str()), 10 + r);
  // Back on the first page the one-digit numbers lose the digit that the
  // two-digit ones left behind.
  RunTag(30, 1, 1, {keys::PgDn, keys::PgUp, keys::Enter});
  EXPECT_EQ(Number(1), "1  ");
  EXPECT_EQ(Number(9), "9  ");
}

TEST(TagList, SpaceTogglesTheHighlightedTagThenActsAsDown) {
  const std::uint8_t selection = RunTag(30, 7, 2, {keys::Space, keys::Enter}, [] {
    config::ConfigRecord.AreaTag(1, 7) = 0;
  });
  EXPECT_EQ(selection, 8);
  EXPECT_EQ(config::ConfigRecord.AreaTag(2, 7), 1);
  EXPECT_EQ(config::ConfigRecord.AreaTag(1, 7), 0) << "only the list given";
  EXPECT_EQ(Mark(7), "\xFB") << "the redraw after SPACE shows the new tag";

  // A non-zero flag of any value becomes 0; twice SPACE on one item is a
  // round trip.
  RunTag(30, 3, 2, {keys::Space, keys::Up, keys::Space, keys::Enter},
         [] { config::ConfigRecord.AreaTag(2, 3) = 0x80; });
  EXPECT_EQ(config::ConfigRecord.AreaTag(2, 3), 1);
  EXPECT_EQ(config::ConfigRecord.AreaTag(2, 4), 0);

  // On the last item SPACE toggles and the highlight stays.
  const std::uint8_t last = RunTag(30, 1, 2, {keys::End, keys::Space, keys::Enter});
  EXPECT_EQ(last, 30);
  EXPECT_EQ(config::ConfigRecord.AreaTag(2, 30), 1);
  EXPECT_EQ(Mark(10), "\xFB");
}

TEST(TagList, ShortAndEmptyListsShowNoNumbersOrMarksBehindTheLastItem) {
  RunTag(3, 7, 1, {keys::Space, keys::Enter}, [] {
    for (int k = 1; k <= 10; ++k) config::ConfigRecord.AreaTag(1, k) = 1;
  });
  // The start above the count began on item 3, which SPACE untagged.
  EXPECT_EQ(config::ConfigRecord.AreaTag(1, 3), 0);
  EXPECT_EQ(config::ConfigRecord.AreaTag(1, 4), 1);
  EXPECT_EQ(Mark(1), "\xFB");
  EXPECT_EQ(Mark(3), " ");
  EXPECT_EQ(Number(3), "3  ");
  for (int r = 4; r <= 10; ++r) {
    EXPECT_EQ(Number(r), "   ") << r;
    EXPECT_EQ(Mark(r), " ") << r;
  }

  const std::uint8_t selection = RunTag(0, 1, 1, {keys::Space, keys::Down, keys::Enter}, [] {
    config::ConfigRecord.AreaTag(1, 1) = 1;
  });
  EXPECT_EQ(selection, 0);
  EXPECT_EQ(config::ConfigRecord.AreaTag(1, 1), 1) << "SPACE on an empty list tags nothing";
  EXPECT_EQ(Number(1), "   ");
  EXPECT_EQ(Mark(1), " ");
}

TEST(TagList, TouchesNoFlagOutsideItsListWhateverTheArguments) {
  // Fill the record with a pattern; only the one flag SPACE names may change.
  const auto pattern = [] {
    auto* bytes = reinterpret_cast<std::uint8_t*>(&config::ConfigRecord);
    for (std::size_t i = 0; i < config::kConfigRecordSize; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
  };
  std::vector<std::uint8_t> before(config::kConfigRecordSize);
  const auto snapshot = [&] { std::memcpy(before.data(), &config::ConfigRecord, before.size()); };
  const auto changed = [&] {
    std::vector<std::size_t> offsets;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&config::ConfigRecord);
    for (std::size_t i = 0; i < before.size(); ++i)
      if (bytes[i] != before[i]) offsets.push_back(i);
    return offsets;
  };

  // The 255th item of list 10 is the last flag of the table.
  RunTag(255, 255, 10, {keys::Space, keys::Enter}, [&] {
    pattern();
    snapshot();
  });
  const std::size_t lastFlag = offsetof(config::ConfigRecordLayout, AreaTags) + 10 * 255 - 1;
  EXPECT_EQ(changed(), std::vector<std::size_t>{lastFlag});

  // Lists outside 1 to 10 have no flags: nothing changes and no mark shows.
  for (const int list : {0, 11, -1}) {
    RunTag(30, 1, list, {keys::Space, keys::Enter}, [&] {
      pattern();
      snapshot();
    });
    EXPECT_TRUE(changed().empty()) << list;
    for (int r = 1; r <= 10; ++r) EXPECT_EQ(Mark(r), " ") << list;
  }
}

}  // namespace
