#include "tests/temp_bbs.h"

#include <stdlib.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <windows.h>
#endif

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace testing_support {

namespace fs = std::filesystem;

TempBbs::TempBbs() {
  previous_ = fs::current_path().string();
#ifdef _WIN32
  // A fresh name in a folder at the root of the temporary directory's drive:
  // paths as short as /tmp's, which the screens' tests of row lengths
  // assume.
  static unsigned serial = 0;
  const fs::path base = fs::temp_directory_path().root_path() / "dvcfg-tests";
  fs::create_directories(base);
  for (;;) {
    const fs::path candidate = base / (std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++serial));
    if (fs::create_directory(candidate)) {
      path_ = candidate.string();
      break;
    }
  }
#else
  char pattern[] = "/tmp/dvcfg-test-XXXXXX";
  if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  chmod(path_.c_str(), 0777);
#endif
  fs::current_path(path_);
}

TempBbs::~TempBbs() {
  std::error_code ec;
  fs::current_path(previous_, ec);
  // Make everything removable again, whatever a test did to the modes.
  for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

}  // namespace testing_support
