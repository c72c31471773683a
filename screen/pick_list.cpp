#include "screen/pick_list.h"

namespace screen {

ItemTableState ItemTable{};
std::uint8_t ItemCount = 0;
std::uint8_t VisibleRows = 0;

void PickList(int, int, int, int, int, int, int, std::uint8_t& selection) { selection = 0; }
void TagList(int, int, int, int, int, int, int, std::uint8_t& selection, int) { selection = 0; }

}  // namespace screen
