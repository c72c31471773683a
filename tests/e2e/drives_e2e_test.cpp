// The BBS's own drives in a real terminal: a tree laid out as DOSBox mounts
// it, the editor started in C:\BBS, list 1's area list opened through the
// RaPath of DV.CFG; a second drive mapped by --drive or by DVCFG_DRIVES; an
// unmapped drive ending on error screen 2 with the line that says why; and
// bad drive entries refused before anything is touched.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "pty_terminal.h"
#include "screens_e2e_support.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// ~/dos as drive C: (C:\BBS, C:\RA) and ~/files as the file areas' drive
// with its own RA directory; each FILES.RA names where it lies.
struct DosTree {
  TempBbs home;
  std::string bbs = home.File("dos/BBS");
  std::string files = home.File("files");
  DosTree() {
    fs::create_directories(bbs);
    fs::create_directories(home.File("dos/RA"));
    fs::create_directories(files + "/RA");
    WriteFilesRa(home.File("dos/RA/FILES.RA"), {"Drive C, RA"}, RaLayout::k2xx);
    WriteFilesRa(files + "/RA/FILES.RA", {"Drive D, RA"}, RaLayout::k2xx);
  }
  void Configure(const std::string& raPath) const {
    std::string record = DefaultConfig();
    cfg::PutRaVersion(record, 2);
    cfg::PutString(record, cfg::kRaPath, raPath);
    WriteFile(bbs + "/DV.CFG", record);
  }
};

// All rows of the screen one after another, so that a line the terminal
// wrapped at column 80 reads whole.
std::string ScreenText(const PtyTerminal& t) {
  std::string all;
  for (int row = 1; row <= t.Rows(); ++row) all += t.RowText(row);
  return all;
}

struct Case {
  const char* name;
  std::string raPath;  // "@" stands for the tree's C:\ as a path from "/"
  std::vector<std::string> args;
  EnvOverrides env;
  std::string area;  // the first area shown, or empty for error screen 2
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class DriveTrees : public ::testing::TestWithParam<Case> {};

TEST_P(DriveTrees, TheAreaListOpensFromTheBbsDirectory) {
  const Case& c = GetParam();
  DosTree tree;
  auto fill = [&](std::string s) {
    for (std::size_t at; (at = s.find('@')) != std::string::npos;) s.replace(at, 1, DosPath(tree.home.File("dos")));
    for (std::size_t at; (at = s.find('%')) != std::string::npos;) s.replace(at, 1, tree.files);
    return s;
  };
  tree.Configure(fill(c.raPath));
  std::vector<std::string> argv = {kBinary};
  for (const std::string& a : c.args) argv.push_back(fill(a));
  EnvOverrides env;
  for (const auto& [name, value] : c.env) env[name] = value ? std::optional(fill(*value)) : std::nullopt;

  PtyTerminal t;
  ASSERT_TRUE(t.Start(argv, tree.bbs, env)) << t.Error();
  ASSERT_TRUE(WaitForTitle(t));
  ASSERT_TRUE(TitleToMenu(t));
  ASSERT_TRUE(t.SendKey(Key::kDown));
  ASSERT_TRUE(t.SendKey(Key::kDown));
  ASSERT_TRUE(AwaitPage(t, MenuPage(3)));
  ASSERT_TRUE(t.SendKey(Key::kEnter));
  ASSERT_TRUE(t.WaitForText("ALLFILES list", kScreenTimeout)) << t.ScreenDump();
  ASSERT_TRUE(t.SendKey(Key::kEnter));

  if (!c.area.empty()) {
    ASSERT_TRUE(t.WaitForRowContains(7, c.area, kScreenTimeout)) << t.ScreenDump();
    ASSERT_TRUE(t.SendKey(Key::kEsc));
    ASSERT_TRUE(t.SendKey(Key::kEsc));
    ASSERT_TRUE(AwaitPage(t, MenuPage(3)));
    ASSERT_TRUE(LeaveWithoutSaving(t));
    return;
  }
  const auto status = WaitForEnd(t);
  ASSERT_TRUE(status) << t.ScreenDump();
  EXPECT_EQ(*status, ExitStatus::Exited(0));
  EXPECT_TRUE(TerminalRestored(t));
  // The error box, the farewell below it, then the line on standard error.
  const std::string shown = ScreenText(t);
  const std::size_t box = shown.find(" Unable to access directory : " + fill(c.raPath));
  const std::size_t farewell = shown.find(kFarewell);
  const std::size_t line =
      shown.find("dvcfg: " + fill(c.raPath) +
                 " is on drive D:, which is not mapped here; map drives with --drive X=DIR or DVCFG_DRIVES");
  ASSERT_NE(box, std::string::npos) << t.ScreenDump();
  ASSERT_NE(farewell, std::string::npos) << t.ScreenDump();
  ASSERT_NE(line, std::string::npos) << t.ScreenDump();
  EXPECT_LT(box, farewell);
  EXPECT_LT(farewell, line);
}

INSTANTIATE_TEST_SUITE_P(
    Trees, DriveTrees,
    ::testing::Values(
        // Nothing set: C: is found from C:\BBS, where C:\RA holds FILES.RA.
        Case{"DosboxTreeNothingSet", "C:\\RA", {}, {}, "Drive C, RA"},
        Case{"SecondDriveByOption", "D:\\RA", {"--drive", "D=%"}, {}, "Drive D, RA"},
        Case{"SecondDriveByOptionJoined", "D:\\RA", {"--drive=d=%"}, {}, "Drive D, RA"},
        Case{"SecondDriveByVariable", "D:\\RA", {}, {{"DVCFG_DRIVES", "D=%"}}, "Drive D, RA"},
        Case{"UnmappedDrive", "D:\\RA", {}, {}, ""},
        // The Linux path spelt out from "/", as RA Path was written before.
        Case{"OldAbsoluteLayout", "@\\RA", {}, {}, "Drive C, RA"}),
    [](const auto& info) { return std::string(info.param.name); });

// For the same letter the option wins over the variable; without a terminal
// --print shows which FILES.RA was read.
TEST(DriveOptions, TheOptionWinsOverTheVariable) {
  DosTree tree;
  std::string record = DefaultConfig();
  cfg::PutRaVersion(record, 2);
  cfg::PutString(record, cfg::kRaPath, "D:\\RA");
  record[cfg::TagOffset(1, 1)] = 1;
  WriteFile(tree.bbs + "/DV.CFG", record);
  const std::string other = tree.home.File("dos");
  const Captured p = RunCaptured({"/usr/bin/env", "DVCFG_DRIVES=D=" + other + ";E=" + other, kBinary, "--drive",
                                  "D=" + tree.files, "--print"},
                                 tree.bbs);
  EXPECT_EQ(p.status, 0) << p.err;
  EXPECT_EQ(p.err, "");
  EXPECT_NE(p.out.find("List 1 Area 1 = Drive D, RA\n"), std::string::npos) << p.out;
}

// A bad entry is a usage error before anything else: one line naming it,
// exit status 2, nothing created, with or without --print.
TEST(DriveOptions, BadEntriesAreUsageErrorsTouchingNothing) {
  TempBbs dir;
  WriteFile(dir.File("file"), "x");
  const std::string missing = dir.File("none");
  struct Bad {
    std::string variable;  // DVCFG_DRIVES, or empty for none
    std::vector<std::string> args;
    std::string line;
  };
  const Bad bads[] = {
      {"", {"--drive", "D" + dir.Path()}, "dvcfg: --drive 'D" + dir.Path() + "': not X=DIR (a drive letter, '=' and a directory)"},
      {"", {"--drive", "1=" + dir.Path(), "--print"}, "dvcfg: --drive '1=" + dir.Path() + "': '1' is no drive letter A to Z"},
      {"", {"--drive=DD=" + dir.Path()}, "dvcfg: --drive 'DD=" + dir.Path() + "': 'DD' is no drive letter A to Z"},
      {"", {"--drive", "D=" + missing}, "dvcfg: --drive 'D=" + missing + "': " + missing + ": No such file or directory"},
      {"", {"--drive", "D=" + dir.File("file")}, "dvcfg: --drive 'D=" + dir.File("file") + "': " + dir.File("file") + " is not a directory"},
      {"", {"--drive", "D=\x1b[2J"}, "dvcfg: --drive 'D=\\x1b[2J': \\x1b[2J: No such file or directory"},
      {"C=" + dir.Path() + ";D", {}, "dvcfg: DVCFG_DRIVES entry 'D': not X=DIR (a drive letter, '=' and a directory)"},
      {"C=" + missing, {"--drive", "C=" + dir.Path()}, "dvcfg: DVCFG_DRIVES entry 'C=" + missing + "': " + missing + ": No such file or directory"},
      {"@=" + dir.Path(), {"--print"}, "dvcfg: DVCFG_DRIVES entry '@=" + dir.Path() + "': '@' is no drive letter A to Z"},
  };
  for (const Bad& b : bads) {
    std::vector<std::string> argv = {"/usr/bin/env"};
    argv.push_back(b.variable.empty() ? "-uDVCFG_DRIVES" : "DVCFG_DRIVES=" + b.variable);
    argv.push_back(kBinary);
    argv.insert(argv.end(), b.args.begin(), b.args.end());
    const Captured p = RunCaptured(argv, dir.Path());
    EXPECT_EQ(p.status, 2) << b.line;
    EXPECT_EQ(p.out, "") << b.line;
    EXPECT_EQ(p.err, b.line + "\n");
    EXPECT_EQ(ListDir(dir.Path()), std::vector<std::string>{"file"}) << b.line;
  }
  // Empty entries of the variable are none.
  const Captured empty = RunCaptured({"/usr/bin/env", "DVCFG_DRIVES=;;C=" + dir.Path() + ";", kBinary}, dir.Path());
  EXPECT_EQ(empty.err, "dvcfg: standard input and output must be a terminal (dvcfg --print and dvcfg --apply need none)\n");
}

}  // namespace
}  // namespace e2e
