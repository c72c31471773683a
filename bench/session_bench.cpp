// dvcfg-bench: runs the editor's scripted session and dialog's menu in an
// 80 x 25 pseudo-terminal a few times and prints what each kind of key costs
// on the terminal, the two programs side by side, and the goals.
//
//   dvcfg-bench [--runs N] [--quiet MS] [--dump KIND] [--no-dialog] [--no-curses]
//               [--check] [--term TERM] [--dvcfg PATH] [--dialog PATH] [--curses PATH]
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "report.h"
#include "session.h"

namespace {

// Printed to standard error both for --help and for bad arguments. The defaults named here are
// plain text, so they must be changed together with runs in main and term in SessionConfig.
constexpr const char* kUsage =
    "usage: dvcfg-bench [--runs N] [--quiet MS] [--dump KIND] [--no-dialog] [--no-curses]\n"
    "                   [--check] [--term TERM] [--dvcfg PATH] [--dialog PATH] [--curses PATH]\n"
    "  --runs N     runs of each session (default 5); figures are medians\n"
    "  --quiet MS   output has settled after MS ms without a byte (default 50)\n"
    "  --dump KIND  also print the raw bytes of every step of KIND in the first run\n"
    "               (e.g. \"menu move\")\n"
    "  --no-dialog  leave out the comparison with dialog\n"
    "  --no-curses  leave out the editor as ncurses' own refresh paints it\n"
    "               (dvcfg-curses-paints, the same session)\n"
    "  --check      exit with 1 when a goal is missed\n"
    "  --term TERM  the terminal type the programs are given (default xterm-256color)\n";

// Tries the PATH entries in order and returns the first candidate that may be executed, or an
// empty string when there is none, which main takes as "dialog is not installed".
std::string FindInPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  // The last entry has no colon after it, so end becomes the size and start then passes it: for
  // "/a:/b" (size 5) start goes 0, 3, 6 and the loop stops.
  while (start <= dirs.size()) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string candidate = dirs.substr(start, end - start) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return {};
}

}  // namespace

// Options are read first, then paths made absolute, then values checked, so nothing runs on a bad
// command line. The exit status is 2 for bad usage, 1 for a missed goal under --check, otherwise
// 0.
int main(int argc, char** argv) {
  bench::SessionConfig config;
  config.dvcfg = DVCFG_BINARY;
  config.makeSample = BENCH_MAKE_SAMPLE_BBS;
  config.sampleDir = BENCH_SAMPLE_DIR;
  config.dialog = FindInPath("dialog");
  int runs = 5;
  std::string cursesEditor = BENCH_CURSES_BINARY;
  bool withDialog = true, withCurses = true, check = false;
  std::vector<std::string> dumps;

  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // An option that needs a value but stands last matches no branch below and ends in the usage
    // text with status 2.
    const bool hasValue = i + 1 < argc;
    if (arg == "--runs" && hasValue) {
      // Text without a leading number gives 0 here, which the range check after the loop rejects.
      runs = std::atoi(argv[++i]);
    } else if (arg == "--quiet" && hasValue) {
      config.timing.quiet = bench::ms(std::atoi(argv[++i]));
    } else if (arg == "--dump" && hasValue) {
      dumps.push_back(argv[++i]);
    } else if (arg == "--dvcfg" && hasValue) {
      config.dvcfg = argv[++i];
    } else if (arg == "--dialog" && hasValue) {
      config.dialog = argv[++i];
    } else if (arg == "--term" && hasValue) {
      config.term = argv[++i];
    } else if (arg == "--curses" && hasValue) {
      cursesEditor = argv[++i];
    } else if (arg == "--no-dialog") {
      withDialog = false;
    } else if (arg == "--no-curses") {
      withCurses = false;
    } else if (arg == "--check") {
      check = true;
    } else {
      std::cerr << kUsage;
      return arg == "--help" ? 0 : 2;
    }
  }
  // The programs start in a scratch directory: a relative path would not
  // be found from there.
  std::error_code ec;
  // An empty path stays empty, since that marks a missing dialog. A bare name given to --dialog is
  // taken from the current directory, not looked up in PATH.
  for (std::string* path : {&config.dvcfg, &config.dialog, &cursesEditor})
    if (!path->empty()) *path = std::filesystem::absolute(*path, ec).string();
  // At least one run is needed: the dump below takes the front of editorRuns, which must not be
  // empty.
  if (runs < 1 || config.timing.quiet.count() < 1) {
    std::cerr << kUsage;
    return 2;
  }
  if (withDialog && config.dialog.empty()) {
    std::cerr << "dvcfg-bench: dialog is not installed (apt-get install dialog); leaving it out\n";
    withDialog = false;
  }

  std::cout << "dvcfg-bench: " << config.dvcfg << " in an 80 x 25 pseudo-terminal (TERM=" << config.term << ", "
            << "LANG=C.UTF-8), " << runs << " runs; output settled after " << config.timing.quiet.count()
            << " ms without a byte\n\n";

  // The two programs take turns, so that a slow spell of the machine does
  // not fall on one of them only.
  bench::SessionConfig cursesConfig = config;
  // Copied after the options and paths are settled, so this session differs from the editor's only
  // in its binary; TERM and timing are the same.
  cursesConfig.dvcfg = cursesEditor;
  std::vector<bench::RunResult> editorRuns, dialogRuns, cursesRuns;
  for (int i = 0; i < runs; ++i) {
    editorRuns.push_back(bench::RunEditorSession(config));
    if (withDialog) dialogRuns.push_back(bench::RunDialogSession(config));
    if (withCurses) cursesRuns.push_back(bench::RunEditorSession(cursesConfig));
  }

  for (const std::string& kind : dumps) bench::PrintDump(std::cout, editorRuns.front(), kind);

  const bench::Figures editor = bench::Summarize(editorRuns);
  bench::PrintKinds(std::cout, "dvcfg", editor);
  // Declared outside the if so that its address is still valid for the side-by-side table and the
  // goals; a null pointer there stands for a program left out.
  bench::Figures dialog;
  if (withDialog) {
    dialog = bench::Summarize(dialogRuns);
    bench::PrintKinds(std::cout, "dialog --menu, five entries", dialog);
  }
  bench::Figures curses;
  if (withCurses) {
    curses = bench::Summarize(cursesRuns);
    bench::PrintKinds(std::cout, "dvcfg painted by ncurses' own refresh", curses);
  }
  bench::PrintSideBySide(std::cout, editor, withDialog ? &dialog : nullptr, withCurses ? &curses : nullptr);
  const bool met =
      bench::PrintGoals(std::cout, editor, withDialog ? &dialog : nullptr, withCurses ? &curses : nullptr);
  // The goals are printed either way, but a missed one changes the exit status only with --check.
  return check && !met ? 1 : 0;
}
