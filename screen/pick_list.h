#pragma once
// The scrolling pick list and its twin with item numbers and tag marks.
#include <cstdint>
#include <span>

#include "base/counted_string.h"

namespace screen {

inline constexpr int kItemTableSize = 255;

// The items of the current list, entries 1 to 255; the caller fills them
// and sets ItemCount and VisibleRows before each list.
struct ItemTableState {
  base::CountedString<80> entries[kItemTableSize];
  base::CountedString<80>& operator[](int k) { return entries[k - 1]; }
};

extern ItemTableState ItemTable;
extern std::uint8_t ItemCount;
extern std::uint8_t VisibleRows;

// Runs the list until ENTER (selection := the highlighted item) or ESC
// (selection := 0). On entry the selection is the item to start on, 0 for 1;
// a start past ItemCount starts on the last item. A list with fewer items
// than rows keeps its highlight on the items and draws the rows behind them
// blank; with no items only ENTER and ESC do anything, and both give 0.
void PickList(int column, int row, int normalForeground, int normalBackground, int highlightForeground,
              int highlightBackground, int scrollBar, std::uint8_t& selection);
// The same with item numbers and tag marks. tags is the row of tag flags,
// item k's flag at tags[k - 1] (0 untagged, any other value tagged); SPACE
// toggles the highlighted item's flag between 0 and 1. An item beyond the row
// has no flag: it shows no mark and SPACE changes nothing.
void TagList(int column, int row, int normalForeground, int normalBackground, int highlightForeground,
             int highlightBackground, int scrollBar, std::uint8_t& selection, std::span<std::uint8_t> tags);

}  // namespace screen
