#include "ui/help_box.h"

#include "screen/draw.h"

namespace ui {

using namespace screen::colour;

HelpLinesState HelpLines{};

void OpenHelpBox() {
  for (auto& line : HelpLines.lines) line.length = 0;
  screen::DrawBox(3, 19, 78, 24, kRed, kLightRed, screen::kDouble);
  screen::FillBox(4, 20, 77, 23, kRed, kLightRed, 0, ' ');
  screen::WriteAt(36, 19, kRed, kLightGrey, "Help Box");
}

void ShowHelpLines() {
  // Line 1 is always written; the rest up to the first empty line. Lines are
  // not clipped to the box.
  for (int k = 1; k <= 5; ++k) {
    screen::WriteAt(4, 19 + k, kRed, kWhite, HelpLines[k].View());
    if (k == 5 || HelpLines[k + 1].length == 0) break;
  }
}

}  // namespace ui
