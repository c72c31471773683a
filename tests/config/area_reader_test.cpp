/*
 * Drives the FILES.RA reader through its public entry point and checks the outcome it leaves in
 * global state. Each test builds a temporary BBS, writes a synthetic or real FILES.RA, and runs
 * the reader headless with a chosen path setting and record layout. The results are then read from
 * the area table and count, the page on screen, the exit code, the current directory and the saved
 * DV.CFG. Those globals outlive a run, so they must be checked before the next one overwrites
 * them. Successful reads, path handling, the numbered read errors and a failing way back to the
 * start-up directory are all covered.
 */
#include "config/area_reader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <string>
#include <vector>

#include "config/config_file.h"
#include "config/config_record.h"
#include "harness.h"
#include "platform/files/startup_directory.h"
#include "platform/files/file_locks.h"
#include "ui/lifecycle.h"

using namespace testing_support;
using config::AreaCount;
using config::AreaTable;
using config::RaLayout;
namespace fs = std::filesystem;

namespace {

// Position of the path's length byte in DV.CFG; the characters follow from byte 13.
constexpr std::size_t kRaPathOffset = 12;

// The name sits at a layout-dependent place in the record, so a test that patches bytes must ask
// for it. In the first record, which starts at byte 0, this is also the file offset of the name's
// length byte.
std::size_t NameOffset(RaLayout layout) { return config::AreaRecordShapeOf(layout).nameOffset; }

// Numbers start at 1 to match the table's first index, so record n is expected as "Area n" in
// AreaTable[n].
std::vector<std::string> NumberedNames(int count) {
  std::vector<std::string> names;
  for (int i = 1; i <= count; ++i) names.push_back("Area " + std::to_string(i));
  return names;
}


// Changes ASCII letters only, which is enough to make a path that differs from the real one in
// case alone.
std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c -= 32;
  return s;
}

// A temporary BBS with a Remote-Access directory "RA" in it.
struct RaSetup {
  // Must stay declared before raDir, whose initializer calls bbs.File; members are initialized in
  // declaration order.
  TempBbs bbs;
  std::string raDir = bbs.File("RA");
  RaSetup() { fs::create_directory(raDir); }
  void Write(const std::vector<unsigned char>& bytes, const std::string& name = "FILES.RA") {
    WriteFileBytes(raDir + "/" + name, bytes);
  }
};

// Runs ReadAreas as the editor would, from the start-up directory, with the
// path set in the defaults and list 4's tag of area 9 set (so that a saved
// DV.CFG shows that the settings in memory were written), and the drives
// ("C=/") mapped.
RunResult Read(const std::string& startup, const std::string& raPath, RaLayout layout,
               const std::vector<std::string>& drives = {}) {
  // The defaults are set before the path and the tag, because setting them afterwards would wipe
  // both. A read that succeeds falls through EndOnReadFailure and the run yields kReturned; a
  // failed one ends inside it with another exit code.
  return RunHeadless({}, [&] {
    MapDrives(drives);
    platform::StartupDirectory.Take(startup);
    config::SetDefaultConfig();
    config::ConfigRecord.RaPath.Assign(raPath);
    config::ConfigRecord.AreaTag(4, 9) = 1;
    ui::EndOnReadFailure(config::ReadAreas(layout));
  });
}


// Copies the setting out of the global record, so the string stays valid when a later run changes
// it.
std::string StoredRaPath() { return std::string(config::ConfigRecord.RaPath.View()); }

// RaPath as DV.CFG holds it.
std::string SavedRaPath(const std::vector<unsigned char>& cfg) {
  // Guards the slice below: a file too short to hold a whole record gives a text no path can
  // equal, not a read past the end.
  if (cfg.size() < 3456) return "<no record>";
  return std::string(cfg.begin() + kRaPathOffset + 1, cfg.begin() + kRaPathOffset + 1 + cfg[kRaPathOffset]);
}

TEST(AreaReader, ReadsNamesOfBothLayoutsInRecordOrder) {
  // 45 characters, five more than the table keeps, so the cut to 40 shows.
  const std::string longName(45, 'L');
  const std::vector<std::string> names = {"Uploads", "", "Utilities", longName, "Games"};
  for (RaLayout layout : {RaLayout::k1xx, RaLayout::k2xx}) {
    RaSetup s;
    s.Write(FilesRa(layout, names));
    const RunResult r = Read(s.bbs.Path(), DosPath(s.raDir), layout);
    ASSERT_EQ(r.exitCode, kReturned) << PageDump();
    ASSERT_EQ(AreaCount, 5);
    EXPECT_EQ(AreaTable[1].View(), "Uploads");
    EXPECT_EQ(AreaTable[2].View(), "") << "an empty name keeps its place";
    EXPECT_EQ(AreaTable[3].View(), "Utilities");
    EXPECT_EQ(AreaTable[4].View(), std::string(40, 'L')) << "a long name keeps its first 40";
    EXPECT_EQ(AreaTable[5].View(), "Games");
    EXPECT_EQ(fs::current_path(), s.bbs.Path()) << "back in the start-up directory";
    EXPECT_EQ(platform::FileMode, platform::kOpenReadWriteDenyWrite) << "the sharing mode stays in force";
  }
}

// The count stops at 200 however long the file is: 250 records give 200, and an empty file gives 0
// without an error.
TEST(AreaReader, CountsRecordsUpTo200) {
  struct Case {
    int records;
    int expected;
  };
  for (const Case c : {Case{0, 0}, Case{1, 1}, Case{200, 200}, Case{250, 200}}) {
    RaSetup s;
    s.Write(FilesRa(RaLayout::k2xx, NumberedNames(c.records)));
    const RunResult r = Read(s.bbs.Path(), DosPath(s.raDir), RaLayout::k2xx);
    ASSERT_EQ(r.exitCode, kReturned) << c.records;
    EXPECT_EQ(AreaCount, c.expected) << c.records;
    // With no records there is no last name to compare.
    if (c.expected > 0) {
      EXPECT_EQ(AreaTable[c.expected].View(), "Area " + std::to_string(c.expected));
    }
    EXPECT_EQ(AreaTable[201].length, 0) << "record 201 is never read";
  }
}

TEST(AreaReader, ALengthByteBeyondTheRecordReadsOnlyTheRecordsFirst40Characters) {
  for (RaLayout layout : {RaLayout::k1xx, RaLayout::k2xx}) {
    RaSetup s;
    std::vector<unsigned char> bytes = FilesRa(layout, {"x", "Second"});
    // Claims 255 characters for a name of one. The reader has to cap this at 40, giving the "x"
    // and the 39 filler bytes behind it, and still find the second record in its place.
    bytes[NameOffset(layout)] = 255;
    s.Write(bytes);
    Read(s.bbs.Path(), DosPath(s.raDir), layout);
    ASSERT_EQ(AreaCount, 2);
    EXPECT_EQ(AreaTable[1].View(), "x" + std::string(39, '\xA5'));
    EXPECT_EQ(AreaTable[2].View(), "Second");
  }
}

TEST(AreaReader, APartialRecordAmongTheFirst200IsError8WithTheSettingsSaved) {
  // A file is written in one layout and read in another or the same; extraBytes of zeros are then
  // added to leave a broken last record.
  struct Case {
    const char* what;
    RaLayout written, read;
    int records;
    std::size_t extraBytes;
  };
  // A 2.xx record is 168 bytes and a 1.xx record 126. The first case thus leaves 42 bytes after
  // one whole record, the second 10 bytes after three, and the third is one byte short of a single
  // record.
  const Case cases[] = {
      {"a 2.xx record read as 1.xx", RaLayout::k2xx, RaLayout::k1xx, 1, 0},
      {"three 1.xx records and a piece", RaLayout::k1xx, RaLayout::k1xx, 3, 10},
      {"a piece alone", RaLayout::k2xx, RaLayout::k2xx, 0, 167},
  };
  for (const Case& c : cases) {
    RaSetup s;
    std::vector<unsigned char> bytes = FilesRa(c.written, NumberedNames(c.records));
    bytes.resize(bytes.size() + c.extraBytes, 0);
    s.Write(bytes);
    const RunResult r = Read(s.bbs.Path(), DosPath(s.raDir), c.read);
    // The exit code is 0 even for a read error, so the message and the saved file are what show
    // the failure.
    EXPECT_EQ(r.exitCode, 0) << c.what;
    EXPECT_EQ(PageText(10, 7, 29), " Error in reading FILES.RA ! ") << c.what;
    EXPECT_EQ(fs::current_path(), s.bbs.Path()) << c.what;
    const std::vector<unsigned char> cfg = ReadFileBytes(s.bbs.File("DV.CFG"));
    ASSERT_EQ(cfg.size(), 3456u) << c.what;
    // Tags start at byte 124 with 255 bytes for each list. List 4 begins 3 * 255 further on and
    // area 9 is its ninth byte, so the tag is byte 897.
    EXPECT_EQ(cfg[124 + 3 * 255 + 8], 1) << c.what << ": list 4's tag of area 9";
    EXPECT_EQ(SavedRaPath(cfg), DosPath(s.raDir)) << c.what;
  }
}

TEST(AreaReader, APartialRecordBehindThe200thIsNeverReached) {
  RaSetup s;
  std::vector<unsigned char> bytes = FilesRa(RaLayout::k1xx, NumberedNames(200));
  // Five bytes after 200 whole records: reading stops at the limit before the piece could raise an
  // error.
  bytes.resize(bytes.size() + 5, 0);
  s.Write(bytes);
  const RunResult r = Read(s.bbs.Path(), DosPath(s.raDir), RaLayout::k1xx);
  EXPECT_EQ(r.exitCode, kReturned);
  EXPECT_EQ(AreaCount, 200);
}

TEST(AreaReader, TrailingBackslashBecomesABlankInTheSetting) {
  RaSetup s;
  s.Write(FilesRa(RaLayout::k1xx, {"One"}));
  const std::string path = DosPath(s.raDir);

  Read(s.bbs.Path(), path + "\\", RaLayout::k1xx);
  EXPECT_EQ(AreaCount, 1);
  EXPECT_EQ(StoredRaPath(), path + " ") << "same length, last character a blank";

  Read(s.bbs.Path(), path, RaLayout::k1xx);
  EXPECT_EQ(StoredRaPath(), path) << "a path without the backslash is left alone";

  // The blank stays for later readings, which find the directory all the same.
  RunHeadless({}, [&] {
    platform::StartupDirectory.Take(s.bbs.Path());
    config::ConfigRecord.RaPath.Assign(path + "\\");
    ui::EndOnReadFailure(config::ReadAreas(RaLayout::k1xx));
    // The second reading starts from the path the first one left, which now ends in a blank.
    ui::EndOnReadFailure(config::ReadAreas(RaLayout::k1xx));
  });
  EXPECT_EQ(StoredRaPath(), path + " ");
  EXPECT_EQ(AreaCount, 1);

  // Only a backslash is replaced.
  Read(s.bbs.Path(), "C:" + s.raDir + "/", RaLayout::k1xx);
  EXPECT_EQ(StoredRaPath(), "C:" + s.raDir + "/");
  EXPECT_EQ(AreaCount, 1);
}

TEST(AreaReader, PathFormsThatReachTheDirectory) {
  RaSetup s;
  const std::string sub = s.bbs.File("BBS/Ra");
  fs::create_directories(sub);
  // Both the directory and the file differ in case from what the reader asks for, and the area
  // name shows that this file was the one found.
  WriteFileBytes(sub + "/files.ra", FilesRa(RaLayout::k1xx, {"Lower-case file"}));
  s.Write(FilesRa(RaLayout::k1xx, {"Plain"}));
  // A decoy where a relative path would land if it were taken from the
  // start-up directory instead of the root.
#ifdef _WIN32
  const std::string relative = DosPath(s.raDir).substr(3);  // "dvcfg-tests\N\RA"
#else
  const std::string relative = s.raDir.substr(1);  // "tmp/dvcfg-test-XXXXXX/RA"
#endif
  fs::create_directories(s.bbs.File(relative));
  WriteFileBytes(s.bbs.File(relative) + "/FILES.RA", FilesRa(RaLayout::k1xx, {"Decoy"}));

  // Each file holds one differently named area, so the first name tells which directory a path
  // form led to.
  struct Case {
    std::string path;
    std::string first;
  };
#ifdef _WIN32
  std::string forward = DosPath(s.raDir);
  for (char& c : forward)
    if (c == '\\') c = '/';
  const std::string relativeDos = DosPath(s.raDir).substr(0, 2) + relative;
#else
  const std::string forward = "C:" + s.raDir;
  const std::string relativeDos = DosPath(relative);
#endif
  const Case cases[] = {
      {DosPath(s.raDir), "Plain"},
      {"c:" + DosPath(s.raDir).substr(2), "Plain"},
      {DosPath(s.raDir).substr(2), "Plain"},           // no drive: from the root
      {relativeDos, "Plain"},                          // "C:tmp\..." from the drive's current directory, the root
      {relativeDos.substr(2), "Plain"},                // "tmp\..." from the root, whatever the start-up directory
      {forward, "Plain"},                              // forward slashes
      {DosPath(s.raDir) + "   ", "Plain"},             // trailing blanks
      {Upper(DosPath(sub)), "Lower-case file"},        // C:\TMP\...\BBS\RA finds .../BBS/Ra, FILES.RA finds files.ra
  };
  // With C: mapped to "/", as the decoy would otherwise be the root found
  // nearest to the start-up directory (Windows has its own drives).
#ifdef _WIN32
  const std::vector<std::string> drives;
#else
  const std::vector<std::string> drives = {"C=/"};
#endif
  for (const Case& c : cases) {
    const RunResult r = Read(s.bbs.Path(), c.path, RaLayout::k1xx, drives);
    ASSERT_EQ(r.exitCode, kReturned) << c.path << "\n" << PageDump();
    ASSERT_EQ(AreaCount, 1) << c.path;
    EXPECT_EQ(AreaTable[1].View(), c.first) << c.path;
    EXPECT_EQ(fs::current_path(), s.bbs.Path()) << c.path;
  }
}

// The backslash is already a blank in both the message and the saved setting, so the replacement
// comes before the attempt to change directory.
TEST(AreaReader, ADirectoryThatCannotBeReachedIsError2WithThePathAsStored) {
  RaSetup s;
  WriteFileBytes(s.bbs.File("plain-file"), {1, 2, 3});
  const std::string missing = DosPath(s.bbs.File("NoSuchDir"));
  struct Case {
    std::string path;
    std::string shown;
  };
  const Case cases[] = {
      {missing + "\\", missing + " "},
      {"D:\\RA", "D:\\RA"},  // a drive that does not exist
      {"D:", "D:"},
      {DosPath(s.bbs.File("plain-file")), DosPath(s.bbs.File("plain-file"))},
  };
  for (const Case& c : cases) {
    const RunResult r = Read(s.bbs.Path(), c.path, RaLayout::k2xx);
    EXPECT_EQ(r.exitCode, 0) << c.path;
    EXPECT_EQ(PageText(10, 7, 30 + c.shown.size()), " Unable to access directory : " + c.shown) << c.path;
    EXPECT_EQ(fs::current_path(), s.bbs.Path()) << c.path;
    const std::vector<unsigned char> cfg = ReadFileBytes(s.bbs.File("DV.CFG"));
    EXPECT_EQ(SavedRaPath(cfg), c.shown) << c.path;
    ASSERT_EQ(cfg.size(), 3456u);
    EXPECT_EQ(cfg[124 + 3 * 255 + 8], 1) << c.path;
    EXPECT_EQ(platform::FileMode, platform::kOpenReadWrite) << "the mode is set only once the directory is reached";
    // Removed so that the next case cannot pass on the file this one saved.
    fs::remove(s.bbs.File("DV.CFG"));
  }
}

TEST(AreaReader, AFileThatCannotBeOpenedIsError3) {
  RaSetup s;
  const std::string path = DosPath(s.raDir);
  // The message repeats the path as set, and its prefix is 42 characters, hence the width read
  // from the page. The run must also end back in the start-up directory with the settings saved.
  auto expectError3 = [&](const std::string& what, const std::string& raPath) {
    const RunResult r = Read(s.bbs.Path(), raPath, RaLayout::k1xx);
    EXPECT_EQ(r.exitCode, 0) << what;
    EXPECT_EQ(PageText(10, 7, 42 + raPath.size()), " Unable to read FILES.RA from directory : " + raPath) << what;
    const std::string row8 = " you MUST setup the Directories before trying to access areas.";
    EXPECT_EQ(PageText(10, 8, row8.size()), row8) << what;
    EXPECT_EQ(fs::current_path(), s.bbs.Path()) << what;
    EXPECT_EQ(SavedRaPath(ReadFileBytes(s.bbs.File("DV.CFG"))), raPath) << what;
  };

  expectError3("missing", path);
  expectError3("empty path: looked for in the root", "");
  expectError3("drive alone: the root", "C:");

  fs::create_directory(s.raDir + "/FILES.RA");
  expectError3("a directory of that name", path);
  // The name has to be free again before a real file can be written there.
  fs::remove(s.raDir + "/FILES.RA");

  // Another program holds it open for writing (an exclusive lock; on
  // Windows an open for writing, which deny-write refuses).
  s.Write(FilesRa(RaLayout::k1xx, {"Locked"}));
#ifdef _WIN32
  // This handle shares both reading and writing, so the refusal comes from the reader's own
  // deny-write request.
  const HANDLE writer = CreateFileW(std::filesystem::path(s.raDir + "/FILES.RA").c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  expectError3("open for writing elsewhere", path);
  CloseHandle(writer);
#else
  const int fd = open((s.raDir + "/FILES.RA").c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  // The lock belongs to this open of the file, so the reader's separate open conflicts with it
  // even within one process. It lasts until the descriptor is closed.
  ASSERT_EQ(flock(fd, LOCK_EX), 0);
  expectError3("locked by a writer", path);
  close(fd);
#endif
}

#ifndef _WIN32
// FILES.RA is only read, so a read-only one (Remote-Access's own files often
// are, for the BBS's users) is read like any other.
TEST(AreaReader, AReadOnlyFileIsReadForAnOrdinaryUser) {
  RaSetup s;
  s.Write(FilesRa(RaLayout::k1xx, {"Read only"}));
  chmod((s.raDir + "/FILES.RA").c_str(), 0444);
  const std::string startup = s.bbs.Path(), path = DosPath(s.raDir);
  // Root ignores permission bits, so the test would prove nothing without dropping to an ordinary
  // user. The checks are folded into one status, 0 only when all three hold.
  const int status = RunAsOrdinaryUser([&] {
    const RunResult r = Read(startup, path, RaLayout::k1xx);
    return r.exitCode == kReturned && AreaCount == 1 && AreaTable[1].View() == "Read only" ? 0 : 1;
  });
  EXPECT_EQ(status, 0);
}
#endif

TEST(AreaReader, AFailingReturnToTheStartupDirectoryEndsThroughTheIoCheck) {
  RaSetup s;
  s.Write(FilesRa(RaLayout::k1xx, {"One"}));
  // The start-up directory does not exist, so reading works and only the change back to it fails.
  const RunResult r = Read(s.bbs.File("gone"), DosPath(s.raDir), RaLayout::k1xx);
  EXPECT_EQ(r.exitCode, ENOENT);
  EXPECT_NE(r.report.find("I/O error 2"), std::string::npos) << r.report;

  // The reader itself only reports the step: the screens end on it,
  // --print warns.
  config::AreaReading reading;
  const RunResult reported = RunHeadless({}, [&] {
    platform::StartupDirectory.Take(s.bbs.File("gone"));
    config::SetDefaultConfig();
    config::ConfigRecord.RaPath.Assign(DosPath(s.raDir));
    reading = config::ReadAreas(RaLayout::k1xx);
  });
  EXPECT_EQ(reported.exitCode, kReturned);
  // A failed step is reported apart from the read failures: ioStep is set while failure stays
  // kNone.
  EXPECT_TRUE(reading.ioStep);
  EXPECT_EQ(reading.failure, config::ReadFailure::kNone);
  EXPECT_EQ(reading.error, ENOENT);
  EXPECT_EQ(reading.operation, "changing to");
  EXPECT_EQ(reading.file, s.bbs.File("gone"));
  EXPECT_EQ(AreaCount, 1) << "the areas were read before the way back";
}

TEST(AreaReader, ReadsARealRemoteAccess2File) {
  // A FILES.RA from a real 2.0x set-up. It is not ours to ship, so it is
  // found through DVCFG_REAL_FIXTURES (CI sets it) and the test is skipped
  // without it.
  const char* dir = std::getenv("DVCFG_REAL_FIXTURES");
  if (dir == nullptr) GTEST_SKIP() << kNoRealFixtures;
  const fs::path fixture = fs::path(dir) / "ra2-real/FILES.RA";
  // Once the variable is set, a missing fixture is a failure, not a skip.
  ASSERT_TRUE(fs::exists(fixture)) << fixture;
  RaSetup s;
  fs::copy_file(fixture, s.raDir + "/FILES.RA");
  // Replaces whatever permissions came along with the copy.
  fs::permissions(s.raDir + "/FILES.RA", fs::perms::owner_read | fs::perms::owner_write);

  const RunResult r = Read(s.bbs.Path(), DosPath(s.raDir), RaLayout::k2xx);
  ASSERT_EQ(r.exitCode, kReturned) << PageDump();
  EXPECT_EQ(AreaCount, 200);
  EXPECT_EQ(AreaTable[1].View(), "ProBoard BBS Software");
  // Only 30 characters, so the name is already cut short in the file and not by the limit of 40.
  EXPECT_EQ(AreaTable[4].View(), "Archivers / Compression Utilit");
  EXPECT_EQ(AreaTable[5].View(), "Modem setup help files ");
  EXPECT_EQ(AreaTable[14].View(), "");
  EXPECT_EQ(AreaTable[50].View(), "Uploads");
  EXPECT_EQ(AreaTable[51].View(), "ProBoard Beta Area");

  // Its 33600 bytes hold 266 whole 126-byte records, so the 1.xx layout reads
  // 200 records of nonsense without an error.
  const RunResult wrong = Read(s.bbs.Path(), DosPath(s.raDir), RaLayout::k1xx);
  EXPECT_EQ(wrong.exitCode, kReturned);
  EXPECT_EQ(AreaCount, 200);
}

}  // namespace
