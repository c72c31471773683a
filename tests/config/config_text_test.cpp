// The configuration text: the tags as ranges; read back (dvcfg --apply),
// the round trip over many records, damaged ones among them; the lines at
// fault with their words; and what a patch changes, byte by byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "config/config_file.h"
#include "config/config_record.h"
#include "config/config_text.h"

namespace {

using config::ApplyConfigText;
using config::ConfigRecordLayout;
using config::ConfigText;
using config::TextFault;

ConfigRecordLayout Defaults() {
  config::ConfigRecord = {};
  config::SetDefaultConfig();
  return config::ConfigRecord;
}

std::vector<std::uint8_t> BytesOf(const ConfigRecordLayout& r) {
  const auto* b = reinterpret_cast<const std::uint8_t*>(&r);
  return {b, b + sizeof r};
}

// The offsets at which two records differ.
std::vector<std::size_t> Differences(const ConfigRecordLayout& a, const ConfigRecordLayout& b) {
  std::vector<std::size_t> at;
  const std::vector<std::uint8_t> x = BytesOf(a), y = BytesOf(b);
  for (std::size_t i = 0; i < x.size(); ++i)
    if (x[i] != y[i]) at.push_back(i);
  return at;
}

std::vector<std::string> Described(const std::vector<TextFault>& faults) {
  std::vector<std::string> out;
  for (const TextFault& f : faults) out.push_back("line " + std::to_string(f.line) + ": " + f.what);
  return out;
}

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

// ---- The round trip ----

// A record of one of four kinds: random bytes throughout (length bytes
// above the capacity, any days back and mode, any version, tags in every
// area up to 255, bytes 0 and 255 in the texts); the defaults with random
// fields; the defaults with odd numbers only; and one with tag bytes beyond
// 200 and of values other than 1.
ConfigRecordLayout RandomRecord(std::mt19937& rng, int kind) {
  std::uniform_int_distribution<int> byte(0, 255);
  ConfigRecordLayout r = Defaults();
  std::uint8_t* b = config::RecordBytes(r);
  switch (kind) {
    case 0:
      for (std::size_t i = 0; i < sizeof r; ++i) b[i] = static_cast<std::uint8_t>(byte(rng));
      break;
    case 1: {
      // A whole field's bytes at a time, so that texts come out of every
      // length and keep bytes behind it.
      const std::size_t starts[] = {6, 12, 68, 2674, 2735, 3284, 3340, 3342, 3398, 3400};
      const std::size_t ends[] = {12, 68, 124, 2735, 2796, 3340, 3342, 3398, 3400, 3456};
      for (int f = 0; f < 10; ++f)
        if (byte(rng) < 128)
          for (std::size_t i = starts[f]; i < ends[f]; ++i) b[i] = static_cast<std::uint8_t>(byte(rng));
      break;
    }
    case 2:
      r.DaysBack.Set(static_cast<std::int16_t>(byte(rng) * 256 + byte(rng)));
      r.StatisticsMode.Set(static_cast<std::int16_t>(byte(rng) * 256 + byte(rng)));
      r.RaVersion[byte(rng) % 6] = static_cast<std::uint8_t>(byte(rng));
      break;
    default:
      for (int list = 1; list <= 10; ++list)
        for (int area = 195; area <= 255; ++area)
          if (byte(rng) < 64) r.AreaTag(list, area) = static_cast<std::uint8_t>(byte(rng) | 1);
      break;
  }
  return r;
}

std::vector<std::string> RandomNames(std::mt19937& rng) {
  std::uniform_int_distribution<int> byte(0, 255);
  std::vector<std::string> names(static_cast<std::size_t>(byte(rng) % 201));
  for (std::string& n : names)
    for (int i = byte(rng) % 41; i > 0; --i) n += static_cast<char>(byte(rng));
  return names;
}

TEST(ConfigTextRoundTrip, PrintThenApplyKeepsEveryByteOfManyRecords) {
  std::mt19937 rng(2112);
  for (int i = 0; i < 2000; ++i) {
    const ConfigRecordLayout original = RandomRecord(rng, i % 4);
    const std::vector<std::string> names = RandomNames(rng);
    const std::string text = ConfigText(original, i % 2 == 0 ? &names : nullptr);

    ConfigRecordLayout back = original;
    ASSERT_EQ(Described(ApplyConfigText(text, back)), std::vector<std::string>{}) << "record " << i << "\n" << text;
    ASSERT_EQ(Differences(back, original), std::vector<std::size_t>{}) << "record " << i << "\n" << text;

    // Onto another record the text gives the same values: its own text.
    ConfigRecordLayout other = RandomRecord(rng, (i + 1) % 4);
    ASSERT_EQ(Described(ApplyConfigText(text, other)), std::vector<std::string>{}) << "record " << i;
    ASSERT_EQ(ConfigText(other, nullptr), ConfigText(original, nullptr)) << "record " << i;
  }
}

// ---- Lines at fault ----

// A good line among the bad ones is not applied either.
const std::string kGoodLine = "[Lists Filenames]\nList 9 = CHANGED\n";

void ExpectFaultsAndNoChange(const std::string& text, const std::vector<std::string>& faults) {
  ConfigRecordLayout r = Defaults();
  std::memset(r.RaPath.chars, 'q', sizeof r.RaPath.chars);
  const ConfigRecordLayout before = r;
  EXPECT_EQ(Described(ApplyConfigText(text + kGoodLine, r)), faults) << text;
  EXPECT_EQ(Differences(r, before), std::vector<std::size_t>{}) << text;
}

// Each value as the screens would refuse it, one line under its section.
TEST(ConfigTextFaults, ValuesAreCheckedAsTheScreensTakeThem) {
  const std::string number = "\"Days Back\" takes a whole number from -32768 to 32767";
  const std::string statistics = "\"Statistics\" takes Nowhere, At the END or Everywhere";
  const std::string areas = " takes area numbers and ranges such as 1-4, 7, 12";
  const struct {
    const char* section;
    std::string line, what;
  } cases[] = {
      {"Miscellaneous", "RA Path = " + std::string(56, 'x'), "\"RA Path\" is 56 characters long; the field holds 55"},
      {"Lists Filenames", "List 4 = " + std::string(61, 'y'), "\"List 4\" is 61 characters long; the field holds 60"},
      {"Miscellaneous", "Days Back = x", number},
      {"Miscellaneous", "Days Back =", number},
      {"Miscellaneous", "Days Back = 32768", number},
      {"Miscellaneous", "Days Back = -32769", number},
      {"Miscellaneous", "Days Back =  30", number},  // the value is " 30"
      {"Miscellaneous", "Statistics = everywhere", statistics},
      // A number from 0 to 2 is no text --print writes: those modes have words.
      {"Miscellaneous", "Statistics = 1", statistics},
      {"Miscellaneous", "Statistics = Nowhere  ", statistics},
      {"Miscellaneous", "RA Version = 3.xx", "\"RA Version\" takes 1.xx or 2.xx"},
      {"Miscellaneous", "RA Version = 1.0", "\"RA Version\" takes 1.xx or 2.xx"},
      {"Miscellaneous", "Banner = 5 \xE2\x82\xAC", "character U+20AC is not one of code page 437's glyphs"},
      {"Miscellaneous", "Missing = a\tb", "control character U+0009 is not one of code page 437's glyphs"},
      {"Miscellaneous", "New Files = \x01", "control character U+0001 is not one of code page 437's glyphs"},
      {"Miscellaneous", "Log-File = \xC3(", "the text is not valid UTF-8"},
      {"Miscellaneous", "Log-File = \xED\xA0\x80", "the text is not valid UTF-8"},  // a surrogate
      {"Miscellaneous", "Log-File = \xC0\xAF", "the text is not valid UTF-8"},      // an overlong "/"
      {"Lists Management", "List 1 Areas = 0", "\"List 1 Areas\": area 0 is outside 1-255"},
      {"Lists Management", "List 1 Areas = 7, 256", "\"List 1 Areas\": area 256 is outside 1-255"},
      {"Lists Management", "List 1 Areas = 99999999999", "\"List 1 Areas\": area 99999999999 is outside 1-255"},
      {"Lists Management", "List 5 Areas = 5-3", "\"List 5 Areas\": the range 5-3 runs backwards"},
      {"Lists Management", "List 3 Areas = 1-", "\"List 3 Areas\"" + areas},
      {"Lists Management", "List 3 Areas = a", "\"List 3 Areas\"" + areas},
      {"Lists Management", "List 3 Areas = 1,,2", "\"List 3 Areas\"" + areas},
      {"Lists Management", "List 3 Areas = 3,", "\"List 3 Areas\"" + areas},
  };
  for (const auto& c : cases)
    ExpectFaultsAndNoChange("[" + std::string(c.section) + "]\n" + c.line + "\n", {"line 2: " + c.what});
}

struct BadText {
  const char* name;
  std::string text;
  std::vector<std::string> faults;
};

void PrintTo(const BadText& c, std::ostream* os) { *os << c.name; }

const std::string kMisc = "[Miscellaneous]\n";

const std::vector<BadText> kBadTexts = {
    // The keys of an unknown section are not judged one by one.
    {"SectionsAndKeys",
     "RA Path = C:\\RA\n[Misc]\nRA Path = C:\\RA\nnonsense here\n" + kMisc + "Colour = red\nList 1 = x\n" +
         "[Lists Filenames]\nList 1 Areas = 1\n",
     {"line 1: \"RA Path\" belongs in [Miscellaneous]", "line 2: unknown section \"[Misc]\"",
      "line 4: no \"=\": a line is [Section], Key = value, a # comment or blank", "line 6: unknown key \"Colour\"",
      "line 7: \"List 1\" belongs in [Lists Filenames]", "line 9: \"List 1 Areas\" belongs in [Lists Management]"}},
    {"ListAndAreaNumbers",
     "[Lists Filenames]\nList 0 = x\nList 11 = x\n[Lists Management]\nList 11 Areas = 1\nList 2 Area 256 = x\n"
     "List 2 Area 0 = x\nList 2 Area x = y\n",
     {"line 2: \"List 0\": list 0 is outside 1-10", "line 3: \"List 11\": list 11 is outside 1-10",
      "line 5: \"List 11 Areas\": list 11 is outside 1-10", "line 6: \"List 2 Area 256\": area 256 is outside 1-255",
      "line 7: \"List 2 Area 0\": area 0 is outside 1-255", "line 8: unknown key \"List 2 Area x\""}},
    // The second one is named, with where the first was, also when the
    // first was at fault; "List 02" is list 2.
    {"KeyTwice",
     kMisc + "Banner = a\nDays Back = x\n\n[Lists Filenames]\nList 2 = x\n" + kMisc +
         "Banner = a\nDays Back = 1\n[Lists Filenames]\nList 02 = y\n",
     {"line 3: \"Days Back\" takes a whole number from -32768 to 32767",
      "line 8: \"Banner\" is given twice (first on line 2)", "line 9: \"Days Back\" is given twice (first on line 3)",
      "line 11: \"List 2\" is given twice (first on line 6)"}},
    // Control bytes in a key reach the words escaped.
    {"KeyEscaped", kMisc + "Ban\x1b]2;x\x07ner = a\n", {"line 2: unknown key \"Ban\\x1b]2;x\\x07ner\""}},
    {"TenAtMost",
     [] {
       std::string t = kMisc;
       for (int i = 1; i <= 12; ++i) t += "Colour " + std::to_string(i) + " = red\n";
       return t;
     }(),
     [] {
       std::vector<std::string> f;
       for (int i = 1; i <= 10; ++i)
         f.push_back("line " + std::to_string(i + 1) + ": unknown key \"Colour " + std::to_string(i) + "\"");
       return f;
     }()},
};

class ConfigTextBadText : public ::testing::TestWithParam<BadText> {};

// Every fault is named by its line, and the record keeps every byte.
TEST_P(ConfigTextBadText, IsNamedLineByLineAndChangesNothing) {
  ExpectFaultsAndNoChange(GetParam().text, GetParam().faults);
}

INSTANTIATE_TEST_SUITE_P(Lines, ConfigTextBadText, ::testing::ValuesIn(kBadTexts),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Patches ----

// A record with bytes behind every length, as a long life of edits leaves it.
ConfigRecordLayout WornRecord() {
  ConfigRecordLayout r = Defaults();
  r.RaPath.Assign("C:\\REMOTE\\ACCESS\\FILES");
  r.RaPath.length = 3;  // "C:\" shown, "REMOTE..." behind
  for (int list = 1; list <= 10; ++list) r.ListFile(list).Assign("C:\\LISTS\\OLD-LIST-" + std::to_string(list));
  r.AreaTag(2, 3) = 7;
  r.AreaTag(2, 5) = 1;
  r.AreaTag(2, 250) = 1;
  return r;
}

TEST(ConfigTextPatch, ALineChangesItsFieldAloneAndOnlyTheBytesItMust) {
  const ConfigRecordLayout worn = WornRecord();
  struct Case {
    const char* text;
    std::vector<std::size_t> changed;
  } cases[] = {
      {"[Miscellaneous]\nDays Back = 7\n", {3340}},
      {"[Miscellaneous]\nDays Back = -32768\n", {3340, 3341}},
      {"[Miscellaneous]\nStatistics = Nowhere\n", {3398}},
      {"[Miscellaneous]\nStatistics = -3\n", {3398, 3399}},  // a damaged value as --print shows it
      {"[Miscellaneous]\nRA Version = 2.xx      \n", {6}},      // the screen's own text, padded
      // Over the old characters: "C:\" stays, "REMOTE" behind the new
      // length too; only the length and "RA" are new.
      {"[Miscellaneous]\nRA Path = C:\\RA\n", {12, 17}},
      // Blanks at either end are the value's.
      {"[Miscellaneous]\nLog-File =  X \n", {3400, 3401, 3402, 3403}},
      {"[Lists Filenames]\nList 10 =\n", {2674 + 61 * 9}},
      // Area 3's tag of 7 is kept, 5 and 250 cleared, 1 and 2 set.
      {"[Lists Management]\nList 2 Areas = 1-3\n", {124 + 255, 124 + 256, 124 + 255 + 4, 124 + 255 + 249}},
      {"[Lists Management]\nList 2 Areas =\n", {124 + 255 + 2, 124 + 255 + 4, 124 + 255 + 249}},
      {"[Lists Management]\nList 2 Areas = 3 , 5,250\n", {}},
      // Values as already stored change nothing at all.
      {"[Miscellaneous]\nRA Path = C:\\\nStatistics = Everywhere\nRA Version = 1.xx\n", {}},
  };
  for (const Case& c : cases) {
    ConfigRecordLayout r = worn;
    EXPECT_EQ(Described(ApplyConfigText(c.text, r)), std::vector<std::string>{}) << c.text;
    EXPECT_EQ(Differences(r, worn), c.changed) << c.text;
  }
  ConfigRecordLayout r = worn;
  ASSERT_TRUE(ApplyConfigText("[Miscellaneous]\nRA Path = C:\\RA\n", r).empty());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.RaPath.chars), 22), "C:\\RAMOTE\\ACCESS\\FILES");
}

TEST(ConfigTextPatch, ReadsLinesAsTextFilesEndThemAndSkipsWhatIsNoSetting) {
  ConfigRecordLayout r = Defaults();
  const std::string text =
      "\xEF\xBB\xBF# a comment: Days Back = 1\r\n"
      "[Miscellaneous]  \r\n"
      "   \r"
      "Banner=\xE2\x98\xBA\xC3\xA9\xC2\xA0\xE2\x94\x80\n"  // glyphs of 1, 130, 255 and 196
      "[Lists Management]\n"
      "List 3 Area 7 = anything at all: \t\x01\n"
      "[Miscellaneous]\n"
      "Days Back = 07\x1A"
      "Days Back = garbage after the end of the text\n";
  ASSERT_EQ(Described(ApplyConfigText(text, r)), std::vector<std::string>{});
  EXPECT_EQ(std::string(r.BannerFile.View()), "\x01\x82\xFF\xC4");
  EXPECT_EQ(r.DaysBack.Get(), 7);
}

TEST(ConfigTextPatch, CapacitiesAreTheFieldsOwn) {
  ConfigRecordLayout r = Defaults();
  const std::string text = "[Miscellaneous]\nMissing = " + std::string(55, 'm') + "\n[Lists Filenames]\nList 1 = " +
                           std::string(59, 'l') + "\xC3\xA9\n";
  ASSERT_EQ(Described(ApplyConfigText(text, r)), std::vector<std::string>{});
  EXPECT_EQ(r.MissingText.length, 55);
  EXPECT_EQ(r.ListFile(1).length, 60);
  EXPECT_EQ(r.ListFile(1).At(60), 130);
}

}  // namespace
