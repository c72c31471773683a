#include "ui/main_menu.h"

#include <string_view>

#include "screen/draw.h"
#include "screen/pick_list.h"
#include "ui/design_preview.h"
#include "ui/help_box.h"
#include "ui/lists_filenames.h"
#include "ui/lists_management.h"
#include "ui/misc_settings.h"

namespace ui {

using namespace screen::colour;

std::uint8_t MenuChoice = 0;

namespace {

constexpr std::string_view kEntries[5] = {
    "Miscellaneous       ", "Lists Filenames     ", "Lists Management    ",
    "View Designs        ", "Back to DOS         ",
};

}  // namespace

void MainMenu() {
  // The box is drawn once: each screen pops back the picture it pushed, so
  // the menu never needs redrawing.
  screen::DrawBox(3, 3, 24, 9, kCyan, kLightCyan, screen::kSingleShadow);
  screen::FillBox(4, 4, 23, 8, kCyan, kLightCyan, 0, ' ');
  MenuChoice = 1;
  for (;;) {
    // The screens use the help box, the item table and the list sizes for
    // their own lists, so every pass sets them up afresh.
    OpenHelpBox();
    HelpLines[1].Assign(" This is the Main Menu, ");
    HelpLines[2].Assign(" Press ESC to quit . ");
    ShowHelpLines();
    for (int k = 1; k <= 5; ++k) screen::ItemTable[k].Assign(kEntries[k - 1]);
    screen::ItemCount = 5;
    screen::VisibleRows = 5;
    screen::PickList(4, 4, kLightCyan, kCyan, kLightCyan, kBlack, 0, MenuChoice);
    switch (MenuChoice) {
      case 1: EditMiscSettings(); break;
      case 2: EditListsFilenames(); break;
      case 3: ManageLists(); break;
      case 4: ViewDesigns(); break;
      default: return;  // Back to DOS or ESC: the save prompt follows over the menu
    }
  }
}

}  // namespace ui
