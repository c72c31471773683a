// dvcfg --apply beside an editor running on a terminal: one editor at a
// time holds DV.CFG, and the text waits its turn.
#include <gtest/gtest.h>

#include <string>

#include "e2e_support.h"
#include "pty_terminal.h"

namespace e2e {
namespace {

TEST(ApplyBesideTheEditor, IsRefusedWhileItRunsAndAppliesOnceItEnded) {
  TempBbs bbs, aside;
  const std::string tail = "TAIL";
  WriteFile(bbs.File("DV.CFG"), DefaultConfig() + tail);
  const std::string patch = aside.File("patch.txt");
  WriteFile(patch, "[Miscellaneous]\nDays Back = 7\n");

  PtyTerminal editor;
  StartProgram(editor, bbs.Path());
  ASSERT_TRUE(WaitForTitle(editor));
  ASSERT_TRUE(TitleToMenu(editor));

  const Captured refused = RunCaptured({kBinary, "--apply", patch}, bbs.Path());
  EXPECT_EQ(refused.status, 75);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err, "dvcfg: DV.CFG in " + bbs.Path() + " is being edited by another dvcfg\n");
  EXPECT_EQ(FileDifference(ReadFile(bbs.File("DV.CFG")), DefaultConfig() + tail), "");

  ASSERT_TRUE(LeaveWithoutSaving(editor));
  const Captured applied = RunCaptured({kBinary, "--apply", "-"}, bbs.Path(), patch);
  EXPECT_EQ(applied.status, 0) << applied.err;
  std::string want = DefaultConfig() + tail;
  want[3340] = 7;
  EXPECT_EQ(FileDifference(ReadFile(bbs.File("DV.CFG")), want), "");
}

}  // namespace
}  // namespace e2e
