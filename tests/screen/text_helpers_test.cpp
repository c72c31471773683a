/*
 * Pins down three text helpers with tables of input and expected output: cutting a file name from
 * a path, writing a 16-bit number and reading one back. The last test joins the two number helpers
 * in a round trip.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "screen/text_helpers.h"

using screen::DigitsToInt;
using screen::FileNameOf;
using screen::IntToText;

namespace {

TEST(TextHelpers, FileNameOfKeepsWhatFollowsTheLastBackslash) {
  struct Case {
    std::string path, name;
  } const cases[] = {
      {"C:\\RA\\LISTS\\ALLFILES.TXT", "ALLFILES.TXT"},
      {"ALLFILES.TXT", "ALLFILES.TXT"},
      {"C:\\LISTS\\", ""},
      {"", ""},
      {"\\", ""},
      {"C:NEW.TXT", "C:NEW.TXT"},        // a drive colon does not separate
      {"lists/new.txt", "lists/new.txt"},  // nor does a forward slash
      {"A\\B/C\\d e", "d e"},
  };
  for (const Case& c : cases) EXPECT_EQ(FileNameOf(c.path), c.name) << c.path;
}

TEST(TextHelpers, IntToTextGivesBareDigitsAndASignForNegatives) {
  struct Case {
    std::int16_t n;
    std::string text;
  } const cases[] = {
      {0, "0"},        {7, "7"},         {30, "30"}, {100, "100"}, {32767, "32767"}, {10000, "10000"},
      {-1, "-1"},      {-30, "-30"},     {-32768, "-32768"},
  };
  for (const Case& c : cases) EXPECT_EQ(IntToText(c.n), c.text) << c.n;
}

// Digits are gathered across whatever stands between them, so "-5" gives 5 and "1x2" gives 12. The
// result keeps the low 16 bits: 40000 becomes -25536 and 1000000 becomes 16960.
TEST(TextHelpers, DigitsToIntSkipsEveryOtherCharacterAndWrapsAt16Bits) {
  struct Case {
    std::string text;
    std::int16_t value;
  } const cases[] = {
      {"", 0},
      {"abc", 0},
      {"30", 30},
      {"3 0", 30},
      {" 30 ", 30},
      {"-5", 5},
      {"1x2", 12},
      {"007", 7},
      {"32767", 32767},
      {"65536", 0},   // 65536 wraps to 0
      {"65535", -1},  // all sixteen bits set
      {"40000", static_cast<std::int16_t>(40000 - 65536)},
      {"1000000", static_cast<std::int16_t>(1000000 % 65536)},
      {std::string("\xFF" "4\x80" "2", 4), 42},  // bytes above 127 are no digits either
  };
  for (const Case& c : cases) EXPECT_EQ(DigitsToInt(c.text), c.value) << '"' << c.text << '"';
}

TEST(TextHelpers, DigitsToIntReadsBackEveryNumberIntToTextMakes) {
  // The counter is an int, since a 16-bit one could not pass 32767 and end the loop. Negative
  // numbers are left out because the sign is skipped on reading.
  for (int n = 0; n <= 32767; ++n) {
    const std::int16_t v = static_cast<std::int16_t>(n);
    ASSERT_EQ(DigitsToInt(IntToText(v)), v) << n;
  }
}

}  // namespace
