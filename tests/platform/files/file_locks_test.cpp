// One editor at a time per DV.CFG: a second one is refused at start,
// touching nothing, also when it reaches the file through a link.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>

#include "harness.h"
#include "ui/lifecycle.h"

using namespace testing_support;
namespace fs = std::filesystem;
namespace keys = platform::keys;

namespace {

// Runs fn while another process holds the editor's lock on dir.
void WhileLocked(const std::string& dir, const std::function<void()>& fn) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t holder = fork();
  if (holder == 0) {
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    flock(fd, LOCK_EX);
    (void)!write(ready[1], "x", 1);
    pause();
    _exit(0);
  }
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  fn();
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  close(ready[0]);
  close(ready[1]);
}

TEST(OneEditor, ASecondIsRefusedBeforeTheTitleTouchingNothingAlsoThroughALink) {
  TempBbs bbs;
  const std::string real = bbs.File("bbs\x1b]2;x\x07");
  fs::create_directory(real);
  fs::create_directory(bbs.File("other"));
  fs::create_symlink(real + "/DV.CFG", bbs.File("other/DV.CFG"));  // dangling until the first creates it
  WriteFileBytes(real + "/DV.CFG", DefaultRecordBytes());
  WhileLocked(real, [&] {
    for (const std::string& start : {real, bbs.File("other")}) {
      fs::current_path(start);
      const RunResult r = RunHeadless({keys::Space, keys::Esc, keys::Char('y')});
      EXPECT_EQ(r.exitCode, ui::kEditorBusy) << start;
      EXPECT_EQ(r.report, "dvcfg: DV.CFG in " + bbs.Path() + "/bbs\\x1b]2;x\\x07 is being edited by another dvcfg");
      EXPECT_EQ(r.keysLeft, 3u) << "refused before the title's key";
      EXPECT_EQ(Headless().Presents(), 0) << "nothing was shown";
      EXPECT_EQ(ReadFileBytes(real + "/DV.CFG"), DefaultRecordBytes());
    }
  });
  // Once the other has ended, the editor runs.
  fs::current_path(bbs.File("other"));
  EXPECT_EQ(RunHeadless({keys::Space, keys::Esc, keys::Char('n')}).exitCode, 0);
}

}  // namespace
