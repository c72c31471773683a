// dvcfg: the configuration editor of Dorvandine 1.30.
#include <cstdlib>
#include <cstring>

#include "app/print_config.h"
#include "app/run_editor.h"
#include "platform/standard_streams.h"

namespace {

constexpr const char* kUsage = "usage: dvcfg [--help | --version | --print]\n";

constexpr const char* kHelp =
    "dvcfg - configuration editor of Dorvandine 1.30\n"
    "\n"
    "Run it in the BBS directory: it reads and writes DV.CFG there (creating it\n"
    "with the defaults when it is missing), reads FILES.RA from the Remote-Access\n"
    "directory set under Miscellaneous, and previews AREA.CFG and STAT.CFG.\n"
    "\n"
    "  --print    print the configuration of DV.CFG as text and exit; writes\n"
    "             nothing and needs no terminal (see dvcfg(1) for the format)\n"
    "  --help     print this help and exit\n"
    "  --version  print the version and exit\n"
    "\n"
    "Keys: Up, Down, PgUp, PgDn, Home, End move; Enter chooses; Esc goes back;\n"
    "Space tags an area; in a field Left, Right, Home, End, Ins, Del, Backspace\n"
    "edit, Enter keeps and Esc restores. On leaving, \"Save Config ? [Y/N]\".\n"
    "\n"
#ifdef _WIN32
    "Paths are real DOS paths with drive letters; \\ and / both separate.\n"
    "\n"
    "Exit status: 0 after every ordinary end and every error screen; the error\n"
    "number of a failing file operation (Windows' own, which are DOS's: 2 file\n"
    "not found, 5 access denied, 32 sharing violation ...; 100 short record\n"
    "read, 101 short record write, 203 out of memory); 2 for a bad argument or\n"
    "no console; 129 when the console is closed or the user logs off;\n"
#else
    "Paths are DOS paths on one drive C:, whose root is /; \\ and / both separate,\n"
    "and names are found without regard to case.\n"
    "\n"
    "Environment: NO_COLOR, when set and not empty, gives the monochrome look\n"
    "(reverse video and bold) on any terminal; TERM names the terminal.\n"
    "\n"
    "Exit status: 0 after every ordinary end and every error screen; the error\n"
    "number of a failing file operation (errno, 100 short record read, 101 short\n"
    "record write, 203 out of memory); 2 for a bad argument or no usable terminal;\n"
#endif
    "70 for an internal error; 75 when another dvcfg is editing the same DV.CFG\n"
    "(nothing is touched);\n"
#ifdef _WIN32
    "--print: 0 when printed\n"
#else
    "128 + the signal's number when ended by a signal. --print: 0 when printed\n"
#endif
    "(also when FILES.RA cannot be read: the areas are numbers only and a warning\n"
    "goes to standard error), 3 when there is no DV.CFG, 4 when DV.CFG is not one\n"
    "whole record.\n";

}  // namespace

namespace {

#ifdef _WIN32
// Windows has real drive letters: a drive table would have nothing to map,
// and one given is refused rather than silently ignored.
bool RefuseDriveTable(int argc, char** argv, bool editorOrPrint) {
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--drive", 7) == 0 && (argv[i][7] == '\0' || argv[i][7] == '=')) {
      platform::WriteStandardError(
          "dvcfg: --drive has no use on Windows: DOS paths are Windows paths, with its own drive letters\n");
      return true;
    }
  }
  const char* drives = std::getenv("DVCFG_DRIVES");
  if (editorOrPrint && drives != nullptr && *drives != '\0') {
    platform::WriteStandardError(
        "dvcfg: DVCFG_DRIVES has no use on Windows: DOS paths are Windows paths, with its own drive letters; "
        "unset it\n");
    return true;
  }
  return false;
}
#else
bool RefuseDriveTable(int, char**, bool) { return false; }
#endif

}  // namespace

int main(int argc, char** argv) {
  const bool help = argc == 2 && std::strcmp(argv[1], "--help") == 0;
  const bool version = argc == 2 && std::strcmp(argv[1], "--version") == 0;
  if (RefuseDriveTable(argc, argv, !help && !version)) return 2;
  if (argc > 1) {
    if (help) {
      platform::WriteStandardOutput(kHelp);
      return 0;
    }
    if (version) {
      platform::WriteStandardOutput("dvcfg 1.30\n");
      return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--print") == 0) return app::PrintConfig();
    platform::WriteStandardError(kUsage);
    return 2;
  }
  return app::RunEditorOnScreen();
}
