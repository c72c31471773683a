// DOS names as Linux names: the exact name first, else the entry equal to it
// when case is ignored (the first in byte order), trailing blanks dropped,
// characters beyond ASCII as the UTF-8 of their glyphs.
#include "platform/files/dos_path.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "harness.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

TEST(DosPath, NamesResolveAsDosMatchesThem) {
  TempBbs bbs;
  for (const char* name : {"Exact.Txt", "EXACT.TXT", "mixed.cfg", "MIXED.cfg", "Mixed.CFG", "caf\xc3\xa9.txt"})
    WriteFileText(bbs.File(name), "x");
  const struct {
    std::string dos;
    std::string native;
  } cases[] = {
      {"Exact.Txt", "Exact.Txt"},             // an exact match wins over one in another case
      {"exact.txt", "EXACT.TXT"},             // several in another case: the first in byte order
      {"MIXED.CFG", "MIXED.cfg"},
      {"mixed.cfg  ", "mixed.cfg"},           // trailing blanks are no part of the name
      {"CAF\x82.TXT", "caf\xc3\xa9.txt"},     // code page 437's e acute as its UTF-8
      {"NEW.CFG", "NEW.CFG"},                 // none there: the name as given, for a creation
      {std::string("DV\0.CFG", 7), ""},       // a NUL makes it no name
  };
  for (const auto& c : cases) EXPECT_EQ(platform::ResolveName(c.dos), c.native) << c.dos;
}

TEST(DosPath, DirectoriesChangeOnlyOnTheOneDrive) {
  TempBbs bbs;
  fs::create_directories(bbs.File("Bbs/Ra"));
  EXPECT_EQ(platform::ChangeDosDirectory("D:\\"), ENODEV) << "no other drive exists";
  EXPECT_EQ(platform::ChangeDosDirectory("c:"), 0);
  EXPECT_EQ(platform::ChangeDosDirectory(""), 0);
  EXPECT_EQ(fs::current_path(), bbs.Path()) << "the drive alone and an empty path change nothing";
  EXPECT_EQ(platform::ChangeDosDirectory("bbs\\RA\\ "), 0);
  EXPECT_EQ(fs::current_path(), bbs.File("Bbs/Ra"));
  EXPECT_EQ(platform::ChangeDosDirectory("C:" + DosPath(bbs.Path()).substr(2) + "/GONE"), ENOENT);
  EXPECT_EQ(fs::current_path(), bbs.File("Bbs/Ra")) << "a failed change leaves the directory";
}

}  // namespace
