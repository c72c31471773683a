#include "ui/lists_filenames.h"

#include <cstdint>
#include <string>

#include "config/config_record.h"
#include "base/counted_string.h"
#include "screen/draw.h"
#include "screen/line_editor.h"
#include "screen/pick_list.h"
#include "screen/screen_stack.h"
#include "screen/text_helpers.h"
#include "ui/help_box.h"

namespace ui {

using namespace screen::colour;
namespace {

constexpr int kNameColumn = 9;
constexpr int kNameWidth = 60;

// List i stands on row i + 6.
int RowOf(int list) { return list + 6; }

void DrawLists() {
  for (int i = 1; i <= config::kLists; ++i)
    screen::WriteAt(6, RowOf(i), kBlue, kLightGrey, screen::IntToText(static_cast<std::int16_t>(i)));
  // The empty frame also blanks whatever a longer earlier name left behind.
  const std::string frame = "[" + std::string(kNameWidth, ' ') + "]";
  for (int i = 1; i <= config::kLists; ++i) screen::WriteAt(8, RowOf(i), kBlue, kLightBlue, frame);
  for (int i = 1; i <= config::kLists; ++i)
    screen::WriteAt(kNameColumn, RowOf(i), kBlue, kLightGrey, config::ConfigRecord.ListFile(i).View());
}

void EditName(int list) {
  base::CountedString<60>& name = config::ConfigRecord.ListFile(list);
  base::Text255 working{};
  working.Assign(name.View());
  screen::EditLine(kNameColumn, RowOf(list), kBlue, kLightGrey, kNameWidth, working);
  // Whatever way the editor was left, the working copy goes back cut to 60:
  // after ESC it holds the old name again, so a sound name keeps every byte,
  // and a damaged length byte comes back as the 60 characters it showed.
  name.Assign(working.View());
}

}  // namespace

void EditListsFilenames() {
  screen::PushScreen(1, 1, 80, 25);
  OpenHelpBox();
  HelpLines[1].Assign(" In this section you will Enter the Paths+/Filenames of the lists.");
  HelpLines[2].Assign(" ");
  HelpLines[3].Assign("* The 1st List is should be the main ALLFILES list.");
  ShowHelpLines();
  screen::DrawBox(4, 6, 71, 17, kBlue, kLightBlue, screen::kSingleShadow);
  screen::FillBox(5, 7, 70, 16, kBlue, kLightBlue, 0, ' ');

  std::uint8_t chosen = 1;
  for (;;) {
    DrawLists();
    for (int i = 1; i <= config::kLists; ++i)
      screen::ItemTable[i].Assign(screen::IntToText(static_cast<std::int16_t>(i)));
    screen::ItemCount = config::kLists;
    screen::VisibleRows = config::kLists;
    screen::PickList(6, 7, kLightGrey, kBlue, kBlack, kLightGrey, 0, chosen);
    if (chosen == 0) break;
    EditName(chosen);
  }
  screen::PopScreen();
}

}  // namespace ui
