/*
 * Drives the program without a terminal and reads back what it left. RunHeadless puts a scripted
 * backend in place, runs a function and turns the exceptions that end a run into a RunResult;
 * RunScreen builds on it. The page functions read the global text page, which keeps a run's
 * picture for the assertions after it. The rest makes and reads fixture files and, except on
 * Windows, runs code or the real binary in a child process.
 */
#include "harness.h"

#include <sys/stat.h>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdlib>
#ifdef _WIN32
#include <windows.h>
#endif
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "config/config_file.h"
#include "platform/files/drive_table.h"
#ifndef _WIN32
#include "tests/other_users.h"
#endif
#include "platform/page/text_page.h"
#include "screen/draw.h"
#include "ui/lifecycle.h"
#include "ui/program_state.h"

namespace testing_support {

namespace fs = std::filesystem;

namespace {
// Owned here and kept after a run so that Headless can still be asked about it; the next
// RunHeadless deletes it, which ends any reference taken before.
platform::HeadlessBackend* headless = nullptr;
}

platform::HeadlessBackend& Headless() {
  if (headless == nullptr) headless = new platform::HeadlessBackend;
  return *headless;
}

RunResult RunHeadless(const std::vector<platform::KeyEvent>& keys, const std::function<void()>& fn,
                      const std::vector<platform::KeyEvent>& typeAhead) {
  ui::ResetProgramState();
  delete headless;
  headless = new platform::HeadlessBackend;
  headless->Script(keys);
  headless->TypeAhead(typeAhead);
  platform::InstallBackend(headless);
  RunResult result;
  // After ScriptExhausted exitCode stays kReturned, so only scriptRanOut tells that end from a
  // plain return. Other exceptions, such as MapDrives's runtime_error, go on to the caller.
  try {
    if (fn)
      fn();
    else
      ui::RunEditor();
  } catch (const platform::ProgramEnd& end) {
    result.exitCode = end.exitCode;
    result.report = end.report;
    result.leaveScreen = end.leaveScreen;
  } catch (const platform::ScriptExhausted&) {
    result.scriptRanOut = true;
  }
  result.keysLeft = headless->KeysLeft();
  platform::InstallBackend(nullptr);
  return result;
}

void MapDrives(const std::vector<std::string>& entries) {
  for (const std::string& entry : entries) {
    platform::DriveEntry drive;
    std::string why;
    if (!platform::ParseDriveEntry(entry, drive, why)) throw std::runtime_error(entry + ": " + why);
    platform::MapDrive(drive);
  }
}

void ToolkitTest::SetUp() {
  ui::ResetProgramState();
  screen::InitScreen();
}

void ToolkitTest::TearDown() { ui::ResetProgramState(); }

RunResult RunScreen(void (*screenFn)(), const std::vector<platform::KeyEvent>& keys,
                    const std::function<void()>& setup) {
  return RunHeadless(keys, [&] {
    // This waits for the callback because RunHeadless has the new backend installed by then. setup
    // follows the defaults, which would otherwise overwrite its changes.
    screen::InitScreen();
    config::SetDefaultConfig();
    if (setup) setup();
    screenFn();
  });
}

std::string PageRow(int row) { return PageText(1, row, 80); }

std::string PageRowTrimmed(int row) {
  std::string s = PageRow(row);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

std::string PageText(int column, int row, int count) {
  std::string s;
  for (int i = 0; i < count; ++i) {
    // A cell takes two bytes with the character first, hence the step of 2. At the end of the page
    // the string comes back shorter than count.
    const std::size_t offset = platform::CellOffset(column, row) + static_cast<std::size_t>(i) * 2;
    if (offset >= platform::kPageBytes) break;
    s += static_cast<char>(platform::TextPage.bytes[offset]);
  }
  return s;
}

std::string PageDump() {
  std::string s;
  for (int row = 1; row <= 25; ++row) {
    for (char c : PageRow(row)) {
      const unsigned char u = static_cast<unsigned char>(c);
      // Each cell gives one output character, so columns line up: a zero byte prints as a blank,
      // anything else outside 32 to 126 as a dot.
      s += (u >= 32 && u < 127) ? c : (u == 0 ? ' ' : '.');
    }
    s += '\n';
  }
  return s;
}

std::vector<unsigned char> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFileBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void WriteFileText(const std::string& path, const std::string& text) {
  WriteFileBytes(path, std::vector<unsigned char>(text.begin(), text.end()));
}

std::vector<unsigned char> DefaultRecordBytes() {
  std::vector<unsigned char> b(3456, 0);
  const unsigned char stamp[] = {0x81, 0x66, 0x66, 0x66, 0x66, 0x26};
  std::copy(std::begin(stamp), std::end(stamp), b.begin());
  b[6] = 0x81;
  b[3340] = 0x1E;
  const std::string missing = " -=[ This File Can Be ReQuested From The SysOp ! =- ";
  // A string is a length byte and then its text: 52 here, with the text in bytes 3343 to 3394. The
  // log name below has 6 at 3400 and its text in 3401 to 3406.
  b[3342] = static_cast<unsigned char>(missing.size());
  std::copy(missing.begin(), missing.end(), b.begin() + 3343);
  b[3398] = 2;
  b[3400] = 6;
  const std::string log = "DV.LOG";
  std::copy(log.begin(), log.end(), b.begin() + 3401);
  return b;
}

std::vector<unsigned char> FilesRa(config::RaLayout layout, const std::vector<std::string>& names) {
  return config::EncodeAreaRecords(layout, names, 0xA5);
}

namespace {

std::string WholeFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

#ifndef _WIN32
int RunAsOrdinaryUser(const std::function<int()>& fn) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (!test_users::BecomeOrdinaryUser()) _exit(99);
    // _exit skips the atexit handlers and the stdio flush inherited from the test process. Only
    // the low eight bits of fn's result reach the parent; 99 also stands for a failed user switch.
    _exit(fn());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

ProgramRun RunProgram(const std::vector<std::string>& args, bool asOrdinaryUser, const std::string& stdinPath) {
  char outName[] = "/tmp/dvcfg-run-out-XXXXXX";
  char errName[] = "/tmp/dvcfg-run-err-XXXXXX";
  // Both files are opened before the fork, so the child writes through inherited descriptors even
  // after giving up root. Unlike a pipe, a file does not fill up and stall the child while the
  // parent waits.
  const int out = mkstemp(outName), err = mkstemp(errName);
  const pid_t pid = fork();
  if (pid == 0) {
    const int in = open(stdinPath.c_str(), O_RDONLY);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    if (asOrdinaryUser && !test_users::BecomeOrdinaryUser()) _exit(99);
    std::vector<char*> argv = {const_cast<char*>("dvcfg")};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(DVCFG_BINARY, argv.data());
    // Reached only when execv fails, as a successful one does not return.
    _exit(98);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  close(out);
  close(err);
  ProgramRun run;
  // A child killed by a signal reports 128 plus the signal's number, as in a shell: SIGKILL, 9,
  // gives 137.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.out = WholeFile(outName);
  run.err = WholeFile(errName);
  unlink(outName);
  unlink(errName);
  return run;
}
#endif

std::map<std::string, std::string> Snapshot(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
#ifdef _WIN32
    // Windows has no change time: the kind, the write time and the bytes.
    std::error_code ec;
    const std::filesystem::file_type type = e.symlink_status(ec).type();
    std::string state = std::to_string(static_cast<int>(type)) + " " +
                        std::to_string(e.last_write_time(ec).time_since_epoch().count());
    if (type == std::filesystem::file_type::regular) state += " " + WholeFile(e.path().string());
#else
    struct stat st;
    // lstat describes a link itself, not its target.
    lstat(e.path().c_str(), &st);
    std::string state = std::to_string(st.st_mode) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
                        std::to_string(st.st_mtim.tv_nsec) + " " + std::to_string(st.st_ctim.tv_nsec);
    // Only regular files are read, since opening a FIFO without a writer would block.
    if (S_ISREG(st.st_mode)) state += " " + WholeFile(e.path());
#endif
    files[e.path().string()] = state;
  }
  return files;
}

}  // namespace testing_support
