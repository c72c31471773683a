// dvcfg: the configuration editor of Dorvandine 1.30.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "app/drive_options.h"
#include "app/print_config.h"
#include "platform/program_end.h"
#include "platform/terminal/terminal_backend.h"
#include "platform/page/text_page.h"
#include "ui/lifecycle.h"

namespace {

constexpr const char* kUsage = "usage: dvcfg [--drive X=DIR]... [--print] | --help | --version\n";

constexpr const char* kHelp =
    "dvcfg - configuration editor of Dorvandine 1.30\n"
    "\n"
    "Run it in the BBS directory: it reads and writes DV.CFG there (creating it\n"
    "with the defaults when it is missing), reads FILES.RA from the Remote-Access\n"
    "directory set under Miscellaneous, and previews AREA.CFG and STAT.CFG.\n"
    "\n"
    "  --drive X=DIR  make the directory DIR the root of drive X: (a letter A to\n"
    "                 Z; repeatable); DVCFG_DRIVES=\"C=DIR;D=DIR\" does the same,\n"
    "                 and --drive wins for the same letter\n"
    "  --print        print the configuration of DV.CFG as text and exit; writes\n"
    "                 nothing and needs no terminal (see dvcfg(1) for the format)\n"
    "  --help         print this help and exit\n"
    "  --version      print the version and exit\n"
    "\n"
    "Keys: Up, Down, PgUp, PgDn, Home, End move; Enter chooses; Esc goes back;\n"
    "Space tags an area; in a field Left, Right, Home, End, Ins, Del, Backspace\n"
    "edit, Enter keeps and Esc restores. On leaving, \"Save Config ? [Y/N]\".\n"
    "\n"
    "Paths are DOS paths, as the generator reads them; \\ and / both separate, and\n"
    "names are found without regard to case. The drive current at start is the\n"
    "one whose root holds the start directory; an unmapped C: has as its root\n"
    "the nearest directory, from the start directory up, in which RA Path leads\n"
    "to FILES.RA (else /), so a BBS under DOSBox or dosemu works as it is.\n"
    "\n"
    "Environment: NO_COLOR, when set and not empty, gives the monochrome look\n"
    "(reverse video and bold) on any terminal; TERM names the terminal.\n"
    "\n"
    "Exit status: 0 after every ordinary end and every error screen; the error\n"
    "number of a failing file operation (errno, 100 short record read, 101 short\n"
    "record write, 203 out of memory); 2 for a bad argument, a bad drive entry or\n"
    "no usable terminal; 70 for an internal error; 75 when another dvcfg is\n"
    "editing the same DV.CFG (nothing is touched);\n"
    "128 + the signal's number when ended by a signal. --print: 0 when printed\n"
    "(also when FILES.RA cannot be read: the areas are numbers only and a warning\n"
    "goes to standard error), 3 when there is no DV.CFG, 4 when DV.CFG is not one\n"
    "whole record.\n";

struct Options {
  bool print = false;
  std::vector<std::string> drives;  // the X=DIR of each --drive
};

// --print and any number of --drive X=DIR (also --drive=X=DIR), in any
// order. False for anything else.
bool ParseOptions(int argc, char** argv, Options& options) {
  constexpr std::string_view kDrive = "--drive";
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--print" && !options.print) {
      options.print = true;
    } else if (arg == kDrive) {
      if (++i == argc) return false;
      options.drives.emplace_back(argv[i]);
    } else if (arg.starts_with(kDrive) && arg.size() > kDrive.size() && arg[kDrive.size()] == '=') {
      options.drives.emplace_back(arg.substr(kDrive.size() + 1));
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // A file size limit makes a write fail with EFBIG, which the I/O check
  // reports like any other failure, the old DV.CFG whole, instead of a death
  // by SIGXFSZ that would leave the terminal raw.
  std::signal(SIGXFSZ, SIG_IGN);
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::fputs("dvcfg 1.30\n", stdout);
    return 0;
  }
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  // The drives before anything else is touched: a bad entry is a usage
  // error, named in one line.
  std::string message;
  if (!app::SetUpDrives(std::getenv("DVCFG_DRIVES"), options.drives, message)) {
    std::fprintf(stderr, "%s\n", message.c_str());
    return 2;
  }
  if (options.print) return app::PrintConfig();
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::fputs("dvcfg: standard input and output must be a terminal\n", stderr);
    return 2;
  }

  // Refused before the terminal is taken over: another editor on DV.CFG, or
  // a start-up directory that cannot be held.
  try {
    ui::ClaimStart();
  } catch (const platform::ProgramEnd& e) {
    std::fprintf(stderr, "%s\n", e.report.c_str());
    return e.exitCode;
  }

  platform::TerminalBackend terminal;
  std::string why;
  if (!terminal.Start(&why)) {
    std::fprintf(stderr, "dvcfg: %s\n", why.c_str());
    return 2;
  }
  platform::InstallBackend(&terminal);

  platform::ProgramEnd end{70, "dvcfg: internal error", false};
  try {
    ui::RunEditor();
  } catch (const platform::ProgramEnd& e) {
    end = e;
  } catch (const std::exception& e) {
    end.report = std::string("dvcfg: internal error: ") + e.what();
  }
  terminal.Present();
  terminal.Stop();
  platform::InstallBackend(nullptr);

  if (end.leaveScreen) {
    std::fputs(platform::FinalScreenText(terminal.Utf8()).c_str(), stdout);
    std::fflush(stdout);
  }
  if (!end.report.empty()) std::fprintf(stderr, "%s\n", end.report.c_str());
  return end.exitCode;
}
