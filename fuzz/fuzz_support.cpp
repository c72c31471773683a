/*
 * Gives the fuzz targets a private scratch directory and runs program code inside a catch that
 * turns its ending into data. A target enters the directory through a WorkspaceScope, puts its
 * input there with WriteFile, calls RunProgram, then judges the RunOutcome and the files left
 * behind. The file helpers build full paths from the one shared directory name, so they do not
 * depend on the current directory. A broken expectation goes through Require, which aborts instead
 * of reporting back.
 */
#include "fuzz_support.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/program_end.h"
#include "screen/screen_stack.h"
#include "tests/dos_path.h"
#include "ui/program_state.h"

namespace fuzzing {

namespace fs = std::filesystem;

namespace {

std::string workspace;

void RemoveWorkspace() {
  if (workspace.empty()) return;
  // Steps out to the root first, since the current directory may be the one being deleted; the
  // error_code overloads report failure without throwing from an exit handler.
  std::error_code ec;
  fs::current_path("/", ec);
  fs::remove_all(workspace, ec);
}

}  // namespace

const std::string& Workspace() {
  if (workspace.empty()) {
    const char* base = fs::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
    std::string pattern = std::string(base) + "/dvfuzz-XXXXXX";
    // mkdtemp replaces the six X in place, so the pattern must be a writable string and holds the
    // real name afterwards.
    if (mkdtemp(pattern.data()) == nullptr) {
      std::perror("dvfuzz: mkdtemp");
      std::abort();
    }
    workspace = pattern;
    // Registered once, after the name is stored. Exit handlers do not run on abort, so a failed
    // Require leaves the directory and its files in place.
    std::atexit(RemoveWorkspace);
  }
  return workspace;
}

namespace {
void ChangeTo(const std::string& dir) {
  if (chdir(dir.c_str()) != 0) {
    std::perror(("dvfuzz: chdir " + dir).c_str());
    std::abort();
  }
}
}  // namespace

WorkspaceScope::WorkspaceScope() {
  std::error_code ec;
  previous_ = fs::current_path(ec).string();
  Require(!ec, "the current directory cannot be read");
  ChangeTo(Workspace());
}

WorkspaceScope::~WorkspaceScope() { ChangeTo(previous_); }

std::string WorkspaceDosPath() { return test_paths::DosPath(Workspace()); }

std::string InWorkspace(std::string_view name) { return Workspace() + "/" + std::string(name); }

void WriteFile(std::string_view name, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(InWorkspace(name), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  Require(static_cast<bool>(out), "the fuzz input could not be written to its file");
}

void WriteFile(std::string_view name, const Bytes& bytes) { WriteFile(name, bytes.data(), bytes.size()); }

std::optional<Bytes> ReadFile(std::string_view name) {
  const std::string path = InWorkspace(name);
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool IsDirectory(std::string_view name) {
  std::error_code ec;
  return fs::is_directory(InWorkspace(name), ec);
}

void RemovePath(std::string_view name) {
  std::error_code ec;
  fs::remove_all(InWorkspace(name), ec);
}

void MakeDirectory(std::string_view name) {
  std::error_code ec;
  fs::create_directories(InWorkspace(name), ec);
}

RunOutcome RunProgram(platform::Backend& backend, const std::function<void()>& fn) {
  ui::ResetProgramState();
  platform::InstallBackend(&backend);
  RunOutcome outcome;
  try {
    fn();
    outcome.returned = true;
  } catch (const platform::ProgramEnd& end) {
    outcome.ended = true;
    outcome.exitCode = end.exitCode;
    outcome.report = end.report;
  } catch (const platform::ScriptExhausted&) {
    outcome.scriptRanOut = true;
  }
  // The backend is the caller's object and may be gone soon after the run, so the installed
  // pointer to it is dropped here.
  platform::InstallBackend(nullptr);
  // The screens still saved are released now rather than at the next reset:
  // libFuzzer runs a leak check after every input that frees less than it
  // allocates, which would cost more than the input itself.
  screen::ClearScreenStack();
  return outcome;
}

void Require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "dvfuzz: invariant broken: %s\n", what);
  std::abort();
}

}  // namespace fuzzing
