#pragma once
// Shared pieces of the headless tests: running the editor against a key
// script in a temporary BBS directory (tests/temp_bbs.h), and reading the
// page back.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "config/area_record.h"
#include "platform/backend.h"
#include "platform/headless/headless_backend.h"
#include "platform/program_end.h"
#include "tests/dos_path.h"
#include "tests/temp_bbs.h"

namespace testing_support {

// RunHeadless's exit code when fn simply returns.
inline constexpr int kReturned = -1;

struct RunResult {
  int exitCode = kReturned;
  std::string report;      // the I/O failure line, if any
  bool leaveScreen = false;
  bool scriptRanOut = false;
  std::size_t keysLeft = 0;
};

// Resets every global of the program, installs a headless backend with the
// keys and runs fn (the whole editor by default) until the program ends.
RunResult RunHeadless(const std::vector<platform::KeyEvent>& keys,
                      const std::function<void()>& fn = nullptr,
                      const std::vector<platform::KeyEvent>& typeAhead = {});
// A test of the toolkit itself: every global of the program back to its
// start and the toolkit started, before the test and again after it.
class ToolkitTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

// Runs one screen alone, as the menu calls it: the toolkit started and the
// default configuration set, which `setup` may then change. The script
// usually ends while the screen waits, leaving its picture on the page.
RunResult RunScreen(void (*screenFn)(), const std::vector<platform::KeyEvent>& keys,
                    const std::function<void()>& setup = {});
// The headless backend of the current or last RunHeadless.
platform::HeadlessBackend& Headless();

// Row r of the page as code page 437 bytes (80 of them) and as trimmed text.
std::string PageRow(int row);
std::string PageRowTrimmed(int row);
// The page's characters from (column, row) on, count of them.
std::string PageText(int column, int row, int count);
std::string PageDump();

std::vector<unsigned char> ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::vector<unsigned char>& bytes);
void WriteFileText(const std::string& path, const std::string& text);
// The 3456 bytes of a new DV.CFG, built by hand from the record's layout.
std::vector<unsigned char> DefaultRecordBytes();

// A FILES.RA with one record per name; every other byte is 0xA5, so that a
// name read from the wrong offset shows as junk.
std::vector<unsigned char> FilesRa(config::RaLayout layout, const std::vector<std::string>& names);
using test_paths::DosPath;

// Maps each "X=DIR" in the drive table (failing the test on a bad one).
void MapDrives(const std::vector<std::string>& entries);

#ifndef _WIN32
// What a run of the real dvcfg without a terminal gave.
struct ProgramRun {
  int status = -1;
  std::string out, err;
};
// Runs dvcfg with args in the current directory, standard input from
// stdinPath, standard output and error into files outside it; as an ordinary
// user (RunAsOrdinaryUser) when asked.
ProgramRun RunProgram(const std::vector<std::string>& args, bool asOrdinaryUser = false,
                      const std::string& stdinPath = "/dev/null");
#endif
// Every entry below the directory with its kind, bytes and times: what a run
// that must touch nothing must leave exactly as it was.
std::map<std::string, std::string> Snapshot(const std::string& dir);

// Why a test of the real Remote-Access files is skipped: they are not ours to
// ship, so only a run that is given their folder has them.
inline constexpr const char* kNoRealFixtures =
    "DVCFG_REAL_FIXTURES is not set: give it the folder that holds ra2-real/FILES.RA "
    "(CI gives it its own copy)";

#ifndef _WIN32
// Runs fn in a child process as an ordinary user ("nobody" when the tests run
// as root, the user itself otherwise) and returns the child's exit status:
// for permission tests that root would not feel.
int RunAsOrdinaryUser(const std::function<int()>& fn);
#endif

}  // namespace testing_support
