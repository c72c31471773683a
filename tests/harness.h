#pragma once
// Shared pieces of the headless tests: temporary BBS directories, running
// the editor against a key script, and reading the page back.
#include <functional>
#include <string>
#include <vector>

#include "config/area_record.h"
#include "platform/backend.h"
#include "platform/headless/headless_backend.h"
#include "platform/program_end.h"
#include "tests/dos_path.h"

namespace testing_support {

// A fresh directory under /tmp, open to every user, made current for the
// test's length; removed with everything in it afterwards, and the previous
// current directory restored.
class TempBbs {
 public:
  TempBbs();
  ~TempBbs();
  TempBbs(const TempBbs&) = delete;
  TempBbs& operator=(const TempBbs&) = delete;
  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
  std::string previous_;
};

struct RunResult {
  int exitCode = -1;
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
// The 3456 bytes of a new DV.CFG, built by hand from the record's layout.
std::vector<unsigned char> DefaultRecordBytes();

// A FILES.RA with one record per name; every other byte is 0xA5, so that a
// name read from the wrong offset shows as junk.
std::vector<unsigned char> FilesRa(config::RaLayout layout, const std::vector<std::string>& names);
using test_paths::DosPath;

// Maps each "X=DIR" in the drive table (failing the test on a bad one).
void MapDrives(const std::vector<std::string>& entries);

// Runs fn in a child process under the unprivileged user "nobody" and returns
// the child's exit status (for permission tests that root would not feel).
int RunAsNobody(const std::function<int()>& fn);

}  // namespace testing_support
