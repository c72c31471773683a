#include "platform/terminal/cell_look.h"

namespace platform {

int TerminalColour(int pcColour) {
  static constexpr int kBase[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kBase[pcColour & 7] + (pcColour & 8);
}

CellLook LookOf(std::uint8_t attr, Palette palette) {
  const int fg = attr & 0x0F;
  const int bg = (attr >> 4) & 0x0F;
  switch (palette) {
    case Palette::kSixteen: return CellLook{TerminalColour(fg), TerminalColour(bg), false, false};
    case Palette::kEight: return CellLook{TerminalColour(fg & 7), TerminalColour(bg & 7), (fg & 8) != 0, false};
    case Palette::kNone: break;
  }
  return CellLook{kDefaultColour, kDefaultColour, (fg & 8) != 0, bg != 0};
}

}  // namespace platform
