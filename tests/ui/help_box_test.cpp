#include "ui/help_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"
#include "platform/page/text_page.h"

using namespace testing_support;
using platform::CellAttr;

namespace {

TEST(HelpBox, ShowsTheLinesUpToTheFirstEmptyOne) {
  struct Case {
    std::vector<std::string> lines;  // lines 1 to 5, "" for an empty one
    std::vector<std::string> rows;   // what rows 20 to 24 show from column 4
  } const cases[] = {
      {{"one", "two", "", "four", ""}, {"one", "two", "", "", "\xCD\xCD\xCD\xCD"}},
      {{"one", "", "three", "", ""}, {"one", "", "", "", "\xCD\xCD\xCD\xCD\xCD"}},
      // Line 1 is always written, even empty, and the lines go on after it.
      {{"", "two", "three", "", ""}, {"", "two", "three", "", "\xCD"}},
      // A fifth line lands on the bottom edge.
      {{"1", "2", "3", "4", "five"}, {"1", "2", "3", "4", "five"}},
  };
  for (const Case& c : cases) {
    RunHeadless({}, [&] {
      ui::OpenHelpBox();
      for (int k = 1; k <= 5; ++k) ui::HelpLines[k].Assign(c.lines[static_cast<std::size_t>(k - 1)]);
      ui::ShowHelpLines();
    });
    for (int k = 1; k <= 5; ++k) {
      const std::string& want = c.rows[static_cast<std::size_t>(k - 1)];
      // Row 24 is the box's bottom edge, a double line (0xCD), so a short or missing fifth line
      // shows the edge where the other rows show blanks.
      const std::string fill = k == 5 ? "\xCD" : " ";
      std::string expected = want;
      while (expected.size() < 5) expected += fill;
      EXPECT_EQ(PageText(4, 19 + k, 5), expected) << c.lines[0] << " row " << 19 + k;
    }
    if (c.lines[4] == "five") {
      EXPECT_EQ(CellAttr(4, 24), 0x4F);
    }
  }
}

TEST(HelpBox, OpeningEmptiesEveryLineSoFewerLinesShowAlone) {
  RunHeadless({}, [] {
    ui::OpenHelpBox();
    ui::HelpLines[1].Assign("first of three");
    ui::HelpLines[2].Assign("second of three");
    ui::HelpLines[3].Assign("third of three");
    ui::HelpLines[5].Assign("stray");
    ui::ShowHelpLines();
    ui::OpenHelpBox();
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(ui::HelpLines[k].length, 0) << k;
    ui::HelpLines[1].Assign("first of two");
    ui::HelpLines[2].Assign("second of two");
    ui::ShowHelpLines();
  });
  EXPECT_EQ(PageText(4, 20, 15), "first of two   ");
  EXPECT_EQ(PageText(4, 21, 15), "second of two  ");
  EXPECT_EQ(PageText(4, 22, 15), std::string(15, ' '));
  // 0x4C is the colour of the box itself; written help text has 0x4F.
  EXPECT_EQ(CellAttr(4, 22), 0x4C);
}

TEST(HelpBox, LongLinesRunPastTheFrame) {
  RunHeadless({}, [] {
    ui::OpenHelpBox();
    const std::string line = std::string(76, 'x') + "END";
    ui::HelpLines[1].Assign(line);
    ui::ShowHelpLines();
  });
  // The text begins at column 4: 76 x's fill columns 4 to 79, E falls on 80, and N and D go on in
  // columns 1 and 2 of row 21.
  EXPECT_EQ(PageText(77, 20, 4), "xxxE");
  EXPECT_EQ(CellAttr(78, 20), 0x4F) << "over the right edge";
  EXPECT_EQ(PageText(1, 21, 2), "ND") << "on into the next row";
}

}  // namespace
