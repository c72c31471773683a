// Text files line by line at the edges of a read: an overlong line skipped
// at once, comment lines of any length skipped unread.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "harness.h"
#include "ui/design_render.h"

using namespace testing_support;

namespace {

TEST(DesignReading, AHugeLineOfNulsIsSkippedAndStoredAsItsFirst80) {
  // 1 GiB without a line end, as a sparse file: the rest of the line past
  // the 255 characters read is skipped by searching the buffer, not byte
  // by byte.
  TempBbs bbs;
  const int fd = open(bbs.File("AREA.CFG").c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_EQ(ftruncate(fd, off_t{1} << 30), 0);
  ASSERT_EQ(pwrite(fd, "\nnext\n", 6, (off_t{1} << 30) - 6), 6);
  close(fd);
  const RunResult r = RunHeadless({}, [] { ui::LoadDesign("area.cfg"); });
  EXPECT_EQ(r.exitCode, kReturned);
  ASSERT_EQ(ui::DesignLineCount, 2);
  EXPECT_EQ(ui::DesignLines[1].View(), std::string(80, '\0'));
  EXPECT_EQ(ui::DesignLines[2].View(), "next");
}

TEST(DesignReading, CommentLinesOfAnyLengthAndEndAreSkippedUnread) {
  // Comments that end in every way, short ones and ones longer than a read,
  // ending on either side of a read's edge; the lines among them stay as
  // they were, a ";" inside a line is no comment.
  std::string text = ";\n;short\r\nA ;\r;" + std::string(65536 - 15, 'c') + "\r\nB\n";
  text += ";" + std::string(200000, ';') + "\nC\n;;\n\n;" + std::string(300, 'x') + "\x1a;after";
  TempBbs bbs;
  WriteFileText(bbs.File("AREA.CFG"), text);
  const RunResult r = RunHeadless({}, [] { ui::LoadDesign("area.cfg"); });
  EXPECT_EQ(r.exitCode, kReturned);
  ASSERT_EQ(ui::DesignLineCount, 4);
  EXPECT_EQ(ui::DesignLines[1].View(), "A ;");
  EXPECT_EQ(ui::DesignLines[2].View(), "B");
  EXPECT_EQ(ui::DesignLines[3].View(), "C");
  EXPECT_EQ(ui::DesignLines[4].View(), "");
}

}  // namespace
