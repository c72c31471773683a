#pragma once
// What every fuzz target shares: one scratch directory per process (files
// are rewritten for each input), a run of some part of the program under a
// headless keyboard that ends as the program ends, and a hard stop when an
// invariant does not hold (libFuzzer keeps the input that caused it).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.h"
#include "platform/headless/headless_backend.h"

namespace fuzzing {

using Bytes = std::vector<std::uint8_t>;

// The scratch directory, made on first use under /dev/shm when it exists
// (DV.CFG is flushed to the disk on every save, which a RAM disk makes cheap).
// Removed when the process exits.
const std::string& Workspace();

// The workspace is current while one lives; then the directory that was
// current before is again (libFuzzer reads its corpus and writes its
// findings by relative paths).
class WorkspaceScope {
 public:
  WorkspaceScope();
  ~WorkspaceScope();
  WorkspaceScope(const WorkspaceScope&) = delete;
  WorkspaceScope& operator=(const WorkspaceScope&) = delete;

 private:
  std::string previous_;
};
// The workspace's path as a DOS path: "C:\dev\shm\dvfuzz-AbC123".
std::string WorkspaceDosPath();

// Path names relative to the workspace.
std::string InWorkspace(std::string_view name);
void WriteFile(std::string_view name, const std::uint8_t* data, std::size_t size);
void WriteFile(std::string_view name, const Bytes& bytes);
// The file's bytes, or nothing when it is not a readable regular file.
std::optional<Bytes> ReadFile(std::string_view name);
bool IsDirectory(std::string_view name);
// Removes a file or a directory tree; no error when there is none.
void RemovePath(std::string_view name);
void MakeDirectory(std::string_view name);

struct RunOutcome {
  bool ended = false;        // a ProgramEnd unwound the run
  int exitCode = -1;         // its exit code
  std::string report;        // its I/O failure report
  bool scriptRanOut = false; // the program waited for a key the input lacks
  bool returned = false;     // fn simply returned
};

// Resets every global of the program, installs the backend (with its keys
// already scripted) and runs fn until it returns or the program ends.
RunOutcome RunProgram(platform::Backend& backend, const std::function<void()>& fn);

// Stops the process with the message when the condition fails.
void Require(bool condition, const char* what);

}  // namespace fuzzing
