// How an attribute looks at each colour depth a terminal has.
#include "platform/terminal/cell_look.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

namespace {

using platform::CellLook;
using platform::LookOf;

CellLook SixteenColours(std::uint8_t attr) { return LookOf(attr, platform::Palette::kSixteen); }
CellLook EightColours(std::uint8_t attr) { return LookOf(attr, platform::Palette::kEight); }
CellLook Monochrome(std::uint8_t attr) { return LookOf(attr, platform::Palette::kNone); }

// The PC's monochrome rules keep every highlight of the screens apart from
// the items around it; the eight-colour look shows bright foregrounds bold.
TEST(CellLook, MonochromeAndEightColours) {
  struct Row {
    std::uint8_t attr;
    bool bold, reverse;  // monochrome
    const char* where;
  };
  const Row rows[] = {
      {0x70, false, true, "desktop: black on light grey"},
      {0x08, true, false, "shadow: dark grey on black"},
      {0x3B, true, true, "main menu: light cyan on cyan"},
      {0x0B, true, false, "main menu highlight: light cyan on black"},
      {0x17, false, true, "lists and fields: light grey on blue"},
      {0x07, false, false, "list highlight: light grey on black"},
      {0x19, true, true, "box and Miscellaneous: light blue on blue"},
      {0x09, true, false, "Miscellaneous highlight: light blue on black"},
      {0x4C, true, true, "help box: light red on red"},
      {0x1E, true, true, "title: yellow on blue"},
  };
  for (const Row& r : rows) {
    const CellLook mono = Monochrome(r.attr);
    EXPECT_EQ(mono, (CellLook{platform::kDefaultColour, platform::kDefaultColour, r.bold, r.reverse})) << r.where;
    const CellLook eight = EightColours(r.attr);
    EXPECT_EQ(eight.bold, (r.attr & 8) != 0) << r.where;
    EXPECT_FALSE(eight.reverse) << r.where;
  }
  // Each list's items beside its highlight.
  for (const auto& [item, highlight] : {std::pair{0x3B, 0x0B}, std::pair{0x17, 0x07}, std::pair{0x19, 0x09}})
    EXPECT_NE(Monochrome(static_cast<std::uint8_t>(item)), Monochrome(static_cast<std::uint8_t>(highlight)));
  // PC blue is terminal colour 4, brown 3, bright white 15.
  EXPECT_EQ(SixteenColours(0x1E), (CellLook{11, 4, false, false}));
  EXPECT_EQ(EightColours(0x6F), (CellLook{7, 3, true, false}));
}

}  // namespace
