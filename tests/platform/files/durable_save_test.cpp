// DV.CFG kept whole: the save through a temporary file and a rename (and
// where it must write in place instead), and the creation that never shows
// a partial file nor follows a dangling link.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "config/config_file.h"
#include "config/config_record.h"
#include "harness.h"
#include "tests/other_users.h"
#include "ui/lifecycle.h"

using namespace testing_support;
namespace fs = std::filesystem;
namespace keys = platform::keys;
using Bytes = std::vector<unsigned char>;

namespace {

Bytes WithTail(Bytes record, const std::string& tail) {
  record.insert(record.end(), tail.begin(), tail.end());
  return record;
}

// The record in memory after a save of the defaults with DaysBack 12.
Bytes Saved12() {
  Bytes b = DefaultRecordBytes();
  b[3340] = 12;
  return b;
}

RunResult SaveWithDaysBack12() {
  return RunHeadless({}, [] {
    config::SetDefaultConfig();
    config::ConfigRecord.DaysBack.Set(12);
    config::SaveConfig();
  });
}

// Names of the entries of a directory (hidden ones too), sorted.
std::vector<std::string> ListDir(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

ino_t InodeOf(const std::string& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st.st_ino;
}

// ---- The save ----

TEST(DurableSave, RenamesANewFileInKeepingTailModeAndOwner) {
  DVCFG_NEEDS_ROOT();
  TempBbs bbs;
  WriteFileBytes(bbs.File("DV.CFG"), WithTail(DefaultRecordBytes(), "generator's own tail"));
  chmod(bbs.File("DV.CFG").c_str(), 0640);
  ASSERT_EQ(chown(bbs.File("DV.CFG").c_str(), 65534, 65534), 0);
  const ino_t before = InodeOf(bbs.File("DV.CFG"));

  EXPECT_EQ(SaveWithDaysBack12().exitCode, kReturned);
  EXPECT_EQ(ReadFileBytes(bbs.File("DV.CFG")), WithTail(Saved12(), "generator's own tail"));
  struct stat st {};
  ASSERT_EQ(stat(bbs.File("DV.CFG").c_str(), &st), 0);
  EXPECT_NE(st.st_ino, before) << "a new file was renamed in";
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65534u);
  EXPECT_EQ(ListDir(bbs.Path()), std::vector<std::string>{"DV.CFG"}) << "no temporary file stays";
}

TEST(DurableSave, AStaleTemporaryFileOfAKilledRunIsReplaced) {
  TempBbs bbs;
  WriteFileBytes(bbs.File("DV.CFG"), DefaultRecordBytes());
  WriteFileBytes(bbs.File(".dvcfg-save.tmp"), Bytes(100, 'x'));
  EXPECT_EQ(SaveWithDaysBack12().exitCode, kReturned);
  EXPECT_EQ(ReadFileBytes(bbs.File("DV.CFG")), Saved12());
  EXPECT_EQ(ListDir(bbs.Path()), std::vector<std::string>{"DV.CFG"});
}

// A tail of 4 GiB that is almost all hole: copied in the time its data
// takes, its holes left holes, every data byte in its place.
TEST(DurableSave, ASparseHugeTailKeepsItsHolesAndItsData) {
  TempBbs bbs;
  WriteFileBytes(bbs.File("DV.CFG"), WithTail(DefaultRecordBytes(), "near"));
  const off_t far = off_t{1} << 31, size = off_t{1} << 32;
  {
    const int fd = open(bbs.File("DV.CFG").c_str(), O_WRONLY);
    ASSERT_EQ(pwrite(fd, "far", 3, far), 3);
    ASSERT_EQ(ftruncate(fd, size), 0);
    close(fd);
  }
  EXPECT_EQ(SaveWithDaysBack12().exitCode, kReturned);
  struct stat st {};
  ASSERT_EQ(stat(bbs.File("DV.CFG").c_str(), &st), 0);
  EXPECT_EQ(st.st_size, size);
  EXPECT_LT(st.st_blocks * 512, 1 << 20) << "the holes were written";
  const int fd = open(bbs.File("DV.CFG").c_str(), O_RDONLY);
  Bytes head(3460);
  ASSERT_EQ(pread(fd, head.data(), head.size(), 0), 3460);
  EXPECT_EQ(head, WithTail(Saved12(), "near"));
  char probe[4] = {};
  ASSERT_EQ(pread(fd, probe, 3, far), 3);
  EXPECT_STREQ(probe, "far");
  ASSERT_EQ(pread(fd, probe, 3, far - 3), 3);
  EXPECT_EQ(std::string(probe, 3), std::string(3, '\0'));
  close(fd);
}

TEST(DurableSave, AHardLinkedFileIsWrittenInPlaceSoEveryLinkSeesIt) {
  TempBbs bbs;
  WriteFileBytes(bbs.File("DV.CFG"), WithTail(DefaultRecordBytes(), "tail"));
  ASSERT_EQ(link(bbs.File("DV.CFG").c_str(), bbs.File("OTHER.CFG").c_str()), 0);
  const ino_t before = InodeOf(bbs.File("DV.CFG"));
  EXPECT_EQ(SaveWithDaysBack12().exitCode, kReturned);
  EXPECT_EQ(InodeOf(bbs.File("DV.CFG")), before);
  EXPECT_EQ(ReadFileBytes(bbs.File("OTHER.CFG")), WithTail(Saved12(), "tail"));
}

TEST(DurableSave, ASymbolicLinkStaysAndItsTargetIsReplacedBesideIt) {
  TempBbs bbs;
  fs::create_directory(bbs.File("real"));
  WriteFileBytes(bbs.File("real/dv.cfg"), WithTail(DefaultRecordBytes(), "tail"));
  fs::create_symlink("real/dv.cfg", bbs.File("DV.CFG"));
  EXPECT_EQ(SaveWithDaysBack12().exitCode, kReturned);
  EXPECT_TRUE(fs::is_symlink(bbs.File("DV.CFG")));
  EXPECT_EQ(ReadFileBytes(bbs.File("real/dv.cfg")), WithTail(Saved12(), "tail"));
  EXPECT_EQ(ListDir(bbs.File("real")), std::vector<std::string>{"dv.cfg"});
}

TEST(DurableSave, ADirectoryThatCannotBeWrittenGetsTheRecordInPlace) {
  TempBbs bbs;
  WriteFileBytes(bbs.File("DV.CFG"), WithTail(DefaultRecordBytes(), "tail"));
  ASSERT_TRUE(test_users::GiveToOrdinaryUser(bbs.File("DV.CFG")));
  chmod(bbs.Path().c_str(), 0555);
  const int status = RunAsOrdinaryUser([] { return SaveWithDaysBack12().exitCode == kReturned ? 0 : 1; });
  chmod(bbs.Path().c_str(), 0777);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadFileBytes(bbs.File("DV.CFG")), WithTail(Saved12(), "tail"));
}

TEST(DurableSave, AnOwnerThatCannotBeGivenBackGetsTheRecordInPlace) {
  // The SysOp's group may write DV.CFG, which belongs to root: a renamed
  // file would belong to the SysOp, so the record goes in place.
  DVCFG_NEEDS_ROOT();
  TempBbs bbs;
  WriteFileBytes(bbs.File("DV.CFG"), DefaultRecordBytes());
  ASSERT_EQ(chown(bbs.File("DV.CFG").c_str(), 0, 65534), 0);
  chmod(bbs.File("DV.CFG").c_str(), 0664);
  const ino_t before = InodeOf(bbs.File("DV.CFG"));
  const int status = RunAsOrdinaryUser([] { return SaveWithDaysBack12().exitCode == kReturned ? 0 : 1; });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(InodeOf(bbs.File("DV.CFG")), before);
  struct stat st {};
  stat(bbs.File("DV.CFG").c_str(), &st);
  EXPECT_EQ(st.st_uid, 0u);
  EXPECT_EQ(ReadFileBytes(bbs.File("DV.CFG")), Saved12());
  EXPECT_EQ(ListDir(bbs.Path()), std::vector<std::string>{"DV.CFG"});
}

TEST(DurableSave, ASetgidDirectoryOfAnotherGroupLeavesTheGroupAsItWas) {
  // The new file takes the directory's group; the save gives the old one
  // back, for root and for the owner alike.
  DVCFG_NEEDS_ROOT();
  for (const bool asRoot : {true, false}) {
    TempBbs bbs;
    const unsigned id = asRoot ? 0u : 65534u;
    WriteFileBytes(bbs.File("DV.CFG"), WithTail(DefaultRecordBytes(), "tail"));
    ASSERT_EQ(chown(bbs.File("DV.CFG").c_str(), id, id), 0);
    ASSERT_EQ(chown(bbs.Path().c_str(), 0, 4242), 0);
    ASSERT_EQ(chmod(bbs.Path().c_str(), 02777), 0);
    const ino_t before = InodeOf(bbs.File("DV.CFG"));
    const auto save = [] { return SaveWithDaysBack12().exitCode == kReturned ? 0 : 1; };
    EXPECT_EQ(asRoot ? save() : RunAsOrdinaryUser(save), 0) << asRoot;
    struct stat st {};
    ASSERT_EQ(stat(bbs.File("DV.CFG").c_str(), &st), 0);
    EXPECT_NE(st.st_ino, before) << asRoot;
    EXPECT_EQ(st.st_uid, id) << asRoot;
    EXPECT_EQ(st.st_gid, id) << asRoot;
    EXPECT_EQ(ReadFileBytes(bbs.File("DV.CFG")), WithTail(Saved12(), "tail"));
    EXPECT_EQ(ListDir(bbs.Path()), std::vector<std::string>{"DV.CFG"});
  }
}

TEST(DurableSave, AForeignExclusiveLockFailsBeforeAnythingIsWritten) {
  // A flock, and a record lock of the process's own kind (fcntl, lockf)
  // over the whole file or only a part of it.
  const std::vector<std::pair<const char*, std::function<int(int)>>> locks = {
      {"flock", [](int fd) { return flock(fd, LOCK_EX); }},
      {"lockf", [](int fd) { return lockf(fd, F_LOCK, 0); }},
      {"fcntl part", [](int fd) {
         struct flock lock {};
         lock.l_type = F_WRLCK;
         lock.l_whence = SEEK_SET;
         lock.l_start = 100;
         lock.l_len = 10;
         return fcntl(fd, F_SETLK, &lock);
       }},
  };
  for (const auto& [kind, take] : locks) {
    TempBbs bbs;
    const Bytes before = WithTail(DefaultRecordBytes(), "tail");
    WriteFileBytes(bbs.File("DV.CFG"), before);
    const int fd = open(bbs.File("DV.CFG").c_str(), O_RDWR);
    ASSERT_EQ(take(fd), 0) << kind;
    const RunResult r = SaveWithDaysBack12();
    close(fd);
    EXPECT_EQ(r.exitCode, EACCES) << kind;
    EXPECT_EQ(r.report, "dvcfg: I/O error 13 (Permission denied) opening DV.CFG") << kind;
    EXPECT_EQ(ReadFileBytes(bbs.File("DV.CFG")), before) << kind;
    EXPECT_EQ(ListDir(bbs.Path()), std::vector<std::string>{"DV.CFG"}) << kind;
  }
}

// ---- The creation ----

TEST(DurableCreate, ADanglingLinkIsAnIoFailureAndNothingIsCreatedThroughIt) {
  TempBbs bbs;
  fs::create_symlink(bbs.File("elsewhere.cfg"), bbs.File("DV.CFG"));
  for (const bool atSave : {false, true}) {
    const RunResult r = RunHeadless({}, [&] {
      config::SetDefaultConfig();
      if (atSave)
        config::SaveConfig();
      else
        ui::EndOnReadFailure(config::LoadConfig());
    });
    EXPECT_EQ(r.exitCode, ENOENT) << atSave;
    EXPECT_EQ(r.report, std::string("dvcfg: I/O error 2 (No such file or directory) ") +
                            (atSave ? "opening" : "creating") + " DV.CFG");
    EXPECT_FALSE(fs::exists(bbs.File("elsewhere.cfg")));
    EXPECT_EQ(ListDir(bbs.Path()), std::vector<std::string>{"DV.CFG"});
  }
}

TEST(DurableCreate, ACreationThatCannotWriteLeavesNoFile) {
  // The old way created an empty DV.CFG first; any failure after that left
  // a file that every later start refused as defective. Now a creation that
  // cannot write leaves no DV.CFG at all, and the next start creates it.
  TempBbs bbs;
  fs::create_directory(bbs.File("sub"));
  const std::string sub = bbs.File("sub");
  // No room for a new file in a directory the user cannot write.
  chmod(sub.c_str(), 0555);
  const int status = RunAsOrdinaryUser([&] {
    const RunResult r = RunHeadless({}, [&] {
      fs::current_path(sub);
      config::SetDefaultConfig();
      ui::EndOnReadFailure(config::LoadConfig());
    });
    return r.exitCode == EACCES && r.report == "dvcfg: I/O error 13 (Permission denied) creating DV.CFG" ? 0 : 1;
  });
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(ListDir(sub).empty());
}

}  // namespace
