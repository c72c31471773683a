#pragma once
// The directory the program started in, kept as a handle.
#include <string>

namespace platform {

// The directory the program started in: a handle taken at start, so that the
// way back works however long its path is (deeper than PATH_MAX too), and its
// name for messages. Taking it also sets the drive it lies on (the drive
// table's start drive), and the way back makes that drive current again.
class StartupDirectoryHandle {
 public:
  StartupDirectoryHandle() = default;
  StartupDirectoryHandle(const StartupDirectoryHandle&) = delete;
  StartupDirectoryHandle& operator=(const StartupDirectoryHandle&) = delete;
  ~StartupDirectoryHandle() { Clear(); }

  // Takes the current directory; an error when it cannot be opened.
  int TakeCurrent();
  // Takes the directory of that Linux path. One that cannot be opened is
  // kept as its error, which the way back then reports.
  void Take(const std::string& path);
  // Makes it the current directory again.
  int Return() const;
  const std::string& Name() const { return name_; }
  bool IsTaken() const { return fd_ >= 0 || openError_ != 0; }
  void Clear();

 private:
  int fd_ = -1;
  int openError_ = 0;
  std::string name_;
};

extern StartupDirectoryHandle StartupDirectory;

}  // namespace platform
