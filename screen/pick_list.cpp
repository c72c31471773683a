#include "screen/pick_list.h"

#include <string>

#include "platform/keys/keyboard.h"
#include "screen/draw.h"
#include "screen/text_helpers.h"

namespace screen {

ItemTableState ItemTable{};
std::uint8_t ItemCount = 0;
std::uint8_t VisibleRows = 0;

namespace {

using platform::code::kEnter, platform::code::kEsc, platform::code::kSpace;
constexpr unsigned char kTrack = 186, kThumb = 254, kArrowDown = 31, kArrowUp = 30, kTagMark = 251;

std::string_view OneChar(const unsigned char& c) { return {reinterpret_cast<const char*>(&c), 1}; }

struct ListColors {
  int normalForeground, normalBackground, highlightForeground, highlightBackground;
};

// The window over the items, for the length of one call. Selected =
// TopItem + CursorRow - 1 always (an empty list has Selected 0 and shows no
// highlight); Selected stays within 1..ItemCount and the
// window never starts outside the items, also on a list shorter than its
// window (there the window stays at item 1 and the rows behind the last item
// are drawn blank).
struct Window {
  int topItem;
  int cursorRow;
  int selected;
};

// The tag flag of an item, or nothing for an item outside the row: nothing
// outside the row is ever touched.
std::uint8_t* TagOf(std::span<std::uint8_t> tags, int item) {
  if (item < 1 || static_cast<std::size_t>(item) > tags.size()) return nullptr;
  return &tags[static_cast<std::size_t>(item) - 1];
}

Window StartWindow(int count, int rows, std::uint8_t start) {
  if (count == 0) return {1, 1, 0};
  int selected = start == 0 ? 1 : start;
  if (selected > count) selected = count;  // a start past the last item starts on it
  if (selected <= rows || rows <= 0) return {1, selected, selected};
  // Beyond the first page the wanted item goes to the bottom row.
  return {selected - rows + 1, rows, selected};
}

// The key as the list's key table has it; a 0 (the lead of an extended key)
// matches nothing, so the scan code acts as the next key by itself.
void ApplyKey(Window& w, std::uint8_t key, int count, int rows) {
  if (count == 0) return;  // an empty list has nothing to move over
  const int lastTop = count - rows + 1 > 1 ? count - rows + 1 : 1;
  switch (key) {
    case platform::scan::kUp:
      if (w.selected > 1) {
        --w.selected;
        if (w.cursorRow > 1) --w.cursorRow;
        else --w.topItem;
      }
      break;
    case platform::scan::kDown:
      if (w.selected < count) {
        ++w.selected;
        if (w.cursorRow < rows) ++w.cursorRow;
        else ++w.topItem;
      }
      break;
    case platform::scan::kPgUp:
      if (w.topItem > rows) {
        w.topItem -= rows;
        w.selected -= rows;
      } else {
        w = {1, 1, 1};
      }
      break;
    case platform::scan::kPgDn:
      if (w.topItem > count - rows) {
        // The last item is in the window: highlight it where it stands.
        w.selected = count;
        w.cursorRow = count - w.topItem + 1;
      } else if (w.topItem + 2 * rows < count) {
        w.topItem += rows;
        w.selected += rows;
      } else {
        w = {lastTop, 1, lastTop};
      }
      break;
    case platform::scan::kHome:
      w = {1, 1, 1};
      break;
    case platform::scan::kEnd:
      w = {lastTop, count - lastTop + 1, count};
      break;
    default:
      break;
  }
}

void DrawScrollBar(int column, int row, const ListColors& c, int selected, int count, int rows) {
  if (rows <= 0) return;
  // thumb = (selected / count) * (rows - 2) rounded to the nearest whole
  // number, halves up. It is worked out exactly in integers: in binary
  // floating point a true half such as 15/22 * 11 = 7.5 comes out a hair
  // below and would round down. With fewer than three rows there is no track
  // and the thumb does not matter.
  long thumb = 0;
  if (count > 0 && rows >= 2) thumb = (2L * selected * (rows - 2) + count) / (2L * count);
  if (thumb == 0) thumb = 1;
  const int barColumn = column + static_cast<int>(ItemTable[1].Length());
  for (int j = 2; j <= rows - 1; ++j) {
    const int y = row + j - 1;
    WriteAt(barColumn, y, c.normalBackground, j <= thumb ? 0 : 7, OneChar(kTrack));
    if (j == thumb + 1) WriteAt(barColumn, y, c.normalForeground, c.normalBackground, OneChar(kThumb));
  }
  WriteAt(barColumn, row + rows - 1, c.normalBackground, 7, OneChar(kArrowDown));
  WriteAt(barColumn, row, c.normalBackground, 7, OneChar(kArrowUp));
}

void DrawNumbersAndTags(int column, int row, int topItem, int count, int rows, std::span<std::uint8_t> tags) {
  for (int r = 1; r <= rows; ++r) WriteAt(column - 4, row + r - 1, 1, 11, "   ");
  for (int r = 1; r <= rows; ++r) {
    const int item = topItem + r - 1;
    if (item <= count) WriteAt(column - 4, row + r - 1, 1, 11, IntToText(static_cast<std::int16_t>(item)));
  }
  for (int r = 1; r <= rows; ++r) {
    const int item = topItem + r - 1;
    const std::uint8_t* tag = item <= count ? TagOf(tags, item) : nullptr;
    const unsigned char mark = tag != nullptr && *tag != 0 ? kTagMark : ' ';
    WriteAt(column - 1, row + r - 1, 1, 14, OneChar(mark));
  }
}

void RunList(int column, int row, const ListColors& c, int scrollBar, std::uint8_t& selection, bool tagList,
             std::span<std::uint8_t> tags) {
  const int count = ItemCount;
  const int rows = VisibleRows;
  // Rows behind the last item of a short list are as wide as its widest item.
  std::size_t blankWidth = 0;
  for (int k = 1; k <= count; ++k)
    if (ItemTable[k].Length() > blankWidth) blankWidth = ItemTable[k].Length();
  const std::string blankRow(blankWidth, ' ');

  Window w = StartWindow(count, rows, selection);
  MoveTo(column, row);
  SetColors(c.normalForeground, c.normalBackground);
  std::uint8_t key = 0;
  do {
    if (scrollBar == 1) DrawScrollBar(column, row, c, w.selected, count, rows);
    HideCursor();
    MoveTo(column, row);
    for (int k = w.topItem; k <= w.topItem + rows - 1; ++k) {
      if (k == w.topItem + w.cursorRow - 1 && k <= count) SetColors(c.highlightForeground, c.highlightBackground);
      else SetColors(c.normalForeground, c.normalBackground);
      WriteItemLine(k <= count ? ItemTable[k].View() : std::string_view(blankRow));
    }
    selection = static_cast<std::uint8_t>(w.selected);
    if (tagList) DrawNumbersAndTags(column, row, w.topItem, count, rows, tags);

    key = platform::ReadKey();
    if (tagList && key == kSpace) {
      if (std::uint8_t* tag = count > 0 ? TagOf(tags, selection) : nullptr) *tag = *tag == 0 ? 1 : 0;
      key = platform::scan::kDown;
    }
    ApplyKey(w, key, count, rows);
  } while (key != kEnter && key != kEsc);
  if (key == kEsc) selection = 0;
}

}  // namespace

void PickList(int column, int row, int normalForeground, int normalBackground, int highlightForeground,
              int highlightBackground, int scrollBar, std::uint8_t& selection) {
  RunList(column, row, {normalForeground, normalBackground, highlightForeground, highlightBackground}, scrollBar,
          selection, false, {});
}

void TagList(int column, int row, int normalForeground, int normalBackground, int highlightForeground,
             int highlightBackground, int scrollBar, std::uint8_t& selection, std::span<std::uint8_t> tags) {
  RunList(column, row, {normalForeground, normalBackground, highlightForeground, highlightBackground}, scrollBar,
          selection, true, tags);
}

}  // namespace screen
