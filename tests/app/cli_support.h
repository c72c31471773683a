#pragma once
// The real binary run without a terminal, as scripts run dvcfg --print and
// --apply, and the state of a directory that such a run must leave alone.
#include <map>
#include <string>
#include <vector>

namespace testing_support {

struct Printed {
  int status = -1;  // exit code, or 128 + signal
  std::string out, err;
};

std::string Slurp(const std::string& path);

// Runs dvcfg with the arguments in the current directory, standard input
// from stdinPath, standard output and error into files outside the BBS;
// asNobody runs it as the unprivileged user.
Printed RunDvcfg(const std::vector<std::string>& args, const std::string& stdinPath = "/dev/null",
                 bool asNobody = false);

// Every entry below the directory with its kind, bytes and times: what a
// run must leave exactly as it was.
std::map<std::string, std::string> Snapshot(const std::string& dir);

}  // namespace testing_support
