#include "platform/page/charset.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

// The locale's code set decides how typed bytes are read, and (through the
// terminal's quirks) how glyphs are sent: both ask this one judgement.
TEST(Charset, OfTheLocalesCodeSet) {
  using platform::CharsetOfCodeset;
  using platform::InputCharset;
  const std::pair<const char*, InputCharset> cases[] = {
      {"UTF-8", InputCharset::kUtf8},          {"utf8", InputCharset::kUtf8},
      {"IBM437", InputCharset::kCp437},        {"cp437", InputCharset::kCp437},
      {"437", InputCharset::kCp437},           {"IBM-437", InputCharset::kCp437},
      {"ANSI_X3.4-1968", InputCharset::kLatin1}, {"ISO-8859-1", InputCharset::kLatin1},
      {"", InputCharset::kLatin1},
  };
  for (const auto& [codeset, want] : cases) EXPECT_EQ(CharsetOfCodeset(codeset), want) << codeset;
}

}  // namespace
