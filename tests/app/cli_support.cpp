/*
 * Runs the dvcfg binary as a child process and records the state of a directory for comparison.
 * RunDvcfg sends the child's output to temporary files and reads them through Slurp once the child
 * has ended, so long output cannot stall on a full pipe. Snapshot uses Slurp too, for the bytes of
 * regular files.
 */
#include "tests/app/cli_support.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace testing_support {

namespace fs = std::filesystem;

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Printed RunDvcfg(const std::vector<std::string>& args, const std::string& stdinPath, bool asNobody) {
  char outName[] = "/tmp/dvcfg-cli-out-XXXXXX";
  char errName[] = "/tmp/dvcfg-cli-err-XXXXXX";
  const int out = mkstemp(outName), err = mkstemp(errName);
  const pid_t pid = fork();
  if (pid == 0) {
    const int in = open(stdinPath.c_str(), O_RDONLY);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    // The group must change first, since the user switched to may no longer change it. Status 99
    // marks a failed switch, 98 a failed exec.
    if (asNobody && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(99);
    std::vector<char*> argv = {const_cast<char*>("dvcfg")};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(DVCFG_BINARY, argv.data());
    _exit(98);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  close(out);
  close(err);
  Printed p;
  // A child killed by signal 11 gives 139, as in a shell.
  p.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  p.out = Slurp(outName);
  p.err = Slurp(errName);
  unlink(outName);
  unlink(errName);
  return p;
}

std::map<std::string, std::string> Snapshot(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    struct stat st;
    // lstat describes a symbolic link itself, so a dangling one is recorded too.
    lstat(e.path().c_str(), &st);
    std::string state = std::to_string(st.st_mode) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
                        std::to_string(st.st_mtim.tv_nsec) + " " + std::to_string(st.st_ctim.tv_nsec);
    if (S_ISREG(st.st_mode)) state += " " + Slurp(e.path());
    files[e.path().string()] = state;
  }
  return files;
}

}  // namespace testing_support
