/*
 * Drives the screen that tags file areas for each list: a chooser of ten lists, then the area list
 * of the chosen one. Opening an area list reads FILES.RA from the directory in RaPath, in the
 * layout RaVersion selects, into AreaTable and AreaCount; Space then sets tags in ConfigRecord.
 * The Bbs helper builds that directory and points the record at it, which has to happen before the
 * screen runs. The checks read the page where the script ran out, the shared tables or, in the
 * last two tests, the saved DV.CFG.
 */
#include "ui/lists_management.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "config/area_reader.h"
#include "config/config_file.h"
#include "config/config_record.h"
#include "platform/files/startup_directory.h"
#include "harness.h"
#include "platform/headless/headless_backend.h"
#include "platform/page/text_page.h"
#include "screen/draw.h"
#include "screen/pick_list.h"
#include "screen/screen_stack.h"
#include "ui/lifecycle.h"

using namespace testing_support;
using config::ConfigRecord;
using config::RaLayout;
using platform::CellAttr;
using platform::CellChar;
namespace keys = platform::keys;
namespace fs = std::filesystem;

namespace {

constexpr unsigned char kMark = 251;
constexpr std::uint8_t kChooserNormal = 0x17, kChooserHighlight = 0x70;
constexpr std::uint8_t kAreaNormal = 0x17, kAreaHighlight = 0x07;
constexpr std::string_view kChooserHelp1 = " Here you will choose list to Tag/Untag its Areas .";
constexpr std::string_view kChooserHelp3 = "* The 1st List is should be the main ALLFILES list.";
constexpr std::string_view kAreaHelp1 = "Here you can TAG/UNTAG the area you wish to include in the list.";
constexpr std::string_view kAreaHelp2 = "SPACE - Tagging/Untagging or ESC/ENTER to quit.";


// "Area 1" to "Area n", with area 2 nameless.
std::vector<std::string> Areas(int count, const std::string& prefix = "Area ") {
  std::vector<std::string> names;
  for (int i = 1; i <= count; ++i) names.push_back(i == 2 ? "" : prefix + std::to_string(i));
  return names;
}


// A BBS whose RA directory holds a 2.xx FILES.RA.
struct Bbs {
  TempBbs bbs;
  // Initialised from bbs, so it must stay declared after it; the constructor body needs both.
  std::string ra = bbs.File("RA");
  explicit Bbs(int areas = 30) {
    fs::create_directory(ra);
    // Written in the 2.xx layout to match the default version of Configure, Prepare and Run; a
    // test of the 1.xx layout has to write the file again.
    WriteAreas(RaLayout::k2xx, Areas(areas));
  }
  void WriteAreas(RaLayout layout, const std::vector<std::string>& names) {
    WriteFileBytes(ra + "/FILES.RA", FilesRa(layout, names));
  }
  // The start-up directory and the settings that lead to this BBS's areas.
  void Configure(const config::Real48& version = config::kReal2_0) const {
    platform::StartupDirectory.Take(bbs.Path());
    ConfigRecord.RaPath.Assign(DosPath(ra));
    ConfigRecord.RaVersion = version;
  }
  // The state the screen finds when the menu calls it.
  void Prepare(const config::Real48& version = config::kReal2_0) const {
    // Configure comes last so that its path and version replace the defaults. For the same reason
    // a test sets its own file names and tags after Prepare.
    screen::InitScreen();
    config::SetDefaultConfig();
    Configure(version);
  }
  // Runs the screen until the keys run out (the page then shows where the
  // screen waits) or it returns.
  RunResult Run(const std::vector<platform::KeyEvent>& script,
                const config::Real48& version = config::kReal2_0) const {
    return RunScreen(ui::ManageLists, script, [&] { Configure(version); });
  }
};

std::string Spaces(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

TEST(ListsManagement, ChooserShowsNumbersAndFileNamesWithList1Highlighted) {
  Bbs b;
  const RunResult r = RunHeadless({}, [&] {
    b.Prepare();
    ConfigRecord.ListFile(1).Assign("C:\\LISTS\\ALLFILES.TXT");
    ConfigRecord.ListFile(2).Assign("PLAIN.TXT");
    // Sixteen characters from column 31 reach column 46, over the frame in column 44 and the two
    // shadow columns behind it.
    ConfigRecord.ListFile(4).Assign("C:\\L\\A-NAME-OF-16.TXT");
    ConfigRecord.ListFile(10).Assign("C:\\TEN.LST");
    ui::ManageLists();
  });
  ASSERT_TRUE(r.scriptRanOut);
  EXPECT_EQ(CellChar(27, 5), 218);
  EXPECT_EQ(CellChar(44, 16), 217);
  EXPECT_EQ(CellAttr(27, 5), 0x19);
  EXPECT_EQ(CellAttr(46, 17), 8) << "shadow";
  // Only the part behind the last backslash is shown, after a number three columns wide; PLAIN.TXT
  // has no path and is shown whole.
  EXPECT_EQ(PageText(28, 6, 16), "1  ALLFILES.TXT ");
  EXPECT_EQ(PageText(28, 7, 16), "2  PLAIN.TXT    ");
  EXPECT_EQ(PageText(28, 8, 16), std::string("3").append(Spaces(15))) << "an empty name leaves the row blank";
  EXPECT_EQ(PageText(28, 9, 19), "4  A-NAME-OF-16.TXT") << "runs over the frame";
  EXPECT_EQ(PageText(28, 15, 10), "10 TEN.LST");
  EXPECT_EQ(CellAttr(28, 6), kChooserHighlight);
  EXPECT_EQ(CellAttr(28, 7), kChooserNormal);
  EXPECT_EQ(CellAttr(31, 6), kChooserNormal) << "the names are not part of the highlight";
  EXPECT_EQ(PageText(4, 20, kChooserHelp1.size()), kChooserHelp1);
  EXPECT_EQ(PageText(4, 21, 5), Spaces(5));
  EXPECT_EQ(PageText(4, 22, kChooserHelp3.size()), kChooserHelp3);
  EXPECT_EQ(config::AreaCount, 0) << "nothing is read before a list is chosen";
}

TEST(ListsManagement, EscInTheChooserPutsTheScreenBack) {
  Bbs b;
  platform::TextPageBytes before{};
  int depthBefore = -1;
  const RunResult r = RunHeadless({keys::Esc}, [&] {
    b.Prepare();
    // Gives the page something to lose: a screen that merely cleared itself on leaving would fail
    // the comparison.
    screen::WriteAt(1, 1, 3, 11, "the menu's picture");
    before = platform::TextPage;
    depthBefore = screen::ScreenStack.depth;
    ui::ManageLists();
  });
  EXPECT_FALSE(r.scriptRanOut);
  EXPECT_EQ(r.keysLeft, 0u);
  EXPECT_EQ(0, std::memcmp(before.bytes, platform::TextPage.bytes, platform::kPageBytes));
  EXPECT_EQ(screen::ScreenStack.depth, depthBefore);
}

TEST(ListsManagement, AreaListOfList3OpensOnArea3) {
  Bbs b;
  // The list number doubles as the starting item of the area list: list 3 opens on area 3, on row
  // 6 + 3 = 9.
  const RunResult r = b.Run(keys::Seq({{keys::Down, keys::Down, keys::Enter}}));
  ASSERT_TRUE(r.scriptRanOut);
  EXPECT_EQ(CellChar(30, 6), 218);
  EXPECT_EQ(CellChar(75, 17), 217);
  EXPECT_EQ(CellAttr(30, 6), 0x19);
  for (int area = 1; area <= 10; ++area) {
    const int row = 6 + area;
    const std::string number = std::to_string(area);
    EXPECT_EQ(PageText(31, row, 4), number + Spaces(4 - static_cast<int>(number.size()))) << area;
    EXPECT_EQ(CellAttr(31, row), 0x1B) << area;
    // Column 34 is kept for the tag mark and has its own colour, between the number and the name
    // that starts in column 35.
    EXPECT_EQ(CellAttr(34, row), 0x1E) << area;
  }
  EXPECT_EQ(PageText(35, 7, 40), "Area 1" + Spaces(34));
  EXPECT_EQ(PageText(35, 8, 40), Spaces(40)) << "a nameless area is a row of blanks";
  EXPECT_EQ(PageText(35, 9, 40), "Area 3" + Spaces(34));
  // The highlight covers all 40 cells of the padded name, and only area 3.
  for (int column = 35; column <= 74; ++column) {
    EXPECT_EQ(CellAttr(column, 9), kAreaHighlight) << column;
    EXPECT_EQ(CellAttr(column, 8), kAreaNormal) << column;
  }
  EXPECT_EQ(PageText(4, 20, kAreaHelp1.size()), kAreaHelp1);
  EXPECT_EQ(PageText(4, 21, kAreaHelp2.size()), kAreaHelp2);
  EXPECT_EQ(PageText(4, 22, 10), Spaces(10)) << "the chooser's third help line is gone";
  EXPECT_EQ(screen::ItemCount, 30);
  EXPECT_EQ(screen::VisibleRows, 10);
}

TEST(ListsManagement, LeavingTheAreaListReturnsToTheChooserOnTheSameList) {
  for (const platform::KeyEvent leave : {keys::Esc, keys::Enter}) {
    Bbs b;
    // The two Downs inside the area list move on to area 5, yet the chooser must come back on list
    // 3, on row 5 + 3 = 8.
    const RunResult r = b.Run(keys::Seq({{keys::Down, keys::Down, keys::Enter, keys::Down, keys::Down, leave}}));
    ASSERT_TRUE(r.scriptRanOut);
    EXPECT_EQ(CellAttr(28, 8), kChooserHighlight) << "list 3";
    EXPECT_EQ(CellAttr(28, 6), kChooserNormal);
    EXPECT_EQ(PageText(4, 22, kChooserHelp3.size()), kChooserHelp3);
    EXPECT_NE(CellChar(75, 17), 217) << "the area list's box is gone";
    EXPECT_EQ(screen::ScreenStack.depth, 1) << "only the screen's own push is left";
  }
}

TEST(ListsManagement, SpaceTagsTheAreaForTheChosenListOnly) {
  Bbs b;
  // List 2: from area 2 down to area 12, tag it; area 2 (nameless) as well;
  // back out, then into list 2 again and page down to area 12.
  const RunResult r = b.Run(keys::Seq({{keys::Down, keys::Enter, keys::Space},
                                       std::vector<platform::KeyEvent>(9, keys::Down),
                                       {keys::Space, keys::Esc, keys::Enter, keys::PgDn}}));
  ASSERT_TRUE(r.scriptRanOut);
  EXPECT_EQ(ConfigRecord.AreaTag(2, 2), 1);
  EXPECT_EQ(ConfigRecord.AreaTag(2, 12), 1);
  // Counts over every list and area, so a tag stored under the wrong list or area is noticed too.
  int tagged = 0;
  for (int list = 1; list <= 10; ++list)
    for (int area = 1; area <= 255; ++area) tagged += ConfigRecord.AreaTag(list, area) != 0;
  EXPECT_EQ(tagged, 2);
  // Page 2 after PgDn: areas 11 to 20, area 12 on row 8 with its mark.
  EXPECT_EQ(PageText(31, 7, 2), "11");
  EXPECT_EQ(PageText(31, 8, 4), "12 \xFB");
  EXPECT_EQ(CellChar(34, 7), ' ');

  // The same area in another list shows untagged.
  RunHeadless(keys::Seq({{keys::Down, keys::Down, keys::Enter, keys::PgDn}}), [&] {
    b.Prepare();
    // Set by hand for list 2 after Prepare has loaded the defaults; the script opens list 3, where
    // area 12 must stay unmarked.
    ConfigRecord.AreaTag(2, 12) = 1;
    ui::ManageLists();
  });
  EXPECT_EQ(PageText(31, 8, 4), "12  ");
}

TEST(ListsManagement, RaVersionChoosesTheLayout) {
  struct Case {
    const char* what;
    config::Real48 version;
    RaLayout written;
    std::string expected;
  };
  const Case cases[] = {
      {"1.0 reads 1.xx", config::kReal1_0, RaLayout::k1xx, "Old 1"},
      {"2.0 reads 2.xx", config::kReal2_0, RaLayout::k2xx, "Old 1"},
      // Three 2.xx records are four 1.xx records: the first name then starts
      // at offset 0, where the junk length byte 0xA5 is cut to 40.
      {"1.0 over a 2.xx file", config::kReal1_0, RaLayout::k2xx, std::string(3, '\xA5') + "\x05Old 1"},
  };
  for (const Case& c : cases) {
    Bbs b;
    b.WriteAreas(c.written, {"Old 1", "Old 2", "Old 3"});
    const RunResult r = b.Run({keys::Enter}, c.version);
    ASSERT_TRUE(r.scriptRanOut) << c.what << "\n" << PageDump();
    // In the third case bytes 1 to 3 of the record are junk and byte 4 is the length 5, so the
    // name read from offset 0 begins with three 0xA5, a 5 and then Old 1. Only the start is
    // compared, as the cut name runs to 40 characters.
    EXPECT_EQ(std::string(config::AreaTable[1].View().substr(0, c.expected.size())), c.expected) << c.what;
  }
}

TEST(ListsManagement, AnyOtherRaVersionReadsNothing) {
  // In the Real48 format the last value is -1.0: the exponent byte 0x81 of 1.0 with the sign bit
  // set in the sixth byte. It must not pass for 1.0.
  const config::Real48 others[] = {config::kReal1_30, config::Real48{}, config::Real48{0x81, 0, 0, 0, 0, 0x80}};
  for (const config::Real48& version : others) {
    Bbs b;
    // Without a reading the bad directory is never tried: no error screen.
    RunResult r = RunHeadless({keys::Enter}, [&] {
      b.Prepare(version);
      ConfigRecord.RaPath.Assign("C:\\NO\\SUCH\\DIR");
      ui::ManageLists();
    });
    ASSERT_TRUE(r.scriptRanOut);
    EXPECT_EQ(config::AreaCount, 0);
    EXPECT_EQ(screen::ItemCount, 0);
    EXPECT_EQ(CellChar(75, 17), 217) << "the area list is open all the same";
  }

  // After an earlier reading the areas it left are shown again.
  Bbs b(12);
  // The first call uses Enter, Esc and Esc and returns; the last Enter opens list 1 in the second
  // call.
  const RunResult r = RunHeadless(keys::Seq({{keys::Enter, keys::Esc, keys::Esc, keys::Enter}}), [&] {
    b.Prepare(config::kReal2_0);
    ui::ManageLists();
    b.WriteAreas(RaLayout::k2xx, Areas(3, "New "));
    // The file now holds three areas and the version selects no reading, so the second call must
    // still list the 12 areas from the first.
    ConfigRecord.RaVersion = config::kReal1_30;
    ui::ManageLists();
  });
  ASSERT_TRUE(r.scriptRanOut);
  EXPECT_EQ(screen::ItemCount, 12);
  EXPECT_EQ(PageText(35, 7, 6), "Area 1");
}

TEST(ListsManagement, FilesRaIsReadAfreshEachTimeAnAreaListOpens) {
  Bbs b(30);
  const RunResult r = RunHeadless(keys::Seq({{keys::Enter, keys::Esc, keys::Esc, keys::Enter}}), [&] {
    b.Prepare();
    ui::ManageLists();
    // Fewer areas than before: the new count of 12 limits the list, while entries 13 to 30 stay in
    // the table.
    b.WriteAreas(RaLayout::k2xx, Areas(12, "Renamed "));
    ui::ManageLists();
  });
  ASSERT_TRUE(r.scriptRanOut);
  EXPECT_EQ(config::AreaCount, 12);
  EXPECT_EQ(screen::ItemCount, 12);
  EXPECT_EQ(PageText(35, 7, 40), "Renamed 1" + Spaces(31));
  EXPECT_EQ(config::AreaTable[13].View(), "Area 13") << "entries behind the count are left as they were";
}

TEST(ListsManagement, AShortAreaListCanBeOpenedForAListBeyondItsLastArea) {
  Bbs b(3);
  // List 7 over three areas: keys that would leave the areas stay within them.
  const RunResult r = b.Run(keys::Seq({std::vector<platform::KeyEvent>(6, keys::Down),
                                       {keys::Enter, keys::Space, keys::End, keys::PgDn, keys::Space, keys::Esc}}));
  ASSERT_TRUE(r.scriptRanOut);
  EXPECT_EQ(CellAttr(28, 12), kChooserHighlight) << "back on list 7";
  // Had the list opened on item 7 or moved past item 3, Space would have tagged an area here.
  for (int area = 4; area <= 255; ++area) EXPECT_EQ(ConfigRecord.AreaTag(7, area), 0) << area;
}

// The whole editor, as a SysOp uses it: into Lists Management, list 2, tag
// areas 3 and 4, page to the end and tag the last area, back out and save.
TEST(ListsManagement, TagsReachDvCfgAtTheirOffsets) {
  Bbs b(36);
  std::vector<unsigned char> cfg = DefaultRecordBytes();
  cfg[6] = 0x82;  // RaVersion 2.0
  const std::string path = DosPath(b.ra);
  cfg[12] = static_cast<unsigned char>(path.size());
  std::copy(path.begin(), path.end(), cfg.begin() + 13);
  WriteFileBytes(b.bbs.File("DV.CFG"), cfg);

  // List 2 opens on area 2, so Down leads to area 3 and the two Spaces tag 3 and 4. PgDn and End
  // lead on to area 36. The three Escs leave the area list, the chooser and the menu, and Y
  // confirms the save.
  const RunResult r = RunHeadless(keys::Seq({
      {keys::Char(' ')},                          // title screen
      {keys::Down, keys::Down, keys::Enter},      // menu: Lists Management
      {keys::Down, keys::Enter},                  // list 2
      {keys::Down, keys::Space, keys::Space},     // areas 3 and 4
      {keys::PgDn, keys::End, keys::Space},       // area 36
      {keys::Esc, keys::Esc, keys::Esc, keys::Char('Y')},
  }));
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_FALSE(r.scriptRanOut);
  std::vector<unsigned char> expected = cfg;
  // A tag's offset is 124 + 255 * (list - 1) + (area - 1), here 124 + 255 + 2.
  expected[381] = 1;              // list 2, area 3
  expected[382] = 1;              // list 2, area 4
  expected[124 + 255 + 35] = 1;   // list 2, area 36
  EXPECT_EQ(ReadFileBytes(b.bbs.File("DV.CFG")), expected);
}

TEST(ListsManagement, AFailedReadingEndsThroughTheErrorScreenWithTheTagsSaved) {
  TempBbs bbs;
  std::vector<unsigned char> cfg = DefaultRecordBytes();
  cfg[124 + 6] = 1;  // list 1, area 7 tagged earlier
  const std::string path = DosPath(bbs.File("MISSING")) + "\\";
  cfg[12] = static_cast<unsigned char>(path.size());
  std::copy(path.begin(), path.end(), cfg.begin() + 13);
  WriteFileBytes(bbs.File("DV.CFG"), cfg);

  // No answer to a save prompt is scripted: the error path writes the record itself.
  const RunResult r = RunHeadless(
      keys::Seq({{keys::Char(' ')}, {keys::Down, keys::Down, keys::Enter}, {keys::Enter}}));
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_FALSE(r.scriptRanOut);
  const std::string shown = path.substr(0, path.size() - 1) + " ";
  EXPECT_EQ(PageText(10, 7, 30 + shown.size()), " Unable to access directory : " + shown);
  std::vector<unsigned char> expected = cfg;
  // The text starts at offset 13, so its last character lies at 12 + its length.
  expected[12 + path.size()] = ' ';  // the trailing backslash, as stored since the reading
  EXPECT_EQ(ReadFileBytes(bbs.File("DV.CFG")), expected);
  // The session has to end in the BBS directory even when the RA directory could not be entered.
  EXPECT_EQ(fs::current_path(), bbs.Path());
}

}  // namespace
