// The start-up directory kept as a handle: the way back however deep, and a
// directory gone before the start.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <string>

#include "config/config_file.h"
#include "harness.h"
#include "platform/files/startup_directory.h"
#include "ui/lifecycle.h"

using namespace testing_support;
namespace fs = std::filesystem;
namespace keys = platform::keys;

namespace {

// Each directory is made and entered by its relative name, since one absolute path of this length
// would be refused by the system calls. The 25 steps add 201 characters each, 5025 in all, which
// is past the 4096 of Linux's PATH_MAX.
TEST(StartupDirectory, TheWayBackWorksDeeperThanPathMax) {
  TempBbs bbs;
  const std::string part(200, 'd');
  std::string deep = bbs.Path();
  for (int i = 0; i < 25; ++i) {
    ASSERT_EQ(mkdir(part.c_str(), 0755), 0);
    ASSERT_EQ(chdir(part.c_str()), 0);
    deep += "/" + part;
  }
  ASSERT_GT(deep.size(), static_cast<std::size_t>(PATH_MAX));
  const RunResult r = RunHeadless({}, [&] {
    // A failed ASSERT in here leaves only the lambda; the checks after the run still take place.
    ASSERT_EQ(platform::StartupDirectory.TakeCurrent(), 0);
    EXPECT_EQ(platform::StartupDirectory.Name(), deep);
    config::SetDefaultConfig();
    fs::current_path("/");
    ui::ShowErrorScreen(9);  // returns to the start-up directory and saves there
  });
  EXPECT_EQ(r.exitCode, 0) << r.report;
  struct stat st {};
  // The relative name finds the file only if the run has left the process in the deep directory
  // again, not in "/".
  EXPECT_EQ(stat("DV.CFG", &st), 0) << "saved in the deep directory";
  // 3456 bytes is the bare record, without a tail.
  EXPECT_EQ(st.st_size, 3456);
}

TEST(StartupDirectory, OneThatCannotBeOpenedIsRefusedBeforeAnythingIsShown) {
  TempBbs bbs;
  fs::create_directory(bbs.File("gone"));
  fs::current_path(bbs.File("gone"));
  // The process still stands in the directory after its removal, so the start finds a current
  // directory that no path leads to.
  fs::remove(bbs.File("gone"));
  const RunResult r = RunHeadless({keys::Space, keys::Esc, keys::Char('y')});
  EXPECT_EQ(r.exitCode, ENOENT);
  EXPECT_EQ(r.report, "dvcfg: I/O error 2 (No such file or directory) opening the current directory");
  EXPECT_EQ(Headless().Presents(), 0);
}

}  // namespace
