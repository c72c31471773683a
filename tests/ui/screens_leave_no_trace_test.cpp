/*
 * Runs four configuration screens, each in a headless run whose only key is Esc. The text page and
 * the configuration record are copied just before the screen opens and compared byte for byte once
 * it returns.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "config/config_file.h"
#include "config/config_record.h"
#include "harness.h"
#include "platform/page/text_page.h"
#include "screen/draw.h"
#include "screen/screen_stack.h"
#include "ui/design_preview.h"
#include "ui/lists_filenames.h"
#include "ui/lists_management.h"
#include "ui/misc_settings.h"

using namespace testing_support;
namespace keys = platform::keys;

namespace {

struct ScreenCase {
  // Ends up in the test's name, so gtest needs it unique in the suite and free of spaces and
  // punctuation.
  const char* name;
  void (*open)();
};

void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }

class EveryScreen : public ::testing::TestWithParam<ScreenCase> {};

// Esc in a screen's first list at once leaves it with the page exactly as
// the menu left it, the record untouched and the screen stack as deep as
// before.
TEST_P(EveryScreen, EscLeavesNoTrace) {
  TempBbs bbs;
  const RunResult r = RunHeadless({keys::Esc}, [] {
    screen::InitScreen();
    config::SetDefaultConfig();
    screen::WriteAt(1, 1, 3, 11, "menu picture");
    // Stands in for the menu's own entry: the depth of 1 checked below is this push, left once the
    // screen has popped its own.
    screen::PushScreen(1, 1, 80, 25);
    const platform::TextPageBytes before = platform::TextPage;
    config::ConfigRecordLayout record;
    std::memcpy(&record, &config::ConfigRecord, sizeof record);
    GetParam().open();
    EXPECT_EQ(std::memcmp(&before, &platform::TextPage, sizeof before), 0) << PageDump();
    EXPECT_EQ(std::memcmp(&record, &config::ConfigRecord, sizeof record), 0);
    EXPECT_EQ(screen::ScreenStack.depth, 1);
  });
  // A screen that wants a second key, as a design preview does after a pick, would outrun the
  // single Esc.
  EXPECT_FALSE(r.scriptRanOut);
  EXPECT_EQ(r.keysLeft, 0u);
}

INSTANTIATE_TEST_SUITE_P(Screens, EveryScreen,
                         ::testing::Values(ScreenCase{"MiscSettings", ui::EditMiscSettings},
                                           ScreenCase{"ListsFilenames", ui::EditListsFilenames},
                                           ScreenCase{"ListsManagement", ui::ManageLists},
                                           ScreenCase{"ViewDesigns", ui::ViewDesigns}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
