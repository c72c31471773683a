// The drive table on real directories: which directory a RaPath reaches for
// a drive table and a start-up directory, read through the area reader as
// the Lists Management screen reads it, or which error screen it ends on
// and what the line on standard error says.
#include "platform/files/drive_table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config/area_reader.h"
#include "config/config_file.h"
#include "config/config_record.h"
#include "harness.h"
#include "platform/files/startup_directory.h"
#include "ui/lifecycle.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

constexpr int kReturned = -1;  // RunHeadless's exit code when fn simply returns

// A machine with the BBS under DOSBox: ~/dos is drive C: (C:\BBS, C:\RA),
// ~/files the file areas' drive (D:\RA and a FILES.RA in its root), and an
// RA directory one level further up that only a search that went past the
// nearest root would find. Each FILES.RA names its place in its one area.
struct Machine {
  TempBbs home;
  Machine() {
    fs::create_directories(home.File("dos/BBS"));
    fs::create_directories(home.File("files/BBS"));
    fs::create_directories(home.File("dos/EMPTY"));
    Area("dos/RA", "C RA");
    Area("files/RA", "D RA");
    Area("files", "D root");
    Area("RA", "home RA");
  }
  void Area(const std::string& dir, const std::string& name) {
    fs::create_directories(home.File(dir));
    WriteFileBytes(home.File(dir + "/FILES.RA"), FilesRa(config::RaLayout::k2xx, {name}));
  }
  // "C=dos" as "C=<home>/dos".
  std::vector<std::string> Drives(const std::vector<std::string>& entries) const {
    std::vector<std::string> out;
    for (const std::string& e : entries) out.push_back(e.substr(0, 2) + home.File(e.substr(2)));
    return out;
  }
};

struct Reading {
  RunResult run;
  std::string area;  // the one area read, or the error screen's first words
};

Reading ReadWith(const Machine& m, const std::vector<std::string>& drives, const std::string& startup,
                 const std::vector<std::string>& raPaths) {
  Reading r;
  r.run = RunHeadless({}, [&] {
    MapDrives(m.Drives(drives));
    platform::StartupDirectory.Take(m.home.File(startup));
    config::SetDefaultConfig();
    for (const std::string& path : raPaths) {
      config::ConfigRecord.RaPath.Assign(path);
      ui::EndOnReadFailure(config::ReadAreas(config::RaLayout::k2xx));
    }
  });
  if (r.run.exitCode == kReturned)
    r.area = config::AreaCount == 1 ? std::string(config::AreaTable[1].View()) : "count " + std::to_string(config::AreaCount);
  else
    r.area = PageText(10, 7, 29);
  return r;
}

constexpr const char* kError2 = " Unable to access directory :";
constexpr const char* kError3 = " Unable to read FILES.RA from";

struct Case {
  const char* what;
  std::vector<std::string> drives;
  const char* startup;
  std::string raPath;
  std::string reached;  // the area read, or the error screen
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

// The drives mapped by a test go with it.
class Drives : public ::testing::TestWithParam<Case> {
 protected:
  void TearDown() override { platform::ClearDrives(); }
};
class DriveReadings : public ::testing::Test {
 protected:
  void TearDown() override { platform::ClearDrives(); }
};

TEST_P(Drives, RaPathReachesItsDirectoryOrItsErrorScreen) {
  const Case& c = GetParam();
  Machine m;
  const Reading r = ReadWith(m, c.drives, c.startup, {c.raPath});
  EXPECT_EQ(r.area, c.reached) << PageDump();
  EXPECT_EQ(fs::current_path(), m.home.File(c.startup)) << "back in the start-up directory";
  EXPECT_EQ(platform::CurrentDrive(), platform::StartDrive()) << "and on its drive";
  // The setting stays the DOS path it was: nothing of the mapping is kept.
  std::string stored(config::ConfigRecord.RaPath.View());
  if (!c.raPath.empty() && c.raPath.back() == '\\') stored.back() = '\\';
  EXPECT_EQ(stored, c.raPath);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Drives,
    ::testing::Values(
        // Nothing mapped: C:'s root is the nearest directory from C:\BBS up
        // in which the path leads to a FILES.RA, whatever form the path has.
        Case{"InferredRoot", {}, "dos/BBS", "C:\\RA", "C RA"},
        Case{"InferredLowerCase", {}, "dos/BBS", "c:\\ra", "C RA"},
        Case{"InferredTrailingBackslash", {}, "dos/BBS", "C:\\RA\\", "C RA"},
        Case{"InferredNoDrive", {}, "dos/BBS", "\\RA", "C RA"},
        Case{"InferredRelative", {}, "dos/BBS", "RA", "C RA"},
        Case{"InferredDriveRelative", {}, "dos/BBS", "C:RA", "C RA"},
        Case{"InferredFromTheStartupItself", {}, "files", "C:\\RA", "D RA"},
        // No FILES.RA anywhere along the way: the root is "/".
        Case{"NoFilesRaAnywhere", {}, "dos/BBS", "C:\\EMPTY", kError2},
        Case{"NoFilesRaButTheDirectory", {"C=dos"}, "dos/BBS", "C:\\EMPTY", kError3},
        // Another drive is there only when it is mapped.
        Case{"UnmappedDrive", {}, "dos/BBS", "D:\\RA", kError2},
        Case{"UnmappedDriveAlone", {}, "dos/BBS", "D:", kError2},
        Case{"NoLetter", {"D=files"}, "dos/BBS", "1:\\RA", kError2},
        Case{"SecondDrive", {"D=files"}, "dos/BBS", "D:\\RA", "D RA"},
        Case{"SecondDriveLowerCase", {"D=files"}, "dos/BBS", "d:\\ra\\", "D RA"},
        Case{"SecondDriveAlone", {"D=files"}, "dos/BBS", "D:", "D root"},
        Case{"SecondDriveRelative", {"D=files"}, "dos/BBS", "D:RA", "D RA"},
        // A mapped root that holds the start-up directory makes its drive
        // current; C: then exists only when it is mapped too.
        Case{"MappedRootHoldsStartup", {"D=files"}, "files/BBS", "\\RA", "D RA"},
        Case{"MappedStartupRelative", {"D=files"}, "files/BBS", "RA", "D RA"},
        Case{"OtherDriveUnmapped", {"D=files"}, "files/BBS", "C:\\RA", kError2},
        Case{"OtherDriveMapped", {"C=dos", "D=files"}, "files/BBS", "C:\\RA", "C RA"},
        Case{"DeepestRootWins", {"C=.", "D=files"}, "files/BBS", "\\RA", "D RA"},
        Case{"MappedC", {"C=dos"}, "dos/BBS", "C:\\RA", "C RA"},
        // A mapped root is the whole drive: ".." does not leave it.
        Case{"DotDotStopsAtTheRoot", {"C=dos"}, "dos/BBS", "C:\\..\\files\\RA", kError2},
        Case{"DotDotWithin", {"C=dos"}, "dos/BBS", "C:\\BBS\\..\\RA", "C RA"}),
    [](const auto& info) { return std::string(info.param.what); });

// The old absolute layout needs the start-up directory's own path, so it is
// given here rather than in the table.
TEST_F(DriveReadings, AnAbsoluteLinuxPathFromTheRootStillWorks) {
  Machine m;
  EXPECT_EQ(ReadWith(m, {}, "dos/BBS", {DosPath(m.home.File("RA"))}).area, "home RA");
  EXPECT_EQ(ReadWith(m, {}, "dos/BBS", {DosPath(m.home.File("files/RA"))}).area, "D RA");
}

// Each drive keeps its own current directory between readings, as on DOS:
// "D:" after a reading of D:\RA is D:\RA. So is "D:\", whose backslash the
// reader turns into a blank.
TEST_F(DriveReadings, ADriveKeepsItsCurrentDirectoryBetweenReadings) {
  Machine m;
  EXPECT_EQ(ReadWith(m, {"D=files"}, "dos/BBS", {"D:\\RA", "D:"}).area, "D RA");
  EXPECT_EQ(ReadWith(m, {"D=files"}, "dos/BBS", {"D:\\RA", "D:\\"}).area, "D RA");
  EXPECT_EQ(ReadWith(m, {"D=files"}, "dos/BBS", {"D:\\RA", "D:\\."}).area, "D root");
  EXPECT_EQ(ReadWith(m, {"D=files"}, "dos/BBS", {"D:\\RA", "C:\\RA", "RA"}).area, "C RA");
}

// After error screen 2 or 3 one line says where the path led.
TEST_F(DriveReadings, TheErrorScreenSaysWhereThePathLed) {
  Machine m;
  const std::string home = m.home.Path();
  const std::string hint = "; map drives with --drive X=DIR or DVCFG_DRIVES";
  struct Line {
    std::vector<std::string> drives;
    std::string raPath;
    std::string report;
  };
  const Line lines[] = {
      {{}, "D:\\RA", "dvcfg: D:\\RA is on drive D:, which is not mapped here" + hint},
      {{}, "C:\\NOPE",
       "dvcfg: C:\\NOPE is /NOPE here (drive C: is /, as neither " + home +
           "/dos/BBS nor a directory above it holds \\NOPE\\FILES.RA)" + hint},
      {{"C=dos"}, "C:\\EMPTY", "dvcfg: C:\\EMPTY is " + home + "/dos/EMPTY here (drive C: is " + home + "/dos)" + hint},
      {{"D=files"}, "d:\\x\x1b", "dvcfg: d:\\x\\x1b is " + home + "/files/x\\x1b here (drive D: is " + home + "/files)" + hint},
      {{}, "1:", "dvcfg: 1: names no drive (1: is no letter A to Z)" + hint},
  };
  for (const Line& l : lines) {
    const Reading r = ReadWith(m, l.drives, "dos/BBS", {l.raPath});
    EXPECT_EQ(r.run.exitCode, 0) << l.raPath;
    EXPECT_EQ(r.run.report, l.report) << l.raPath;
    EXPECT_TRUE(fs::exists(m.home.File("dos/BBS/DV.CFG"))) << "saved in the start-up directory: " << l.raPath;
    fs::remove(m.home.File("dos/BBS/DV.CFG"));
  }
  // Only those two screens say it.
  const Reading found = ReadWith(m, {}, "dos/BBS", {"C:\\RA"});
  EXPECT_EQ(found.run.exitCode, kReturned);
  EXPECT_EQ(found.run.report, "");
}

TEST(DriveEntry, ParsesOrSaysWhatIsWrong) {
  TempBbs dir;
  fs::create_directory(dir.File("c"));
  WriteFileBytes(dir.File("file"), {1});
  fs::create_symlink(dir.File("c"), dir.File("link"));
  struct Entry {
    std::string entry;
    char letter;        // 0: refused
    std::string what;   // the root, or the reason
  };
  const Entry entries[] = {
      {"C=" + dir.File("c"), 'C', dir.File("c")},
      {"d=" + dir.File("c") + "/", 'D', dir.File("c")},
      {"Z=" + dir.File("link"), 'Z', dir.File("c")},  // the canonical path
      {"E=c", 'E', dir.File("c")},                     // from the current directory
      {"C" + dir.File("c"), 0, "not X=DIR (a drive letter, '=' and a directory)"},
      {"CD=" + dir.File("c"), 0, "'CD' is no drive letter A to Z"},
      {"1=" + dir.File("c"), 0, "'1' is no drive letter A to Z"},
      {"=" + dir.File("c"), 0, "'' is no drive letter A to Z"},
      {"\xE9=" + dir.File("c"), 0, "'\xE9' is no drive letter A to Z"},
      {"C=", 0, "no directory after '='"},
      {"C=" + dir.File("none"), 0, dir.File("none") + ": No such file or directory"},
      {"C=" + dir.File("file"), 0, dir.File("file") + " is not a directory"},
  };
  for (const Entry& e : entries) {
    platform::DriveEntry got;
    std::string why;
    const bool ok = platform::ParseDriveEntry(e.entry, got, why);
    EXPECT_EQ(ok, e.letter != 0) << e.entry;
    EXPECT_EQ(ok ? std::string(1, got.letter) + got.root : why,
              e.letter != 0 ? std::string(1, e.letter) + e.what : e.what)
        << e.entry;
  }
}

}  // namespace
