/*
 * Gives a test its own directory and makes it current, then undoes both at the end.
 */
#include "tests/temp_bbs.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace testing_support {

namespace fs = std::filesystem;

TempBbs::TempBbs() {
  previous_ = fs::current_path().string();
  char pattern[] = "/tmp/dvcfg-test-XXXXXX";
  if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  // mkdtemp creates the directory with mode 0700, which would shut other users out.
  chmod(path_.c_str(), 0777);
  fs::current_path(path_);
}

TempBbs::~TempBbs() {
  // Errors go into ec, as an exception leaving a destructor would end the test program.
  std::error_code ec;
  fs::current_path(previous_, ec);
  // Make everything removable again, whatever a test did to the modes.
  for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

}  // namespace testing_support
