// Record files opened for writing: a DV.CFG the user may only read is
// refused at the load's open, as the I/O failure it is.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "harness.h"

using namespace testing_support;
namespace keys = platform::keys;

namespace {

TEST(ReadOnlyConfig, IsRefusedAtLoadWithTheIoReportNotTheDefectiveScreen) {
  TempBbs bbs;
  WriteFileBytes(bbs.File("DV.CFG"), DefaultRecordBytes());
  chmod(bbs.File("DV.CFG").c_str(), 0444);
  const int status = RunAsOrdinaryUser([] {
    const RunResult r = RunHeadless({keys::Space});
    return r.exitCode == 13 && r.report == "dvcfg: I/O error 13 (Permission denied) opening DV.CFG for writing" ? 0
                                                                                                                : 1;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadFileBytes(bbs.File("DV.CFG")), DefaultRecordBytes());
}

}  // namespace
