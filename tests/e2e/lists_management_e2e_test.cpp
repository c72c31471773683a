// Tagging file areas in a real terminal: a Remote-Access set-up whose
// FILES.RA the test writes, reached through the DOS path in DV.CFG; list 2's
// area list opened, paged and tagged; the tags found again on the way back,
// kept out of the other lists, and written to their bytes of DV.CFG.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "pty_terminal.h"
#include "screens_e2e_support.h"

namespace e2e {
namespace {

constexpr int kAreas = 25;

std::vector<std::string> AreaNames() {
  std::vector<std::string> names;
  for (int i = 1; i <= kAreas; ++i) names.push_back("Area " + std::to_string(i) + " Files");
  names[4] = "";                                                     // area 5: empty, keeps its place
  names[5] = "Sixth area, whose name is longer than forty characters";  // shows its first 40
  return names;
}

std::string Shown(const std::string& name) {
  std::string s = name.substr(0, 40);
  s.resize(40, ' ');
  return s;
}

// The list files in DV.CFG and what the chooser shows of them: the name
// behind the last backslash.
struct ListFile {
  std::string path;
  std::string shown;
};
const std::vector<ListFile> kListFiles = {
    {"C:\\LISTS\\ALLFILES.TXT", "ALLFILES.TXT"}, {"C:\\BBS\\LISTS\\GAMES.TXT", "GAMES.TXT"}, {"", ""}, {"", ""},
    {"", ""}, {"", ""}, {"", ""}, {"", ""}, {"", ""}, {"NOPATH.TXT", "NOPATH.TXT"}};

// The list chooser over the menu with list `lit` highlighted.
PageModel ChooserPage(int lit) {
  PageModel p = MenuPage(3);
  p.HelpBox({" Here you will choose list to Tag/Untag its Areas .", " ",
             "* The 1st List is should be the main ALLFILES list."});
  p.Box(27, 5, 44, 16, 1, 9, kSingleFrameShadow);
  p.Fill(28, 6, 43, 15, 1, 9, ' ');
  for (int i = 1; i <= 10; ++i) p.Write(31, i + 5, 1, 7, kListFiles[i - 1].shown);
  for (int i = 1; i <= 10; ++i) p.Write(28, i + 5, i == lit ? 7 : 1, i == lit ? 0 : 7, std::to_string(i));
  return p;
}

// The area list of list `list` over its chooser: areas `top` to top + 9,
// area `lit` highlighted, the areas in `tagged` marked.
PageModel AreaPage(int list, int top, int lit, const std::set<int>& tagged) {
  const std::vector<std::string> names = AreaNames();
  PageModel p = ChooserPage(list);
  p.Box(30, 6, 75, 17, 1, 9, kSingleFrameShadow);
  p.Fill(31, 7, 74, 16, 1, 9, ' ');
  p.HelpBox({"Here you can TAG/UNTAG the area you wish to include in the list.",
             "SPACE - Tagging/Untagging or ESC/ENTER to quit."});
  for (int r = 1; r <= 10; ++r) {
    const int area = top + r - 1;
    p.Write(35, 6 + r, area == lit ? 0 : 1, 7, Shown(names[area - 1]));
    p.Write(31, 6 + r, 1, 11, "   ");
    p.Write(31, 6 + r, 1, 11, std::to_string(area));
    p.Write(34, 6 + r, 1, 14, tagged.count(area) ? "\xFB" : " ");
  }
  return p;
}

struct Layout {
  const char* name;
  int raVersion;
  RaLayout layout;
};

void PrintTo(const Layout& l, std::ostream* os) { *os << l.name; }

class ListsManagementOnTerminal : public ::testing::TestWithParam<Layout> {};

// Tags areas of list 2 and saves them at their offsets in DV.CFG.
TEST_P(ListsManagementOnTerminal, TagsSavedAtTheirOffsets) {
  const Layout& l = GetParam();
  TempBbs bbs;
  ASSERT_EQ(mkdir(bbs.File("ra").c_str(), 0755), 0);
  WriteFilesRa(bbs.File("ra/FILES.RA"), AreaNames(), l.layout);

  std::string before = DefaultConfig();
  cfg::PutRaVersion(before, l.raVersion);
  // The trailing backslash becomes a blank in the setting when it is read.
  const std::string raPath = DosPath(bbs.File("ra")) + "\\";
  ASSERT_LE(raPath.size(), 55u);
  cfg::PutString(before, cfg::kRaPath, raPath);
  for (int i = 1; i <= 10; ++i) cfg::PutString(before, cfg::ListFileOffset(i), kListFiles[i - 1].path);
  before[cfg::TagOffset(1, 1)] = 7;  // any value but 0 is a tag
  WriteFile(bbs.File("DV.CFG"), before);

  PtyTerminal t;
  StartProgram(t, bbs.Path());
  ASSERT_TRUE(WaitForTitle(t));
  ASSERT_TRUE(TitleToMenu(t));
  ASSERT_TRUE(t.SendKey(Key::kDown));
  ASSERT_TRUE(t.SendKey(Key::kDown));
  ASSERT_TRUE(AwaitPage(t, MenuPage(3)));
  ASSERT_TRUE(t.SendKey(Key::kEnter));
  ASSERT_TRUE(AwaitPage(t, ChooserPage(1)));
  ASSERT_TRUE(t.SendKey(Key::kDown));
  ASSERT_TRUE(AwaitPage(t, ChooserPage(2)));

  // List 2 opens on area 2; SPACE tags and moves on; PgDn pages by ten while
  // the highlight keeps its row; SPACE on the last area leaves it there.
  struct Step {
    const char* name;
    std::string keys;  // typed as it is; empty: `key`
    Key key;
    int top, lit;
    std::set<int> tagged;
  };
  const std::vector<Step> steps = {
      {"open list 2", "", Key::kEnter, 1, 2, {}},
      {"Down", "", Key::kDown, 1, 3, {}},
      {"tag area 3", " ", Key::kEsc, 1, 4, {3}},
      {"PgDn", "", Key::kPgDn, 11, 14, {3}},
      {"tag area 14", " ", Key::kEsc, 11, 15, {3, 14}},
      {"End", "", Key::kEnd, 16, 25, {3, 14}},
      {"tag the last area", " ", Key::kEsc, 16, 25, {3, 14, 25}},
      {"PgUp", "", Key::kPgUp, 6, 15, {3, 14, 25}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    ASSERT_TRUE(s.keys.empty() ? t.SendKey(s.key) : t.SendKeys(s.keys)) << t.Error();
    ASSERT_TRUE(AwaitPage(t, AreaPage(2, s.top, s.lit, s.tagged)));
  }

  // Back to the chooser on list 2; FILES.RA is read again for the next area
  // list, whose marks are the ones just set; Enter leaves it like Esc.
  ASSERT_TRUE(t.SendKey(Key::kEsc));
  ASSERT_TRUE(AwaitPage(t, ChooserPage(2)));
  ASSERT_TRUE(t.SendKey(Key::kEnter));
  ASSERT_TRUE(AwaitPage(t, AreaPage(2, 1, 2, {3})));
  ASSERT_TRUE(t.SendKey(Key::kEnter));
  ASSERT_TRUE(AwaitPage(t, ChooserPage(2)));

  // List 1 shows its own tags only.
  ASSERT_TRUE(t.SendKey(Key::kUp));
  ASSERT_TRUE(AwaitPage(t, ChooserPage(1)));
  ASSERT_TRUE(t.SendKey(Key::kEnter));
  ASSERT_TRUE(AwaitPage(t, AreaPage(1, 1, 1, {1})));
  ASSERT_TRUE(t.SendKey(Key::kEsc));
  ASSERT_TRUE(AwaitPage(t, ChooserPage(1)));
  ASSERT_TRUE(t.SendKey(Key::kEsc));
  ASSERT_TRUE(AwaitPage(t, MenuPage(3)));

  ASSERT_TRUE(MenuToSavePrompt(t));
  ASSERT_TRUE(t.SendKeys("Y"));
  const auto status = t.WaitForExit(kScreenTimeout);
  ASSERT_TRUE(status) << t.ScreenDump();
  EXPECT_EQ(*status, ExitStatus::Exited(0));
  EXPECT_EQ(t.RowTextTrimmed(1), kFarewell) << t.ScreenDump();

  std::string want = before;
  want[cfg::TagOffset(2, 3)] = 1;
  want[cfg::TagOffset(2, 14)] = 1;
  want[cfg::TagOffset(2, 25)] = 1;
  want[cfg::kRaPath + raPath.size()] = ' ';
  ASSERT_EQ(cfg::TagOffset(2, 3), 381u);
  EXPECT_TRUE(SameBytes(want, ReadFile(bbs.File("DV.CFG"))));
}

INSTANTIATE_TEST_SUITE_P(Versions, ListsManagementOnTerminal,
                         ::testing::Values(Layout{"RemoteAccess2", 2, RaLayout::k2xx},
                                           Layout{"RemoteAccess1", 1, RaLayout::k1xx}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
