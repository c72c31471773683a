// The file rooms on Windows: the durable save with the system's own sharing
// modes, locks and attributes, and real drive letters. Real files in
// temporary directories, other programs played by handles of the test's own.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config/area_reader.h"
#include "config/config_file.h"
#include "config/config_record.h"
#include "harness.h"
#include "platform/files/dos_path.h"
#include "platform/files/file_locks.h"
#include "platform/files/startup_directory.h"
#include "ui/lifecycle.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

constexpr int kReturned = -1;  // RunHeadless's exit code when fn simply returns

// A DV.CFG of one record and a tail, and a save of the defaults with list 3's
// tag of area 7 set over it.
struct SavedBbs {
  TempBbs bbs;
  std::vector<unsigned char> before;
  explicit SavedBbs(std::size_t tail = 0) {
    before = DefaultRecordBytes();
    before[3340] = 99;  // DaysBack, so that the old record shows
    for (std::size_t i = 0; i < tail; ++i) before.push_back(static_cast<unsigned char>(i * 7));
    WriteFileBytes(bbs.File("DV.CFG"), before);
  }
  RunResult Save(const std::function<void()>& meanwhile = nullptr) {
    return RunHeadless({}, [&] {
      platform::StartupDirectory.Take(bbs.Path());
      config::SetDefaultConfig();
      config::ConfigRecord.AreaTag(3, 7) = 1;
      if (meanwhile) meanwhile();
      config::SaveConfig();
    });
  }
  std::vector<unsigned char> Expected() const {
    std::vector<unsigned char> after = before;
    const std::vector<unsigned char> record = DefaultRecordBytes();
    std::copy(record.begin(), record.end(), after.begin());
    after[124 + 255 * 2 + 6] = 1;
    return after;
  }
  std::wstring Wide(const std::string& name) const { return fs::path(bbs.File(name)).wstring(); }
};

std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  return names;
}

TEST(WindowsSave, ReplacesTheRecordKeepingTheTailAndTheAttributes) {
  SavedBbs s(1000);
  ASSERT_TRUE(SetFileAttributesW(s.Wide("DV.CFG").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
  const RunResult r = s.Save();
  ASSERT_EQ(r.exitCode, kReturned) << r.report;
  EXPECT_TRUE(ReadFileBytes(s.bbs.File("DV.CFG")) == s.Expected());
  EXPECT_TRUE(GetFileAttributesW(s.Wide("DV.CFG").c_str()) & FILE_ATTRIBUTE_HIDDEN);
  EXPECT_EQ(Names(s.bbs.Path()), std::vector<std::string>{"DV.CFG"}) << "the temporary file is gone";
}

TEST(WindowsSave, AHardLinkedFileIsWrittenInPlaceSoThatEveryNameShowsIt) {
  SavedBbs s;
  fs::create_directory(s.bbs.File("other"));
  ASSERT_TRUE(CreateHardLinkW(s.Wide("other/DV.CFG").c_str(), s.Wide("DV.CFG").c_str(), nullptr));
  ASSERT_EQ(s.Save().exitCode, kReturned);
  EXPECT_TRUE(ReadFileBytes(s.bbs.File("other/DV.CFG")) == s.Expected());
}

// A sound DV.CFG that may only be read is no defective one: the load says
// why it cannot go on, in the system's words, instead of error screen 1.
TEST(WindowsLoad, AReadOnlyDvCfgEndsWithTheIoReportNotTheDefectiveScreen) {
  SavedBbs s;
  ASSERT_TRUE(SetFileAttributesW(s.Wide("DV.CFG").c_str(), FILE_ATTRIBUTE_READONLY));
  // Wine run as root opens it for writing all the same: nothing to see there.
  const HANDLE probe = CreateFileW(s.Wide("DV.CFG").c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_EXISTING, 0, nullptr);
  if (probe != INVALID_HANDLE_VALUE) {
    CloseHandle(probe);
    SetFileAttributesW(s.Wide("DV.CFG").c_str(), FILE_ATTRIBUTE_NORMAL);
    GTEST_SKIP() << "this system opens a read-only file for writing (wine run as root)";
  }
  const RunResult r = RunHeadless({platform::keys::Char('a')});
  SetFileAttributesW(s.Wide("DV.CFG").c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(r.exitCode, ERROR_ACCESS_DENIED) << r.report;
  EXPECT_EQ(r.report.rfind("dvcfg: I/O error 5 (", 0), 0u) << r.report;
  EXPECT_NE(r.report.find("opening DV.CFG for writing"), std::string::npos) << r.report;
  EXPECT_TRUE(ReadFileBytes(s.bbs.File("DV.CFG")) == s.before);
}

TEST(WindowsSave, WhatAKilledSaveLeftIsClearedUnderTheClaim) {
  SavedBbs s;
  WriteFileBytes(s.bbs.File(".dvcfg-save.tmp"), {1, 2, 3});
  std::string busy;
  ASSERT_TRUE(config::ClaimConfigFile(busy));
  platform::ReleaseFileDirectoryLock();
  EXPECT_EQ(Names(s.bbs.Path()), std::vector<std::string>{"DV.CFG"});
}

// Each fault ends the save through the I/O check with Windows' own error
// number, which is DOS's, and leaves DV.CFG as it was.
TEST(WindowsSave, FaultsEndWithTheSystemsNumberAndLeaveTheOldFile) {
  struct Fault {
    const char* what;
    int error;
    std::function<HANDLE(SavedBbs&)> make;  // what another program holds, if anything
  };
  const Fault faults[] = {
      {"a read-only DV.CFG", ERROR_ACCESS_DENIED,
       [](SavedBbs& s) {
         SetFileAttributesW(s.Wide("DV.CFG").c_str(), FILE_ATTRIBUTE_READONLY);
         return INVALID_HANDLE_VALUE;
       }},
      {"open elsewhere, others denied writing", ERROR_SHARING_VIOLATION,
       [](SavedBbs& s) {
         return CreateFileW(s.Wide("DV.CFG").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
       }},
      {"a lock on the record's bytes", ERROR_LOCK_VIOLATION,
       [](SavedBbs& s) {
         const HANDLE h = CreateFileW(s.Wide("DV.CFG").c_str(), GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
         OVERLAPPED at{};
         at.Offset = 100;
         LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at);
         return h;
       }},
  };
  for (const Fault& f : faults) {
    SavedBbs s;
    const HANDLE other = f.make(s);
    const RunResult r = s.Save();
    if (other != INVALID_HANDLE_VALUE) CloseHandle(other);
    SetFileAttributesW(s.Wide("DV.CFG").c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(r.exitCode, f.error) << f.what << ": " << r.report;
    EXPECT_EQ(r.report.rfind("dvcfg: I/O error " + std::to_string(f.error) + " (", 0), 0u) << r.report;
    EXPECT_TRUE(ReadFileBytes(s.bbs.File("DV.CFG")) == s.before) << f.what;
    EXPECT_EQ(Names(s.bbs.Path()), std::vector<std::string>{"DV.CFG"}) << f.what;
  }
}

// Once FILES.RA has been read the mode denies others writing: a save then
// fails where another program has DV.CFG open for writing.
TEST(WindowsSave, UnderDenyWriteAWriterElsewhereFailsTheSave) {
  SavedBbs s;
  const HANDLE writer = CreateFileW(s.Wide("DV.CFG").c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  const RunResult open = s.Save();
  const RunResult denied = s.Save([] { platform::FileMode = platform::kOpenReadWriteDenyWrite; });
  CloseHandle(writer);
  platform::FileMode = platform::kOpenReadWrite;
  EXPECT_EQ(open.exitCode, kReturned) << "the default mode shares writing: " << open.report;
  EXPECT_TRUE(ReadFileBytes(s.bbs.File("DV.CFG")) == s.Expected()) << "written in place, as the writer shares it";
  EXPECT_EQ(denied.exitCode, ERROR_SHARING_VIOLATION) << denied.report;
}

// A drive letter that names no drive.
wchar_t MissingDrive() {
  const DWORD drives = GetLogicalDrives();
  for (wchar_t d = L'Y'; d > L'C'; --d)
    if (!(drives & (1u << (d - L'A')))) return d;
  return 0;
}

// A directory of the test's own on another fixed drive than the start-up
// one (wine's Z:), or empty where there is none to write.
std::string DirectoryOnAnotherDrive() {
  const std::string own = fs::current_path().string().substr(0, 1);
  const DWORD drives = GetLogicalDrives();
  for (char d = 'C'; d <= 'Z'; ++d) {
    const std::string root = std::string(1, d) + ":\\";
    if (!(drives & (1u << (d - 'A'))) || own == std::string(1, d) || GetDriveTypeA(root.c_str()) != DRIVE_FIXED) continue;
    const std::string dir = root + "dvcfg-tests-" + std::to_string(GetCurrentProcessId());
    std::error_code ec;
    if (fs::create_directory(dir, ec)) return dir;
  }
  return {};
}

TEST(WindowsPaths, DriveLettersAreTheSystemsOwn) {
  const wchar_t missing = MissingDrive();
  ASSERT_NE(missing, 0);
  EXPECT_EQ(platform::ChangeDosDirectory(std::string(1, static_cast<char>(missing)) + ":\\RA"), 15)
      << "a drive that does not exist";

  TempBbs bbs;
  const std::string other = DirectoryOnAnotherDrive();
  if (other.empty()) GTEST_SKIP() << "no second drive to write on";
  WriteFileBytes(other + "\\FILES.RA", FilesRa(config::RaLayout::k1xx, {"On another drive"}));
  // The area reader goes to the other drive and comes back to the start-up
  // drive and directory.
  const RunResult r = RunHeadless({}, [&] {
    platform::StartupDirectory.Take(bbs.Path());
    config::SetDefaultConfig();
    config::ConfigRecord.RaPath.Assign(other + "\\");
    ui::EndOnReadFailure(config::ReadAreas(config::RaLayout::k1xx));
  });
  const fs::path after = fs::current_path();
  std::error_code ec;
  fs::remove_all(other, ec);
  ASSERT_EQ(r.exitCode, kReturned) << PageDump();
  EXPECT_EQ(config::AreaTable[1].View(), "On another drive");
  EXPECT_EQ(after, fs::path(bbs.Path()));
}

}  // namespace
