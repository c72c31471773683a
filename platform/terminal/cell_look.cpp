#include "platform/terminal/cell_look.h"

namespace platform {

int TerminalColour(int pcColour) {
  static constexpr int kBase[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kBase[pcColour & 7] + (pcColour & 8);
}

int VgaColour(int pcColour) {
  // The VGA steps 0x00, 0x55, 0xAA, 0xFF taken to the cube's 0, 95, 135,
  // 175, 215, 255: 0xAA is 175 (3), 0x55 is 95 (1); light grey #AAAAAA and
  // dark grey #555555 are nearer the grey ramp's 248 (#A8A8A8) and 240
  // (#585858) than any cube entry.
  static constexpr int kVga[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};
  return kVga[pcColour & 15];
}

CellLook LookOf(std::uint8_t attr, Palette palette) {
  const int fg = attr & 0x0F;
  const int bg = (attr >> 4) & 0x0F;
  switch (palette) {
    case Palette::kVga: return CellLook{VgaColour(fg), VgaColour(bg), false, false};
    case Palette::kSixteen: return CellLook{TerminalColour(fg), TerminalColour(bg), false, false};
    case Palette::kEight: return CellLook{TerminalColour(fg & 7), TerminalColour(bg & 7), (fg & 8) != 0, false};
    case Palette::kNone: break;
  }
  return CellLook{kDefaultColour, kDefaultColour, (fg & 8) != 0, bg != 0};
}

}  // namespace platform
