#include "config/config_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "config/config_record.h"

namespace {

TEST(ConfigText, TagRanges) {
  const struct {
    std::vector<int> tagged;
    const char* text;
  } cases[] = {
      {{}, ""},
      {{1}, "1"},
      {{1, 2}, "1-2"},
      {{1, 2, 3, 4, 7, 12}, "1-4, 7, 12"},
      {{254, 255}, "254-255"},
      {{1, 255}, "1, 255"},
  };
  for (const auto& c : cases) {
    std::uint8_t tags[config::kAreasPerList] = {};
    for (int area : c.tagged) tags[area - 1] = static_cast<std::uint8_t>(area % 7 + 1);
    EXPECT_EQ(config::TagRanges(tags), c.text);
  }
  std::uint8_t all[config::kAreasPerList];
  std::memset(all, 1, sizeof all);
  EXPECT_EQ(config::TagRanges(all), "1-255");
}

}  // namespace
