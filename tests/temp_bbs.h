#pragma once
// The temporary BBS directory of a test, headless or end to end.
#include <string>

namespace testing_support {

// A fresh directory under /tmp, open to every user (so that a test can run
// the program as nobody), made current for the test's length; removed with
// everything in it afterwards, whatever a test did to the modes, and the
// previous current directory restored.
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

}  // namespace testing_support
