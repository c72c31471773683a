// The sample BBS maker (installed as dvcfg-sample): a directory made when
// missing and laid out as drive C:, its BBS directory holding the designs of
// sample/bbs byte for byte, and a design the user already has left alone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "harness.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadFileBytes;
using testing_support::TempBbs;

int MakeSample(const std::string& dir) {
  return std::system((std::string(DVCFG_SAMPLE_MAKER) + " '" + dir + "' >/dev/null").c_str());
}

TEST(SampleBbs, MakesTheDirectoryWithTheDesignsAndKeepsTheUsersOwn) {
  TempBbs bbs;
  const std::string fresh = bbs.File("new/bbs");
  ASSERT_EQ(MakeSample(fresh), 0);
  for (const char* design : {"AREA.CFG", "STAT.CFG"})
    EXPECT_EQ(ReadFileBytes(fresh + "/BBS/" + design), ReadFileBytes(std::string(DVCFG_SAMPLE_DIR) + "/" + design))
        << design;
  for (const char* made : {"BBS/DV.CFG", "RA/FILES.RA", "RA1/FILES.RA"})
    EXPECT_TRUE(fs::is_regular_file(fresh + "/" + made)) << made;

  fs::create_directory(bbs.File("BBS"));
  testing_support::WriteFileBytes(bbs.File("BBS/AREA.CFG"), {'m', 'i', 'n', 'e'});
  ASSERT_EQ(MakeSample(bbs.Path()), 0);
  EXPECT_EQ(ReadFileBytes(bbs.File("BBS/AREA.CFG")), (std::vector<unsigned char>{'m', 'i', 'n', 'e'}));
  EXPECT_TRUE(fs::is_regular_file(bbs.File("BBS/STAT.CFG")));
}

}  // namespace
