// DV.CFG kept whole and kept for one editor: the save through a temporary
// file and a rename (and where it must write in place instead), the creation
// that never shows a partial file nor follows a dangling link, the lock that
// keeps a second editor off, the way back to a start-up directory of any
// depth, the files that are not regular, and the bytes the Miscellaneous
// fields leave behind a length.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "config/area_reader.h"
#include "config/config_file.h"
#include "config/config_record.h"
#include "harness.h"
#include "platform/files/startup_directory.h"
#include "platform/program_end.h"
#include "screen/draw.h"
#include "ui/design_render.h"
#include "ui/lifecycle.h"
#include "ui/misc_settings.h"

using namespace testing_support;
namespace fs = std::filesystem;
namespace keys = platform::keys;
using Bytes = std::vector<unsigned char>;

namespace {

constexpr int kReturned = -1;  // RunHeadless's exit code when fn simply returns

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
  ASSERT_EQ(chown(bbs.File("DV.CFG").c_str(), 65534, 65534), 0);
  chmod(bbs.Path().c_str(), 0555);
  const int status = RunAsNobody([] { return SaveWithDaysBack12().exitCode == kReturned ? 0 : 1; });
  chmod(bbs.Path().c_str(), 0777);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadFileBytes(bbs.File("DV.CFG")), WithTail(Saved12(), "tail"));
}

TEST(DurableSave, AnOwnerThatCannotBeGivenBackGetsTheRecordInPlace) {
  // The SysOp's group may write DV.CFG, which belongs to root: a renamed
  // file would belong to the SysOp, so the record goes in place.
  TempBbs bbs;
  WriteFileBytes(bbs.File("DV.CFG"), DefaultRecordBytes());
  ASSERT_EQ(chown(bbs.File("DV.CFG").c_str(), 0, 65534), 0);
  chmod(bbs.File("DV.CFG").c_str(), 0664);
  const ino_t before = InodeOf(bbs.File("DV.CFG"));
  const int status = RunAsNobody([] { return SaveWithDaysBack12().exitCode == kReturned ? 0 : 1; });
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
  for (const bool asRoot : {true, false}) {
    TempBbs bbs;
    const unsigned id = asRoot ? 0u : 65534u;
    WriteFileBytes(bbs.File("DV.CFG"), WithTail(DefaultRecordBytes(), "tail"));
    ASSERT_EQ(chown(bbs.File("DV.CFG").c_str(), id, id), 0);
    ASSERT_EQ(chown(bbs.Path().c_str(), 0, 4242), 0);
    ASSERT_EQ(chmod(bbs.Path().c_str(), 02777), 0);
    const ino_t before = InodeOf(bbs.File("DV.CFG"));
    const auto save = [] { return SaveWithDaysBack12().exitCode == kReturned ? 0 : 1; };
    EXPECT_EQ(asRoot ? save() : RunAsNobody(save), 0) << asRoot;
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
  const int status = RunAsNobody([&] {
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

// ---- Read-only and not regular ----

TEST(ReadOnlyConfig, IsRefusedAtLoadWithTheIoReportNotTheDefectiveScreen) {
  TempBbs bbs;
  WriteFileBytes(bbs.File("DV.CFG"), DefaultRecordBytes());
  chmod(bbs.File("DV.CFG").c_str(), 0444);
  const int status = RunAsNobody([] {
    const RunResult r = RunHeadless({keys::Space});
    return r.exitCode == 13 && r.report == "dvcfg: I/O error 13 (Permission denied) opening DV.CFG for writing" ? 0
                                                                                                                : 1;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadFileBytes(bbs.File("DV.CFG")), DefaultRecordBytes());
}

// A name of each kind that is no regular file.
enum class Odd { kFifo, kDevice, kSocket };

void PrintTo(Odd o, std::ostream* os) { *os << (o == Odd::kFifo ? "Fifo" : o == Odd::kDevice ? "Device" : "Socket"); }

void MakeOdd(Odd kind, const std::string& path) {
  switch (kind) {
    case Odd::kFifo: ASSERT_EQ(mkfifo(path.c_str(), 0666), 0); break;
    case Odd::kDevice: fs::create_symlink("/dev/zero", path); break;
    case Odd::kSocket: {
      const int s = socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un addr{};
      addr.sun_family = AF_UNIX;
      ASSERT_LT(path.size(), sizeof addr.sun_path);
      std::strcpy(addr.sun_path, path.c_str());
      ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
      close(s);  // the socket file stays
      break;
    }
  }
}

class NotRegular : public ::testing::TestWithParam<Odd> {};

TEST_P(NotRegular, IsTheErrorOfThatFileWithoutBlocking) {
  {
    TempBbs bbs;
    MakeOdd(GetParam(), bbs.File("DV.CFG"));
    config::ReadFailure failure{};
    RunHeadless({}, [&] { failure = config::LoadConfig(); });
    EXPECT_EQ(failure, config::ReadFailure::kConfigUnreadable);
  }
  {
    TempBbs bbs;
    fs::create_directory(bbs.File("RA"));
    MakeOdd(GetParam(), bbs.File("RA/FILES.RA"));
    config::ReadFailure failure{};
    RunHeadless({}, [&] {
      platform::StartupDirectory.Take(bbs.Path());
      config::SetDefaultConfig();
      config::ConfigRecord.RaPath.Assign(DosPath(bbs.File("RA")));
      failure = config::ReadAreas(config::RaLayout::k1xx).failure;
    });
    EXPECT_EQ(failure, config::ReadFailure::kAreaFile);
  }
  {
    TempBbs bbs;
    MakeOdd(GetParam(), bbs.File("STAT.CFG"));
    const RunResult r = RunHeadless({}, [&] {
      platform::StartupDirectory.Take(bbs.Path());
      config::SetDefaultConfig();
      ui::LoadDesign("stat.cfg");
    });
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(PageText(10, 7, 48), " Unable to read Design file (AREA.CFG/STAT.CFG) ");
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, NotRegular, ::testing::Values(Odd::kFifo, Odd::kDevice, Odd::kSocket));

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

// ---- The start-up directory ----

TEST(DesignReading, CommentLinesOfAnyLengthAndEndAreSkippedUnread) {
  // Comments that end in every way, short ones and ones longer than a read,
  // ending on either side of a read's edge; the lines among them stay as
  // they were, a ";" inside a line is no comment.
  std::string text = ";\n;short\r\nA ;\r;" + std::string(65536 - 15, 'c') + "\r\nB\n";
  text += ";" + std::string(200000, ';') + "\nC\n;;\n\n;" + std::string(300, 'x') + "\x1a;after";
  TempBbs bbs;
  WriteFileBytes(bbs.File("AREA.CFG"), Bytes(text.begin(), text.end()));
  const RunResult r = RunHeadless({}, [] { ui::LoadDesign("area.cfg"); });
  EXPECT_EQ(r.exitCode, kReturned);
  ASSERT_EQ(ui::DesignLineCount, 4);
  EXPECT_EQ(ui::DesignLines[1].View(), "A ;");
  EXPECT_EQ(ui::DesignLines[2].View(), "B");
  EXPECT_EQ(ui::DesignLines[3].View(), "C");
  EXPECT_EQ(ui::DesignLines[4].View(), "");
}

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
    ASSERT_EQ(platform::StartupDirectory.TakeCurrent(), 0);
    EXPECT_EQ(platform::StartupDirectory.Name(), deep);
    config::SetDefaultConfig();
    fs::current_path("/");
    ui::ShowErrorScreen(9);  // returns to the start-up directory and saves there
  });
  EXPECT_EQ(r.exitCode, 0) << r.report;
  struct stat st {};
  EXPECT_EQ(stat("DV.CFG", &st), 0) << "saved in the deep directory";
  EXPECT_EQ(st.st_size, 3456);
}

TEST(StartupDirectory, OneThatCannotBeOpenedIsRefusedBeforeAnythingIsShown) {
  TempBbs bbs;
  fs::create_directory(bbs.File("gone"));
  fs::current_path(bbs.File("gone"));
  fs::remove(bbs.File("gone"));
  const RunResult r = RunHeadless({keys::Space, keys::Esc, keys::Char('y')});
  EXPECT_EQ(r.exitCode, ENOENT);
  EXPECT_EQ(r.report, "dvcfg: I/O error 2 (No such file or directory) opening the current directory");
  EXPECT_EQ(Headless().Presents(), 0);
}

// ---- One editor at a time ----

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

TEST(IoReport, EveryByteOfANameThatIsNotPrintableAsciiIsEscaped) {
  EXPECT_EQ(platform::PrintableName("C:\\BBS\x1b]2;t\x07\xe9 ok"), "C:\\BBS\\x1b]2;t\\x07\\xe9 ok");
}

// ---- Bytes behind a length ----

// The Miscellaneous screen edits LogFile ("DV.LOG", item 8) in place, then
// the record is saved: the 56 bytes in DV.CFG are the field's bytes exactly
// as an in-place edit leaves them.
struct FieldCase {
  const char* name;
  std::vector<platform::KeyEvent> keys;  // inside the field
  std::uint8_t length;
  std::string chars;  // the field's characters from position 1, zeros behind
};

void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.name; }

class FieldBytes : public ::testing::TestWithParam<FieldCase> {};

TEST_P(FieldBytes, AreTheInPlaceEditsBytes) {
  const FieldCase& c = GetParam();
  TempBbs bbs;
  std::vector<platform::KeyEvent> script(7, keys::Down);
  script.push_back(keys::Enter);
  script.insert(script.end(), c.keys.begin(), c.keys.end());
  script.push_back(keys::Esc);  // leaves the screen
  const RunResult r = RunHeadless(script, [] {
    screen::InitScreen();
    config::SetDefaultConfig();
    ui::EditMiscSettings();
    config::SaveConfig();
  });
  ASSERT_EQ(r.exitCode, kReturned) << r.report;
  ASSERT_EQ(r.keysLeft, 0u);
  Bytes want = DefaultRecordBytes();
  std::fill(want.begin() + 3401, want.end(), 0);
  want[3400] = c.length;
  std::copy(c.chars.begin(), c.chars.end(), want.begin() + 3401);
  EXPECT_EQ(ReadFileBytes(bbs.File("DV.CFG")), want);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, FieldBytes,
    ::testing::Values(
        FieldCase{"EnterAtOnce", {keys::Enter}, 6, "DV.LOG"},
        // What was typed past the old text stays behind the restored length.
        FieldCase{"TypeThenEsc", {keys::Char('A'), keys::Char('B'), keys::Char('C'), keys::Char('D'),
                                   keys::Char('E'), keys::Char('F'), keys::Char('G'), keys::Char('H'), keys::Esc},
                  6, "DV.LOGGH"},
        FieldCase{"TypeShorterThenEsc", {keys::Char('x'), keys::Esc}, 6, "DV.LOG"},
        // Backspace at the end shortens the text; the characters stay.
        FieldCase{"TypeThenBackspace", {keys::Char('A'), keys::Char('B'), keys::Char('C'), keys::Char('D'),
                                         keys::Char('E'), keys::Char('F'), keys::Char('G'), keys::Backspace,
                                         keys::Backspace, keys::Enter},
                  5, "ABCDEFG"},
        // Del moves the rest left and leaves the old last character behind.
        FieldCase{"DelAtTheStart", {keys::Home, keys::Del, keys::Enter}, 5, "V.LOGG"},
        FieldCase{"InsertInside", {keys::Right, keys::Right, keys::Char('X'), keys::Enter}, 7, "DVX.LOG"},
        FieldCase{"FirstKeyReplaces", {keys::Char('A'), keys::Char('B'), keys::Enter}, 2, "AB.LOG"},
        FieldCase{"OverwriteThenEsc", {keys::Ins, keys::Char('Z'), keys::Char('Z'), keys::Esc}, 6, "DV.LOG"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
