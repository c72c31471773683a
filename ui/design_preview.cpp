#include "ui/design_preview.h"

#include <cstdint>

#include "platform/page/console.h"
#include "platform/keys/keyboard.h"
#include "screen/draw.h"
#include "screen/pick_list.h"
#include "screen/screen_stack.h"
#include "ui/design_render.h"
#include "ui/help_box.h"

namespace ui {

using namespace screen;
using namespace screen::colour;

namespace {

// One design printed on a cleared screen, then the prompt and a key.
void PreviewDesign(std::string_view fileName, DesignKind kind) {
  PushScreen(1, 1, 80, 25);
  SetColors(kLightGrey, kBlack);
  platform::ClearConsoleWindow();
  LoadDesign(fileName);
  RenderDesign(kind);
  platform::ConsoleLineEnd();
  platform::ConsoleWrite("Press any key to return Dorvandine Configuration...");
  // The key is taken, both codes of an extended one (whose second code is
  // waiting at once), so that it does not also act on the main menu: ESC
  // would end it, ENTER reopen this chooser.
  if (platform::ReadKey() == 0 && platform::KeyPressed()) platform::ReadKey();
  PopScreen();
}

}  // namespace

void ViewDesigns() {
  PushScreen(1, 1, 80, 25);
  OpenHelpBox();
  HelpLines[1].Assign(" Here you'll see how AREA.CFG & STAT.CFG that you have ");
  HelpLines[2].Assign(" designed (have you?...) are looking like ! ");
  ShowHelpLines();
  DrawBox(27, 5, 41, 8, kBlue, kLightBlue, kSingleShadow);
  FillBox(28, 6, 40, 7, kBlue, kLightBlue, 0, ' ');
  ItemTable[1].Assign("AREA.CFG");
  ItemTable[2].Assign("STAT.CFG");
  ItemCount = 2;
  VisibleRows = 2;
  std::uint8_t choice = 1;
  PickList(28, 6, kLightGrey, kBlue, kBlack, kLightGrey, 0, choice);
  // Both files are opened by their lower-case names; the name is matched
  // without regard to case, as DOS does.
  if (choice == 1) PreviewDesign("area.cfg", DesignKind::kArea);
  if (choice == 2) PreviewDesign("stat.cfg", DesignKind::kStat);
  PopScreen();
}

}  // namespace ui
