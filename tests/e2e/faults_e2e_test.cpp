// Faults a real system has, against the real program in a terminal: a file
// size limit, a full disk, a failing disk, a crash at each step of a save or
// a creation, a second editor, another program's lock, odd files under the
// names the editor reads, a start-up directory deeper than PATH_MAX and
// read-only files. Each checks what a SysOp relies on: DV.CFG whole (the old
// or the new file, the bytes behind the record kept), the one line on
// standard error, the exit status, and the terminal given back in canonical
// mode with echo (as `stty -a` reads it after the program).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <ostream>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "tests/other_users.h"
#include "pty_terminal.h"
#include "screens_e2e_support.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

constexpr const char* kShim = DVCFG_FAULT_SHIM;
const std::string kTail = "the generator's bytes behind the record";

// A run through a shell that sends standard error to a file and, once the
// program has ended, records its exit status and the terminal's settings.
class WrappedRun {
 public:
  // prefix goes before the program in the shell's command line: a limit
  // (prlimit ...) or variables for the preloaded fault ("$4" is the shim).
  void Start(PtyTerminal& t, const std::string& dir, const std::string& prefix = "") {
    const std::string script = prefix + " \"$0\" 2>\"$1\"; echo $? >\"$2\"; stty -a >\"$3\"";
    ASSERT_TRUE(t.Start({"/bin/sh", "-c", script, kBinary, Err(), aside_.File("status"), aside_.File("stty"), kShim},
                        dir))
        << t.Error();
  }
  std::string Err() const { return aside_.File("stderr"); }
  std::string Stderr() const { return ReadFile(Err()).value_or("<none>"); }
  int Status() const {
    const auto s = ReadFile(aside_.File("status"));
    return s ? std::atoi(s->c_str()) : -1;
  }
  // The terminal after the program: canonical mode and echo again.
  ::testing::AssertionResult Restored() const {
    const std::string stty = " " + ReadFile(aside_.File("stty")).value_or("") + " ";
    for (const char* mode : {" icanon ", " echo "})
      if (stty.find(mode) == std::string::npos) return ::testing::AssertionFailure() << "no" << mode << "in\n" << stty;
    return ::testing::AssertionSuccess();
  }

 private:
  TempBbs aside_;
};

// The variables that preload the fault (for a sanitizer build the check of
// the runtime's place in the preload is switched off).
std::string Preload(const std::string& fault) {
  return "LD_PRELOAD=\"$4\" DVCFG_FAULT=" + fault +
         " ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0\"";
}

constexpr int kKilled = 128 + SIGKILL;

enum class After { kOld, kNew, kNone };

struct Fault {
  const char* name;
  std::string prefix;
  bool existing;       // DV.CFG is there (the fault hits the save) or not (the creation)
  int status;          // kKilled: the process died at the fault
  std::string report;  // the line on standard error, "" for none
  After after;
  bool linked = false;  // DV.CFG has a second hard link, so it is saved in place
};

void PrintTo(const Fault& f, std::ostream* os) { *os << f.name; }

class Faults : public ::testing::TestWithParam<Fault> {};

TEST_P(Faults, LeaveDvCfgWholeAndSayWhat) {
  const Fault& f = GetParam();
  TempBbs bbs;
  const std::string cfg = bbs.File("DV.CFG");
  // The program loads the defaults; the file is then spoilt behind its back,
  // so that the old file and the saved one differ.
  const std::string old = std::string(3456, '\x55') + kTail;
  const std::string saved = DefaultConfig() + kTail;
  if (f.existing) WriteFile(cfg, DefaultConfig() + kTail);
  const std::string link = bbs.File("LINK.CFG");
  if (f.linked) {
    ASSERT_EQ(::link(cfg.c_str(), link.c_str()), 0);
  }

  PtyTerminal t;
  WrappedRun run;
  run.Start(t, bbs.Path(), f.prefix);
  ASSERT_TRUE(WaitForTitle(t));
  if (f.existing) {
    ASSERT_TRUE(TitleToMenu(t));
    WriteFile(cfg, old);
    ASSERT_TRUE(MenuToSavePrompt(t));
    ASSERT_TRUE(t.SendKeys("Y"));
  } else {
    ASSERT_TRUE(t.SendKeys(" "));
  }
  ASSERT_TRUE(WaitForEnd(t)) << t.ScreenDump();

  EXPECT_EQ(run.Status(), f.status);
  // (A killed program says nothing; its shell may say "Killed".)
  if (f.status != kKilled) {
    EXPECT_EQ(run.Stderr(), f.report.empty() ? "" : f.report + "\n");
  }
  switch (f.after) {
    case After::kOld: EXPECT_EQ(FileDifference(ReadFile(cfg), old), ""); break;
    case After::kNew: EXPECT_EQ(FileDifference(ReadFile(cfg), saved), ""); break;
    case After::kNone: EXPECT_FALSE(fs::exists(fs::symlink_status(cfg))); break;
  }
  if (f.linked) {
    EXPECT_EQ(ReadFile(link), ReadFile(cfg)) << "the two names are one file still";
  }
  if (f.status != kKilled) {
    EXPECT_TRUE(run.Restored());
    EXPECT_TRUE(TerminalRestored(t));
    std::vector<std::string> left;
    if (f.linked) left.push_back("LINK.CFG");
    if (f.after != After::kNone) left.push_back("DV.CFG");
    std::sort(left.begin(), left.end());
    EXPECT_EQ(ListDir(bbs.Path()), left) << "a temporary file stayed";
  }

  if (!f.existing) {
    // A failed creation leaves nothing that would lock the SysOp out: the
    // next start creates the file and runs.
    PtyTerminal again;
    StartProgram(again, bbs.Path());
    ASSERT_TRUE(WaitForTitle(again));
    ASSERT_TRUE(TitleToMenu(again));
    ASSERT_TRUE(MenuToSavePrompt(again));
    ASSERT_TRUE(again.SendKeys("N"));
    ASSERT_TRUE(WaitForEnd(again));
    EXPECT_EQ(FileDifference(ReadFile(cfg), DefaultConfig()), "");
  }
}

const std::string kSizeLimit = "prlimit --fsize=2048 --";

INSTANTIATE_TEST_SUITE_P(
    Injected, Faults,
    ::testing::Values(
        Fault{"SizeLimit", kSizeLimit, true, 27, "dvcfg: I/O error 27 (File too large) writing DV.CFG", After::kOld},
        Fault{"SizeLimitCreating", kSizeLimit, false, 27, "dvcfg: I/O error 27 (File too large) writing DV.CFG",
              After::kNone},
        Fault{"DiskFull", Preload("write:28"), true, 28, "dvcfg: I/O error 28 (No space left on device) writing DV.CFG",
              After::kOld},
        Fault{"DiskFullCreating", Preload("write:28"), false, 28,
              "dvcfg: I/O error 28 (No space left on device) writing DV.CFG", After::kNone},
        Fault{"FlushFails", Preload("fsync:5"), true, 5, "dvcfg: I/O error 5 (Input/output error) flushing DV.CFG",
              After::kOld},
        Fault{"RenameFails", Preload("renameat:5"), true, 5,
              "dvcfg: I/O error 5 (Input/output error) replacing DV.CFG", After::kOld},
        Fault{"KilledAtWrite", Preload("write:kill"), true, kKilled, "", After::kOld},
        Fault{"KilledAtFlush", Preload("fsync:kill"), true, kKilled, "", After::kOld},
        Fault{"KilledAtRename", Preload("renameat:kill"), true, kKilled, "", After::kOld},
        Fault{"KilledAfterRename", Preload("renameat:killafter"), true, kKilled, "", After::kNew},
        Fault{"KilledCreatingAtWrite", Preload("write:kill"), false, kKilled, "", After::kNone},
        Fault{"KilledCreatingAtLink", Preload("link:kill"), false, kKilled, "", After::kNone},
        Fault{"LinkFailsCreating", Preload("link:5"), false, 5, "dvcfg: I/O error 5 (Input/output error) creating DV.CFG",
              After::kNone},
        Fault{"NamedLinkFailsCreating", Preload("tmpfile:95,link:5"), false, 5,
              "dvcfg: I/O error 5 (Input/output error) creating DV.CFG", After::kNone},
        // No room for the new file: the record goes in place, where it
        // needs no new blocks; a write that fails part-way there too.
        Fault{"DiskFullSavesInPlace", Preload("disk:full"), true, 0, "", After::kNew},
        Fault{"TemporaryFailsPartWaySavesInPlace", Preload("write:half28"), true, 0, "", After::kNew},
        // In place from the start (a second hard link): the size limit is
        // checked before a byte is written, and a write that fails part-way
        // puts the old bytes back.
        Fault{"SizeLimitInPlace", kSizeLimit, true, 27, "dvcfg: I/O error 27 (File too large) writing DV.CFG",
              After::kOld, true},
        Fault{"DiskFullInPlace", Preload("disk:full"), true, 0, "", After::kNew, true},
        Fault{"FailsPartWayInPlace", Preload("write:half28"), true, 28,
              "dvcfg: I/O error 28 (No space left on device) writing DV.CFG", After::kOld, true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- One editor at a time ----

TEST(SecondEditor, IsRefusedWithOneLineTouchingNothingAlsoThroughALink) {
  TempBbs top;
  // The directory's name holds a terminal title sequence: it reaches
  // standard error escaped.
  const std::string bbs = top.Path() + "/bbs\x1b]2;owned\x07";
  ASSERT_EQ(mkdir(bbs.c_str(), 0777), 0);
  ASSERT_EQ(mkdir((top.Path() + "/other").c_str(), 0777), 0);
  fs::create_symlink(bbs + "/DV.CFG", top.Path() + "/other/DV.CFG");
  WriteFile(bbs + "/DV.CFG", DefaultConfig() + kTail);

  PtyTerminal first;
  StartProgram(first, bbs);
  ASSERT_TRUE(WaitForTitle(first));

  for (const std::string& where : {bbs, top.Path() + "/other"}) {
    PtyTerminal second;
    WrappedRun run;
    run.Start(second, where);
    ASSERT_TRUE(WaitForEnd(second));
    EXPECT_EQ(run.Status(), 75) << where;
    EXPECT_EQ(run.Stderr(), "dvcfg: DV.CFG in " + top.Path() + "/bbs\\x1b]2;owned\\x07 is being edited by another dvcfg\n");
    EXPECT_EQ(second.RawOutput(), "") << "the terminal was not touched";
    EXPECT_TRUE(run.Restored());
  }
  EXPECT_EQ(FileDifference(ReadFile(bbs + "/DV.CFG"), DefaultConfig() + kTail), "");

  // The first one goes on undisturbed.
  ASSERT_TRUE(TitleToMenu(first));
  ASSERT_TRUE(LeaveAnswering(first, "Y"));
}

// The link made before the first editor starts, and after it (when the
// file then had one link only).
TEST(SecondEditor, IsRefusedThroughAHardLinkInAnotherDirectory) {
  for (const bool linkedLater : {false, true}) {
    SCOPED_TRACE(linkedLater ? "linked after the start" : "linked before");
    TempBbs top;
    const std::string bbs = top.Path() + "/bbs", other = top.Path() + "/other";
    ASSERT_EQ(mkdir(bbs.c_str(), 0777), 0);
    ASSERT_EQ(mkdir(other.c_str(), 0777), 0);
    WriteFile(bbs + "/DV.CFG", DefaultConfig() + kTail);
    const auto makeLink = [&] { ASSERT_EQ(link((bbs + "/DV.CFG").c_str(), (other + "/DV.CFG").c_str()), 0); };
    if (!linkedLater) makeLink();

    PtyTerminal first;
    StartProgram(first, bbs);
    ASSERT_TRUE(WaitForTitle(first));
    if (linkedLater) makeLink();
    PtyTerminal second;
    WrappedRun run;
    run.Start(second, other);
    ASSERT_TRUE(WaitForEnd(second));
    EXPECT_EQ(run.Status(), 75);
    EXPECT_EQ(run.Stderr(), "dvcfg: DV.CFG in " + other + " is being edited by another dvcfg\n");
    EXPECT_EQ(second.RawOutput(), "") << "the terminal was not touched";

    // The first goes on and saves in place: the two names stay one file.
    ASSERT_TRUE(TitleToMenu(first));
    ASSERT_TRUE(LeaveAnswering(first, "Y"));
    EXPECT_EQ(FileDifference(ReadFile(other + "/DV.CFG"), DefaultConfig() + kTail), "");
    struct stat st {};
    ASSERT_EQ(stat((other + "/DV.CFG").c_str(), &st), 0);
    EXPECT_EQ(st.st_nlink, 2u);
  }
}

// Another program's exclusive lock: a flock, or a record lock (lockf, as
// Samba and many Unix tools take one).
enum class Lock { kFlock, kLockf };
const char* NameOf(Lock lock) { return lock == Lock::kFlock ? "Flock" : "Lockf"; }
void PrintTo(Lock lock, std::ostream* os) { *os << NameOf(lock); }

class ForeignLock : public ::testing::TestWithParam<Lock> {};

TEST_P(ForeignLock, FailsTheSaveBeforeAnythingIsWritten) {
  TempBbs bbs;
  WriteFile(bbs.File("DV.CFG"), DefaultConfig() + kTail);
  PtyTerminal t;
  WrappedRun run;
  run.Start(t, bbs.Path());
  ASSERT_TRUE(WaitForTitle(t));
  ASSERT_TRUE(TitleToMenu(t));
  const std::string old = std::string(3456, 'L') + kTail;
  WriteFile(bbs.File("DV.CFG"), old);
  const int fd = open(bbs.File("DV.CFG").c_str(), O_RDWR | O_CLOEXEC);
  // (A record lock up to the largest offset, lockf's length 0, would wait
  // for the editor: it holds a lock of its own on the file's last possible
  // byte for the whole run.)
  ASSERT_EQ(GetParam() == Lock::kFlock ? flock(fd, LOCK_EX) : lockf(fd, F_LOCK, static_cast<off_t>(old.size())), 0);
  ASSERT_TRUE(MenuToSavePrompt(t));
  ASSERT_TRUE(t.SendKeys("Y"));
  ASSERT_TRUE(WaitForEnd(t));
  close(fd);
  EXPECT_EQ(run.Status(), 13);
  EXPECT_EQ(run.Stderr(), "dvcfg: I/O error 13 (Permission denied) opening DV.CFG\n");
  EXPECT_EQ(FileDifference(ReadFile(bbs.File("DV.CFG")), old), "");
  EXPECT_EQ(ListDir(bbs.Path()), std::vector<std::string>{"DV.CFG"});
  EXPECT_TRUE(run.Restored());
}

INSTANTIATE_TEST_SUITE_P(Kinds, ForeignLock, ::testing::Values(Lock::kFlock, Lock::kLockf),
                         [](const auto& info) { return std::string(NameOf(info.param)); });

// ---- Names that are no regular file ----

enum class Kind { kFifo, kDevice, kSocket, kDangling };

void Make(Kind kind, const std::string& path) {
  switch (kind) {
    case Kind::kFifo: ASSERT_EQ(mkfifo(path.c_str(), 0666), 0); break;
    case Kind::kDevice: fs::create_symlink("/dev/zero", path); break;
    case Kind::kDangling: fs::create_symlink(path + ".gone", path); break;
    case Kind::kSocket: {
      const int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_un addr{};
      addr.sun_family = AF_UNIX;
      ASSERT_LT(path.size(), sizeof addr.sun_path);
      std::strcpy(addr.sun_path, path.c_str());
      ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
      close(s);
      break;
    }
  }
}

const char* NameOf(Kind k) {
  switch (k) {
    case Kind::kFifo: return "Fifo";
    case Kind::kDevice: return "Device";
    case Kind::kSocket: return "Socket";
    default: return "Dangling";
  }
}

struct OddCase {
  std::string file;  // DV.CFG, FILES.RA, AREA.CFG or STAT.CFG
  Kind kind;
};

void PrintTo(const OddCase& c, std::ostream* os) { *os << c.file << " " << NameOf(c.kind); }

class OddFiles : public ::testing::TestWithParam<OddCase> {};

// Each is that file's designed error, found at once: nothing waits on a
// FIFO or spins on a device.
TEST_P(OddFiles, AreTheErrorOfThatFileWithoutHanging) {
  const OddCase& c = GetParam();
  TempBbs bbs;
  const std::string ra = bbs.File("RA");
  ASSERT_EQ(mkdir(ra.c_str(), 0777), 0);
  if (c.file != "DV.CFG") {
    std::string record = DefaultConfig();
    cfg::PutString(record, cfg::kRaPath, DosPath(ra));
    WriteFile(bbs.File("DV.CFG"), record);
  }
  Make(c.kind, c.file == "FILES.RA" ? ra + "/FILES.RA" : bbs.File(c.file));

  PtyTerminal t;
  WrappedRun run;
  run.Start(t, bbs.Path());
  ASSERT_TRUE(WaitForTitle(t));
  std::string row7;
  if (c.file == "DV.CFG") {
    ASSERT_TRUE(t.SendKeys(" "));
    row7 = " CONFIG file is Defected or not Current version -";
  } else {
    ASSERT_TRUE(TitleToMenu(t));
    if (c.file == "FILES.RA") {
      for (int i = 0; i < 2; ++i) ASSERT_TRUE(t.SendKey(Key::kDown));
      ASSERT_TRUE(t.SendKeys("\r\r"));  // Lists Management, list 1
      row7 = " Unable to read FILES.RA from directory : " + DosPath(ra);
    } else {
      for (int i = 0; i < 3; ++i) ASSERT_TRUE(t.SendKey(Key::kDown));
      ASSERT_TRUE(t.SendKeys("\r"));  // View Designs
      if (c.file == "STAT.CFG") {
        ASSERT_TRUE(t.SendKey(Key::kDown));
      }
      ASSERT_TRUE(t.SendKeys("\r"));
      row7 = " Unable to read Design file (AREA.CFG/STAT.CFG) ";
    }
  }
  ASSERT_TRUE(WaitForEnd(t)) << "hangs:\n" << t.ScreenDump();
  EXPECT_TRUE(run.Restored());
  if (c.file == "DV.CFG" && c.kind == Kind::kDangling) {
    // Nothing is created through the link: an I/O failure.
    EXPECT_EQ(run.Status(), 2);
    EXPECT_EQ(run.Stderr(), "dvcfg: I/O error 2 (No such file or directory) creating DV.CFG\n");
    EXPECT_FALSE(fs::exists(bbs.File("DV.CFG.gone")));
    return;
  }
  EXPECT_EQ(run.Status(), 0);
  // After error screen 3, where the path led.
  EXPECT_EQ(run.Stderr(), c.file == "FILES.RA" ? "dvcfg: " + DosPath(ra) + " is " + ra + " here (drive C: is /); " +
                                                     "map drives with --drive X=DIR or DVCFG_DRIVES\n"
                                               : "");
  EXPECT_EQ(t.Find(row7.substr(0, 60)), (CellPos{10, 7})) << t.ScreenDump();
  EXPECT_EQ(t.RowTextTrimmed(10), kFarewell) << t.ScreenDump();
}

std::vector<OddCase> AllOddCases() {
  std::vector<OddCase> cases;
  for (const char* file : {"DV.CFG", "FILES.RA", "AREA.CFG", "STAT.CFG"})
    for (Kind k : {Kind::kFifo, Kind::kDevice, Kind::kSocket, Kind::kDangling}) cases.push_back({file, k});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Kinds, OddFiles, ::testing::ValuesIn(AllOddCases()), [](const auto& info) {
  std::string name = info.param.file;
  name.erase(name.find('.'), 1);
  return name + NameOf(info.param.kind);
});

// ---- A start-up directory deeper than PATH_MAX ----

// The directory, made part by part, and the shell's way into it.
struct DeepDir {
  std::string path;
  std::string cdChain;
};

DeepDir MakeDeep(const std::string& top) {
  DeepDir d{top, "cd \"" + top + "\""};
  const std::string part(200, 'd');
  for (int i = 0; i < 25; ++i) {
    d.cdChain += " && mkdir " + part + " && cd " + part;
    d.path += "/" + part;
  }
  return d;
}

// The file at a path too long for one system call, read part by part.
std::optional<std::string> ReadDeep(const DeepDir& d, const std::string& name) {
  const std::string here = fs::current_path();
  fs::current_path(d.path.substr(0, d.path.find("/ddd")));
  for (std::size_t at = d.path.find("/ddd"); at != std::string::npos; at = d.path.find("/ddd", at + 1))
    if (chdir(std::string(200, 'd').c_str()) != 0) break;
  auto bytes = ReadFile(name);
  fs::current_path(here);
  return bytes;
}

TEST(DeepStartup, TheAreaListAndTheErrorScreenFindTheWayBack) {
  for (const bool errorScreen : {false, true}) {
    TempBbs top;
    const DeepDir deep = MakeDeep(top.Path());
    ASSERT_GT(deep.path.size(), static_cast<std::size_t>(PATH_MAX));
    const std::string ra = top.Path() + "/RA";
    ASSERT_EQ(mkdir(ra.c_str(), 0777), 0);
    WriteFilesRa(ra + "/FILES.RA", {"Uploads", "Games"}, RaLayout::k1xx);

    PtyTerminal t;
    TempBbs aside;
    // The DV.CFG made by the shell points at the RA directory.
    std::string record = DefaultConfig();
    cfg::PutString(record, cfg::kRaPath, DosPath(ra));
    WriteFile(aside.File("DV.CFG"), record);
    const std::string script = deep.cdChain + " && cp \"$2\" DV.CFG && exec \"$0\" 2>\"$1\"";
    // bash, since dash's cd cannot enter a directory this deep.
    ASSERT_TRUE(t.Start({"/bin/bash", "-c", script, kBinary, aside.File("stderr"), aside.File("DV.CFG")})) << t.Error();
    ASSERT_TRUE(WaitForTitle(t));
    ASSERT_TRUE(TitleToMenu(t));
    if (errorScreen) {
      // View Designs with no AREA.CFG: error 9, which saves first.
      for (int i = 0; i < 3; ++i) ASSERT_TRUE(t.SendKey(Key::kDown));
      ASSERT_TRUE(t.SendKeys("\r\r"));
    } else {
      // Lists Management, list 1, tag area 1, back out and save.
      for (int i = 0; i < 2; ++i) ASSERT_TRUE(t.SendKey(Key::kDown));
      ASSERT_TRUE(t.SendKeys("\r\r"));
      ASSERT_TRUE(t.WaitForText("Uploads", kScreenTimeout)) << t.ScreenDump();
      ASSERT_TRUE(t.SendKeys(" "));
      ASSERT_TRUE(t.SendKey(Key::kEsc));
      ASSERT_TRUE(t.WaitQuiet(200ms, 5s));
      ASSERT_TRUE(t.SendKey(Key::kEsc));
      ASSERT_TRUE(t.WaitQuiet(200ms, 5s));
      ASSERT_TRUE(MenuToSavePrompt(t));
      ASSERT_TRUE(t.SendKeys("Y"));
    }
    auto status = WaitForEnd(t);
    ASSERT_TRUE(status) << t.ScreenDump();
    EXPECT_EQ(*status, ExitStatus::Exited(0)) << ReadFile(aside.File("stderr")).value_or("");
    EXPECT_EQ(t.RowTextTrimmed(errorScreen ? 10 : 1), kFarewell) << t.ScreenDump();
    const auto saved = ReadDeep(deep, "DV.CFG");
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->size(), 3456u);
    EXPECT_EQ((*saved)[cfg::TagOffset(1, 1)], errorScreen ? 0 : 1);
  }
}

// ---- Read-only files, for an ordinary user ----

TEST(ReadOnly, ADvCfgThatCannotBeWrittenIsRefusedAtStart) {
  TempBbs bbs;
  WriteFile(bbs.File("DV.CFG"), DefaultConfig() + kTail);
  chmod(bbs.File("DV.CFG").c_str(), 0444);
  PtyTerminal t;
  WrappedRun run;
  run.Start(t, bbs.Path(), test_users::OrdinaryUserPrefix());
  ASSERT_TRUE(WaitForTitle(t));
  ASSERT_TRUE(t.SendKeys(" "));
  ASSERT_TRUE(WaitForEnd(t));
  EXPECT_EQ(run.Status(), 13);
  EXPECT_EQ(run.Stderr(), "dvcfg: I/O error 13 (Permission denied) opening DV.CFG for writing\n");
  EXPECT_FALSE(t.ScreenContains("Defected")) << t.ScreenDump();
  EXPECT_EQ(FileDifference(ReadFile(bbs.File("DV.CFG")), DefaultConfig() + kTail), "");
  EXPECT_TRUE(run.Restored());
}

TEST(ReadOnly, AFilesRaThatCannotBeWrittenIsReadAllTheSame) {
  TempBbs bbs;
  const std::string ra = bbs.File("RA");
  ASSERT_EQ(mkdir(ra.c_str(), 0777), 0);
  WriteFilesRa(ra + "/FILES.RA", {"Uploads", "Games"}, RaLayout::k1xx);
  chmod((ra + "/FILES.RA").c_str(), 0444);
  std::string record = DefaultConfig();
  cfg::PutString(record, cfg::kRaPath, DosPath(ra));
  WriteFile(bbs.File("DV.CFG"), record);
  chmod(bbs.File("DV.CFG").c_str(), 0666);
  PtyTerminal t;
  WrappedRun run;
  run.Start(t, bbs.Path(), test_users::OrdinaryUserPrefix());
  ASSERT_TRUE(WaitForTitle(t));
  ASSERT_TRUE(TitleToMenu(t));
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(t.SendKey(Key::kDown));
  ASSERT_TRUE(t.SendKeys("\r\r"));
  EXPECT_TRUE(t.WaitForText("Games", kScreenTimeout)) << t.ScreenDump();
  EXPECT_FALSE(t.ScreenContains("Unable to read FILES.RA")) << t.ScreenDump();
}

// ---- What a killed save leaves, and names the save cannot use ----

struct stat StatOf(const std::string& path) {
  struct stat st {};
  lstat(path.c_str(), &st);
  return st;
}

// The program under the wrapping shell, or -1.
pid_t ProgramOf(const PtyTerminal& t) {
  const std::string children = "/proc/" + std::to_string(t.Pid()) + "/task/" + std::to_string(t.Pid()) + "/children";
  for (int i = 0; i < 5000; ++i) {
    const auto text = ReadFile(children);
    if (text && !text->empty()) return static_cast<pid_t>(std::stol(*text));
    usleep(1000);
  }
  return -1;
}

// A kill right after the new DV.CFG is linked in. A file made without a
// name leaves nothing else; made the named way (a file system without such
// files), its temporary name stays as a second link, which the next start
// removes, so that the save renames again instead of going in place.
TEST(KilledCreation, LeavesNoSecondLinkAndTheNextSaveRenames) {
  for (const std::string fault : {"link:killafter", "tmpfile:95,link:killafter"}) {
    SCOPED_TRACE(fault);
    TempBbs bbs;
    const std::string cfg = bbs.File("DV.CFG");
    PtyTerminal t;
    WrappedRun run;
    run.Start(t, bbs.Path(), Preload(fault));
    ASSERT_TRUE(WaitForTitle(t));
    ASSERT_TRUE(t.SendKeys(" "));
    ASSERT_TRUE(WaitForEnd(t));
    EXPECT_EQ(run.Status(), kKilled);
    EXPECT_EQ(FileDifference(ReadFile(cfg), DefaultConfig()), "");
    EXPECT_EQ(StatOf(cfg).st_nlink, fault.find("tmpfile") == std::string::npos ? 1u : 2u);
    const ino_t before = StatOf(cfg).st_ino;

    PtyTerminal again;
    StartProgram(again, bbs.Path());
    ASSERT_TRUE(WaitForTitle(again));
    ASSERT_TRUE(TitleToMenu(again));
    ASSERT_TRUE(LeaveAnswering(again, "Y"));
    EXPECT_EQ(ListDir(bbs.Path()), std::vector<std::string>{"DV.CFG"});
    EXPECT_NE(StatOf(cfg).st_ino, before) << "saved in place, not renamed";
    EXPECT_EQ(StatOf(cfg).st_nlink, 1u);
  }
}

// The temporary file's name taken by something that is no regular file:
// the save builds under another name and renames as ever.
TEST(TakenTemporaryName, ADirectoryOrAFifoThereDoesNotStopTheSave) {
  for (const bool fifo : {false, true}) {
    SCOPED_TRACE(fifo ? "FIFO" : "directory");
    TempBbs bbs;
    const std::string cfg = bbs.File("DV.CFG"), taken = bbs.File(".dvcfg-save.tmp");
    WriteFile(cfg, DefaultConfig() + kTail);
    ASSERT_EQ(fifo ? mkfifo(taken.c_str(), 0666) : mkdir(taken.c_str(), 0777), 0);
    PtyTerminal t;
    WrappedRun run;
    run.Start(t, bbs.Path());
    ASSERT_TRUE(WaitForTitle(t));
    ASSERT_TRUE(TitleToMenu(t));
    WriteFile(cfg, std::string(3456, 'U') + kTail);
    const ino_t before = StatOf(cfg).st_ino;
    ASSERT_TRUE(MenuToSavePrompt(t));
    ASSERT_TRUE(t.SendKeys("Y"));
    ASSERT_TRUE(WaitForEnd(t));
    EXPECT_EQ(run.Status(), 0) << run.Stderr();
    EXPECT_EQ(FileDifference(ReadFile(cfg), DefaultConfig() + kTail), "");
    EXPECT_NE(StatOf(cfg).st_ino, before);
    EXPECT_EQ(ListDir(bbs.Path()), (std::vector<std::string>{".dvcfg-save.tmp", "DV.CFG"}));
    EXPECT_TRUE(fifo ? S_ISFIFO(StatOf(taken).st_mode) : S_ISDIR(StatOf(taken).st_mode));
  }
}

// A real full file system (a small tmpfs, so root or a user namespace): no
// room for the new file, and the record goes in place, where it needs no new
// blocks.
TEST(FullFileSystem, TheRecordGoesInPlace) {
  DVCFG_NEEDS_ROOT();
  TempBbs top;
  const std::string bbs = top.File("full");
  ASSERT_EQ(mkdir(bbs.c_str(), 0777), 0);
  if (mount("tmpfs", bbs.c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
  struct Unmount {
    std::string path;
    ~Unmount() { umount2(path.c_str(), MNT_DETACH); }
  } unmount{bbs};
  const std::string cfg = bbs + "/DV.CFG";
  WriteFile(cfg, DefaultConfig() + kTail);
  {
    // Everything else the file system has goes to a filler.
    const int fd = open((bbs + "/FILLER").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    const std::string block(1024, 'f');
    while (write(fd, block.data(), block.size()) > 0) {
    }
    while (write(fd, block.data(), 1) > 0) {
    }
    close(fd);
  }
  PtyTerminal t;
  WrappedRun run;
  run.Start(t, bbs);
  ASSERT_TRUE(WaitForTitle(t));
  ASSERT_TRUE(TitleToMenu(t));
  const std::string old = std::string(3456, 'U') + kTail;
  WriteFile(cfg, old);
  {
    const std::string probe = bbs + "/PROBE";
    const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    const std::string page(4096, 'p');
    const bool room = fd >= 0 && write(fd, page.data(), page.size()) > 0;
    close(fd);
    unlink(probe.c_str());
    ASSERT_FALSE(room) << "the file system has room for a new file";
  }
  ASSERT_TRUE(MenuToSavePrompt(t));
  ASSERT_TRUE(t.SendKeys("Y"));
  ASSERT_TRUE(WaitForEnd(t));
  EXPECT_EQ(run.Status(), 0) << run.Stderr();
  EXPECT_EQ(FileDifference(ReadFile(cfg), DefaultConfig() + kTail), "");
  EXPECT_EQ(ListDir(bbs), (std::vector<std::string>{"DV.CFG", "FILLER"}));
}

// ---- Extended attributes and ACLs ----

std::map<std::string, std::string> AttributesOf(const std::string& path) {
  std::map<std::string, std::string> out;
  char names[4096];
  const ssize_t size = llistxattr(path.c_str(), names, sizeof names);
  for (ssize_t at = 0; at < size; at += static_cast<ssize_t>(std::strlen(names + at)) + 1) {
    char value[4096];
    const ssize_t n = lgetxattr(path.c_str(), names + at, value, sizeof value);
    out[names + at] = n >= 0 ? std::string(value, static_cast<std::size_t>(n)) : "<unreadable>";
  }
  return out;
}

TEST(Attributes, AnAclAndUserAttributesAreKeptByTheRename) {
  TempBbs bbs;
  const std::string cfg = bbs.File("DV.CFG");
  WriteFile(cfg, DefaultConfig() + kTail);
  for (const std::vector<std::string>& set :
       {std::vector<std::string>{"setfacl", "-m", "u:65534:rw", cfg},
        std::vector<std::string>{"setfattr", "-n", "user.generator", "-v", "kept", cfg}}) {
    std::vector<std::string> shell = {"/bin/sh", "-c", "\"$0\" \"$@\""};
    shell.insert(shell.end(), set.begin(), set.end());
    const Captured c = RunCaptured(shell, "/");
    if (c.status != 0) GTEST_SKIP() << set[0] << " cannot run or set it here (status " << c.status << "): " << c.err;
  }
  const auto attributes = AttributesOf(cfg);
  ASSERT_TRUE(attributes.count("system.posix_acl_access") && attributes.count("user.generator"));
  const mode_t mode = StatOf(cfg).st_mode;
  PtyTerminal t;
  WrappedRun run;
  run.Start(t, bbs.Path());
  ASSERT_TRUE(WaitForTitle(t));
  ASSERT_TRUE(TitleToMenu(t));
  const ino_t before = StatOf(cfg).st_ino;
  ASSERT_TRUE(MenuToSavePrompt(t));
  ASSERT_TRUE(t.SendKeys("Y"));
  ASSERT_TRUE(WaitForEnd(t));
  EXPECT_EQ(run.Status(), 0) << run.Stderr();
  EXPECT_NE(StatOf(cfg).st_ino, before) << "renamed, not saved in place";
  EXPECT_EQ(AttributesOf(cfg), attributes);
  EXPECT_EQ(StatOf(cfg).st_mode, mode);
}

// ---- Signals at start-up and during a save, and a kill at any moment ----

// Whether the process sleeps (inside a delayed call of the fault injector).
bool Sleeping(pid_t pid) {
  const auto call = ReadFile("/proc/" + std::to_string(pid) + "/syscall");
  if (!call) return false;
  const long number = std::atol(call->c_str());
  return number == SYS_clock_nanosleep || number == SYS_nanosleep;
}

// The signal comes while ncurses sets the terminal up (before it changes
// the modes) and after the modes are raw: the terminal as it was found, and
// the exit status 128 + n.
TEST(StartUp, ASignalWhileTheTerminalIsTakenGivesItBack) {
  for (const char* fault : {"newterm:delay8000", "start_color:delay8000"}) {
    for (const int sig : {SIGTERM, SIGHUP}) {
      SCOPED_TRACE(std::string(fault) + " " + strsignal(sig));
      TempBbs bbs;
      PtyTerminal t;
      WrappedRun run;
      run.Start(t, bbs.Path(), Preload(fault));
      const pid_t program = ProgramOf(t);
      ASSERT_GT(program, 0);
      for (int i = 0; i < 10000 && !Sleeping(program); ++i) t.Pump(std::chrono::milliseconds(1));
      ASSERT_TRUE(Sleeping(program)) << "never reached the delayed call";
      ASSERT_EQ(kill(program, sig), 0);
      ASSERT_TRUE(WaitForEnd(t));
      EXPECT_EQ(run.Status(), 128 + sig) << run.Stderr();
      EXPECT_TRUE(run.Restored());
      EXPECT_TRUE(TerminalRestored(t));
      EXPECT_EQ(ListDir(bbs.Path()), std::vector<std::string>{});
    }
  }
}

// A SIGTERM while a long tail is copied into the new file: the temporary
// file goes with the program, DV.CFG stays whole.
TEST(SignalDuringSave, TakesTheTemporaryFileAlong) {
  TempBbs bbs;
  const std::string cfg = bbs.File("DV.CFG");
  const std::string old = DefaultConfig() + std::string(1 << 20, 'T');
  WriteFile(cfg, old);
  PtyTerminal t;
  WrappedRun run;
  run.Start(t, bbs.Path(), Preload("copy:delay20000"));
  ASSERT_TRUE(WaitForTitle(t));
  ASSERT_TRUE(TitleToMenu(t));
  ASSERT_TRUE(MenuToSavePrompt(t));
  ASSERT_TRUE(t.SendKeys("Y"));
  const pid_t program = ProgramOf(t);
  ASSERT_GT(program, 0);
  for (int i = 0; i < 10000 && !Sleeping(program); ++i) t.Pump(std::chrono::milliseconds(1));
  ASSERT_TRUE(Sleeping(program)) << "the copy never began";
  ASSERT_TRUE(Exists(bbs.File(".dvcfg-save.tmp")));
  ASSERT_EQ(kill(program, SIGTERM), 0);
  ASSERT_TRUE(WaitForEnd(t));
  EXPECT_EQ(run.Status(), 128 + SIGTERM);
  EXPECT_EQ(ListDir(bbs.Path()), std::vector<std::string>{"DV.CFG"}) << "the temporary file stayed";
  EXPECT_EQ(FileDifference(ReadFile(cfg), old), "");
  EXPECT_TRUE(run.Restored());
}

// The process's state letter in /proc (R, S, T, ...), or 0.
char StateOf(pid_t pid) {
  const auto stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t paren = stat ? stat->rfind(')') : std::string::npos;
  return paren != std::string::npos && paren + 2 < stat->size() ? (*stat)[paren + 2] : 0;
}

// Window-size changes each directly followed by a stop, at the main menu,
// under an interactive shell that stops the program and brings it back with
// fg: the program neither crashes nor loses the page.
TEST(StopDuringResize, TwoHundredTimesLeavesThePageWhole) {
  TempBbs bbs;
  PtyTerminal t;
  ASSERT_TRUE(t.Start({"/bin/bash", "--norc", "--noprofile", "-i"}, bbs.Path(), {{"PS1", "$ "}})) << t.Error();
  ASSERT_TRUE(t.WaitForText("$", 10s)) << t.ScreenDump();
  ASSERT_TRUE(t.SendKeys(std::string(kBinary) + "\r"));
  ASSERT_TRUE(WaitForTitle(t));
  ASSERT_TRUE(TitleToMenu(t));
  const pid_t program = ProgramOf(t);
  ASSERT_GT(program, 0);
  std::vector<std::string> menu;
  for (int row = 1; row <= 25; ++row) menu.push_back(t.RowTextTrimmed(row));
  for (int i = 0; i < 200; ++i) {
    t.Resize(i % 2 ? 100 : 80, i % 2 ? 30 : 25);
    ASSERT_EQ(kill(program, SIGTSTP), 0) << "gone at try " << i;
    for (int wait = 0; wait < 5000 && StateOf(program) != 'T' && StateOf(program) != 0; ++wait)
      t.Pump(std::chrono::milliseconds(1));
    ASSERT_EQ(StateOf(program), 'T') << "not stopped at try " << i << "\n" << t.ScreenDump();
    ASSERT_TRUE(t.SendKeys("fg\r"));
    for (int wait = 0; wait < 5000 && StateOf(program) == 'T'; ++wait) t.Pump(std::chrono::milliseconds(1));
  }
  t.Resize(80, 25);
  ASSERT_TRUE(t.WaitQuiet(std::chrono::milliseconds(300), std::chrono::seconds(20)));
  ASSERT_NE(StateOf(program), 0) << "the program ended\n" << t.ScreenDump();
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(t.RowTextTrimmed(row), menu[row - 1]) << "row " << row;
  ASSERT_TRUE(MenuToSavePrompt(t));
  ASSERT_TRUE(t.SendKeys("n"));
  ASSERT_TRUE(t.WaitForText(kFarewell, 10s)) << t.ScreenDump();
  for (int wait = 0; wait < 5000 && kill(program, 0) == 0; ++wait) t.Pump(std::chrono::milliseconds(1));
  ASSERT_TRUE(t.SendKeys("exit\r"));
  ASSERT_TRUE(WaitForEnd(t));
  EXPECT_TRUE(TerminalRestored(t));
}

// SIGKILL at random moments of saves, in place and by rename: DV.CFG is
// always the old file or the new one, whole; and each next start, after
// whatever the kill left, runs and saves.
TEST(RandomKill, DvCfgIsAlwaysOldOrNewWhole) {
  std::mt19937 random(20261225);
  TempBbs bbs;
  const std::string cfg = bbs.File("DV.CFG"), link = bbs.File("LINK.CFG");
  const std::string saved = DefaultConfig() + kTail;
  int torn = 0, during = 0;
  constexpr int kTries = 40;
  for (int i = 0; i < kTries; ++i) {
    const bool inPlace = i % 2 == 1;
    WriteFile(cfg, saved);  // what the program loads, and saves
    unlink(link.c_str());
    if (inPlace) {
      ASSERT_EQ(::link(cfg.c_str(), link.c_str()), 0);
    }
    PtyTerminal t;
    StartProgram(t, bbs.Path());
    ASSERT_TRUE(WaitForTitle(t)) << i;
    ASSERT_TRUE(TitleToMenu(t)) << i;
    const std::string old = std::string(3456, static_cast<char>('A' + i % 26)) + kTail;
    WriteFile(cfg, old);
    ASSERT_TRUE(MenuToSavePrompt(t)) << i;
    ASSERT_TRUE(t.SendKeys("Y"));
    usleep(std::uniform_int_distribution<useconds_t>(0, 3000)(random));
    if (t.Signal(SIGKILL)) ++during;
    ASSERT_TRUE(WaitForEnd(t));
    const auto got = ReadFile(cfg);
    if (got != old && got != saved) {
      ++torn;
      ADD_FAILURE() << "torn at try " << i << ": " << FileDifference(got, saved);
    }
  }
  std::cout << "[ measured ] " << during << " of " << kTries << " saves killed, " << torn << " torn\n";
  EXPECT_EQ(torn, 0);
  PtyTerminal last;
  StartProgram(last, bbs.Path());
  ASSERT_TRUE(WaitForTitle(last));
  ASSERT_TRUE(TitleToMenu(last));
  ASSERT_TRUE(LeaveAnswering(last, "Y"));
  EXPECT_EQ(FileDifference(ReadFile(cfg), saved), "");
  unlink(link.c_str());
  EXPECT_EQ(ListDir(bbs.Path()), std::vector<std::string>{"DV.CFG"});
}

}  // namespace
}  // namespace e2e
