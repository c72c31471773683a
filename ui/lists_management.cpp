#include "ui/lists_management.h"

#include <cstdint>
#include <string>

#include "config/area_reader.h"
#include "config/area_record.h"
#include "config/config_record.h"
#include "screen/draw.h"
#include "screen/pick_list.h"
#include "screen/screen_stack.h"
#include "screen/text_helpers.h"
#include "ui/help_box.h"
#include "ui/lifecycle.h"

namespace ui {

using namespace screen;
using namespace screen::colour;

namespace {

// One list's area list over the chooser: FILES.RA is read afresh each time,
// so that areas Remote-Access changed meanwhile show up.
void EditAreaTags(std::uint8_t list) {
  PushScreen(1, 1, 80, 25);

  // A version of no layout reads nothing: the areas of an earlier reading
  // stay.
  if (const auto layout = config::LayoutOf(config::ConfigRecord.RaVersion))
    EndOnReadFailure(config::ReadAreas(*layout));

  DrawBox(30, 6, 75, 17, kBlue, kLightBlue, kSingleShadow);
  FillBox(31, 7, 74, 16, kBlue, kLightBlue, 0, ' ');

  // The names are padded to the longest an area name can be, so that a
  // scrolled row covers the whole of the name before it.
  const int count = config::AreaCount;
  for (int i = 1; i <= count; ++i) {
    std::string name(config::AreaTable[i].View());
    if (name.size() < config::kAreaNameLength) name.append(config::kAreaNameLength - name.size(), ' ');
    ItemTable[i].Assign(name);
  }
  ItemCount = static_cast<std::uint8_t>(count);
  VisibleRows = 10;

  OpenHelpBox();
  HelpLines[1].Assign("Here you can TAG/UNTAG the area you wish to include in the list.");
  HelpLines[2].Assign("SPACE - Tagging/Untagging or ESC/ENTER to quit.");
  ShowHelpLines();

  // The area list opens on the area of the list's own number.
  std::uint8_t selection = list;
  TagList(35, 7, kLightGrey, kBlue, kLightGrey, kBlack, 0, selection, config::ConfigRecord.AreaTags[list - 1]);

  PopScreen();
}

}  // namespace

void ManageLists() {
  PushScreen(1, 1, 80, 25);

  OpenHelpBox();
  HelpLines[1].Assign(" Here you will choose list to Tag/Untag its Areas .");
  HelpLines[2].Assign(" ");
  HelpLines[3].Assign("* The 1st List is should be the main ALLFILES list.");
  ShowHelpLines();

  DrawBox(27, 5, 44, 16, kBlue, kLightBlue, kSingleShadow);
  FillBox(28, 6, 43, 15, kBlue, kLightBlue, 0, ' ');

  std::uint8_t chosen = 1;
  for (;;) {
    for (int i = 1; i <= config::kLists; ++i)
      WriteAt(28, i + 5, kBlue, kLightGrey, IntToText(static_cast<std::int16_t>(i)));
    for (int i = 1; i <= config::kLists; ++i)
      WriteAt(31, i + 5, kBlue, kLightGrey, FileNameOf(config::ConfigRecord.ListFile(i).View()));

    ItemCount = config::kLists;
    VisibleRows = config::kLists;
    for (int i = 1; i <= config::kLists; ++i) ItemTable[i].Assign(IntToText(static_cast<std::int16_t>(i)));

    PickList(28, 6, kLightGrey, kBlue, kBlack, kLightGrey, 0, chosen);
    if (chosen == 0) break;
    EditAreaTags(chosen);
  }

  PopScreen();
}

}  // namespace ui
