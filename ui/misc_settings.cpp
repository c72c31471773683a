#include "ui/misc_settings.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "config/config_record.h"
#include "config/config_text.h"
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

constexpr int kItems = 8;
constexpr int kFirstRow = 6;  // item k stands on row k + 5
constexpr int kValueColumn = 17;
constexpr int kTextWidth = 55;
constexpr int kDaysBackWidth = 2;

enum Item : int {
  kRaPath = 1, kBanner, kNewFiles, kDaysBack, kMissing, kStatistics, kRaVersion, kLogFile
};

int RowOf(int item) { return item + kFirstRow - 1; }

// The pick list's items, each 11 characters.
constexpr std::string_view kItemTexts[kItems] = {
    "RA Path    ", "Banner     ", "New Files  ", "Days Back  ",
    "Missing    ", "Statistics ", "RA Version ", "Log-File   ",
};

// The box rows from column 5: the label, "[", the field's width in blanks, "]".
struct BoxRow {
  std::string_view label;
  int width;
};
constexpr BoxRow kBoxRows[kItems] = {
    {"RA         ", kTextWidth}, {"Banner     ", kTextWidth}, {"New Files  ", kTextWidth},
    {"Days Back  ", kDaysBackWidth}, {"Missing    ", kTextWidth}, {"Statistics ", 10},
    {"RA Version ", 10}, {"Log-File   ", kTextWidth},
};

// Each value text is padded to 10 characters, so that it covers the one
// shown before.
std::string SteppedText(std::string_view word) {
  std::string text(word);
  text.resize(config::kSteppedWidth, ' ');
  return text;
}

struct ItemHelp {
  std::string_view line1, line2;
};
ItemHelp HelpOf(int item) {
  switch (item) {
    case kRaPath: return {"Here enter the PATH where your Remote-Access *.RA files are.", {}};
    case kBanner:
      return {"Here enter the Path+Filename of the Banner file you wish to attach.",
              "- This banner will be attached at the beginning of the List/s."};
    case kNewFiles:
      return {"Here enter the Path+Filename of the NewFiles list.",
              "* Newfiles are gathered from the All The Lists' areas"};
    case kDaysBack: return {"Here enter HOW MANY DAYS BACKWARDS to assume as New-Files.", {}};
    case kMissing: return {"if file is MISSING - this string will be written.", {}};
    default: return {"This is the LOG Path+File, it will contain all history/statistics.", {}};
  }
}

base::CountedString<55>& TextSetting(int item) {
  config::ConfigRecordLayout& r = config::ConfigRecord;
  switch (item) {
    case kRaPath: return r.RaPath;
    case kBanner: return r.BannerFile;
    case kNewFiles: return r.NewFilesList;
    case kMissing: return r.MissingText;
    default: return r.LogFile;
  }
}

void ShowScreenHelp() {
  OpenHelpBox();
  HelpLines[1].Assign(" In this menu you will organize the Filenames/+Paths  ");
  HelpLines[2].Assign(" you can also adjust here how many days back to create a NewFiles List");
  ShowHelpLines();
}

void ShowItemHelp(int item) {
  const ItemHelp help = HelpOf(item);
  OpenHelpBox();
  HelpLines[1].Assign(help.line1);
  if (!help.line2.empty()) HelpLines[2].Assign(help.line2);
  ShowHelpLines();
}

void ShowValues() {
  const config::ConfigRecordLayout& r = config::ConfigRecord;
  auto show = [](int item, std::string_view text) {
    screen::WriteAt(kValueColumn, RowOf(item), kBlue, kLightGrey, text);
  };
  show(kRaPath, r.RaPath.View());
  show(kBanner, r.BannerFile.View());
  show(kNewFiles, r.NewFilesList.View());
  // The number is shorter than the text the field was left with after an
  // edit ("a5" gives 5), and a long number from the file ran over the
  // bracket: the field is framed afresh before the number goes in, up to the
  // six cells that "-32768" covers.
  screen::WriteAt(kValueColumn - 1, RowOf(kDaysBack), kBlue, kLightBlue, "[  ]   ");
  show(kDaysBack, screen::IntToText(r.DaysBack.Get()));
  show(kMissing, r.MissingText.View());
  show(kLogFile, r.LogFile.View());
  // A statistics value from a damaged file has no text: the field shows
  // nothing new for it.
  const std::string_view mode = config::StatisticsWord(r.StatisticsMode.Get());
  if (!mode.empty()) show(kStatistics, SteppedText(mode));
  show(kRaVersion, SteppedText(config::RaVersionWord(r.RaVersion)));
}

// The setting is edited in place, as the generator's own files expect: the
// line editor works on its very bytes, so that what typing, deleting or an
// abandoned edit leaves behind the length byte is in the record too, byte for
// byte. The editor never goes past the field's 55 characters, so the bytes it
// may touch are exactly the setting's; they are taken into the editor's text
// and every one of them is put back.
void EditTextSetting(int item) {
  base::CountedString<55>& setting = TextSetting(item);
  base::Text255 work{};
  std::memcpy(work.chars, setting.chars, sizeof setting.chars);
  // A length byte beyond the capacity (a damaged file) counts as the
  // capacity; it is kept as stored unless the edit changes the length.
  const std::uint8_t shownLength = static_cast<std::uint8_t>(setting.Length());
  work.length = shownLength;
  screen::EditLine(kValueColumn, RowOf(item), kBlue, kLightGrey, kTextWidth, work);
  std::memcpy(setting.chars, work.chars, sizeof setting.chars);
  if (work.length != shownLength) setting.length = work.length;
}

void EditDaysBack() {
  const std::string shown = screen::IntToText(config::ConfigRecord.DaysBack.Get());
  base::Text255 work{};
  work.Assign(shown);
  screen::EditLine(kValueColumn, RowOf(kDaysBack), kBlue, kLightGrey, kDaysBackWidth, work);
  // Only an edited field is read back as a number: ENTER at once or ESC
  // keeps a value from the file that its digits alone would not give back
  // (a negative one).
  if (work.View() != shown) config::ConfigRecord.DaysBack.Set(screen::DigitsToInt(work.View()));
}

void StepStatistics() {
  // Counts up with 16-bit wrap; only 3 goes back to 0, so a damaged value
  // works its way into the range.
  config::Le16& mode = config::ConfigRecord.StatisticsMode;
  std::int16_t next = static_cast<std::int16_t>(static_cast<std::uint16_t>(mode.Get()) + 1);
  if (next == 3) next = 0;
  mode.Set(next);
}

void StepRaVersion() {
  config::Real48& version = config::ConfigRecord.RaVersion;
  version = version == config::kReal1_0 ? config::kReal2_0 : config::kReal1_0;
}

}  // namespace

void EditMiscSettings() {
  screen::PushScreen(1, 1, 80, 25);
  screen::DrawBox(4, 5, 74, 14, kBlue, kLightBlue, screen::kSingleShadow);
  screen::FillBox(5, 6, 73, 13, kBlue, kLightBlue, 0, ' ');
  for (int k = 1; k <= kItems; ++k) screen::ItemTable[k].Assign(kItemTexts[k - 1]);
  for (int k = 1; k <= kItems; ++k) {
    const BoxRow& row = kBoxRows[k - 1];
    screen::WriteAt(5, RowOf(k), kBlue, kLightBlue, std::string(row.label) + "[" + std::string(row.width, ' ') + "]");
  }
  screen::ItemCount = kItems;
  screen::VisibleRows = kItems;

  std::uint8_t choice = 1;
  for (;;) {
    ShowScreenHelp();
    ShowValues();
    screen::PickList(5, kFirstRow, kLightBlue, kBlue, kLightBlue, kBlack, 0, choice);
    switch (choice) {
      case kRaPath:
      case kBanner:
      case kNewFiles:
      case kMissing:
      case kLogFile:
        ShowItemHelp(choice);
        EditTextSetting(choice);
        break;
      case kDaysBack:
        ShowItemHelp(choice);
        EditDaysBack();
        break;
      case kStatistics: StepStatistics(); break;
      case kRaVersion: StepRaVersion(); break;
      default: break;
    }
    if (choice == 0) break;
  }
  screen::PopScreen();
}

}  // namespace ui
