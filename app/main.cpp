// dvcfg: the configuration editor of Dorvandine 1.30.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "app/apply_config.h"
#include "app/print_config.h"
#include "platform/program_end.h"
#include "platform/terminal/terminal_backend.h"
#include "platform/page/text_page.h"
#include "ui/lifecycle.h"

namespace {

constexpr const char* kUsage = "usage: dvcfg [--help | --version | --print | --apply FILE]\n";

constexpr const char* kHelp =
    "dvcfg - configuration editor of Dorvandine 1.30\n"
    "\n"
    "Run it in the BBS directory: it reads and writes DV.CFG there (creating it\n"
    "with the defaults when it is missing), reads FILES.RA from the Remote-Access\n"
    "directory set under Miscellaneous, and previews AREA.CFG and STAT.CFG.\n"
    "\n"
    "  --print    print the configuration of DV.CFG as text and exit; writes\n"
    "             nothing and needs no terminal (see dvcfg(1) for the format)\n"
    "  --apply FILE\n"
    "             read that text back from FILE (- for standard input) into\n"
    "             DV.CFG, creating it when missing; needs no terminal. The text:\n"
    "             [Section] lines, \"Key = value\" lines (the value is everything\n"
    "             after \"= \", blanks kept), # comments and blank lines. Keys it\n"
    "             leaves out keep their values, so one line changes one setting.\n"
    "             A mistake is named by its line; nothing is written (status 65).\n"
    "               dvcfg --print > dv.txt && dvcfg --apply dv.txt   (no change)\n"
    "               printf '[Miscellaneous]\\nDays Back = 14\\n' | dvcfg --apply -\n"
    "  --help     print this help and exit\n"
    "  --version  print the version and exit\n"
    "\n"
    "Keys: Up, Down, PgUp, PgDn, Home, End move; Enter chooses; Esc goes back;\n"
    "Space tags an area; in a field Left, Right, Home, End, Ins, Del, Backspace\n"
    "edit, Enter keeps and Esc restores. On leaving, \"Save Config ? [Y/N]\".\n"
    "\n"
    "Paths are DOS paths on one drive C:, whose root is /; \\ and / both separate,\n"
    "and names are found without regard to case.\n"
    "\n"
    "Environment: NO_COLOR, when set and not empty, gives the monochrome look\n"
    "(reverse video and bold) on any terminal; TERM names the terminal.\n"
    "\n"
    "Exit status: 0 after every ordinary end and every error screen; the error\n"
    "number of a failing file operation (errno, 100 short record read, 101 short\n"
    "record write, 203 out of memory); 2 for a bad argument or no usable terminal;\n"
    "70 for an internal error; 75 when another dvcfg is editing the same DV.CFG\n"
    "(nothing is touched);\n"
    "128 + the signal's number when ended by a signal. --print: 0 when printed\n"
    "(also when FILES.RA cannot be read: the areas are numbers only and a warning\n"
    "goes to standard error), 3 when there is no DV.CFG, 4 when DV.CFG is not one\n"
    "whole record. --apply: 0 when applied, 65 when the text has a mistake, 4 when\n"
    "DV.CFG is not one whole record, 75 while an editor has it open.\n";

}  // namespace

// Chooses between an answer or task, a usage error and the editor. Options match by argument count
// and exact spelling, so "--print x" falls through to the usage line with status 2.
int main(int argc, char** argv) {
  // A file size limit makes a write fail with EFBIG, which the I/O check
  // reports like any other failure, the old DV.CFG whole, instead of a death
  // by SIGXFSZ that would leave the terminal raw.
  std::signal(SIGXFSZ, SIG_IGN);
  if (argc > 1) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
      std::fputs("dvcfg 1.30\n", stdout);
      return 0;
    }
    // Both tasks return before the terminal check below, which is what lets them run in a pipe or
    // with redirected output.
    if (argc == 2 && std::strcmp(argv[1], "--print") == 0) return app::PrintConfig();
    if (argc == 3 && std::strcmp(argv[1], "--apply") == 0) return app::ApplyConfig(argv[2]);
    std::fputs(kUsage, stderr);
    return 2;
  }
  // Either stream redirected is enough to refuse, and this happens before DV.CFG is claimed.
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::fputs("dvcfg: standard input and output must be a terminal\n", stderr);
    return 2;
  }

  // Refused before the terminal is taken over: another editor on DV.CFG, or
  // a start-up directory that cannot be held.
  try {
    // ClaimStart has a try of its own because no terminal is started yet: the report can go
    // straight to standard error, with nothing to restore first.
    ui::ClaimStart();
  } catch (const platform::ProgramEnd& e) {
    std::fprintf(stderr, "%s\n", e.report.c_str());
    return e.exitCode;
  }

  // Declared outside the try below, so that it outlives an exception from the editor and can still
  // be presented, stopped and asked for Utf8().
  platform::TerminalBackend terminal;
  std::string why;
  if (!terminal.Start(&why)) {
    std::fprintf(stderr, "dvcfg: %s\n", why.c_str());
    return 2;
  }
  // The backend is handed over as a pointer to a local of main, so it is taken out again with
  // nullptr before main returns.
  platform::InstallBackend(&terminal);

  // Assumes the worst until the editor says otherwise. Its ordinary end arrives as a ProgramEnd
  // too, which replaces all of this; a plain return from RunEditor therefore counts as an internal
  // error with status 70.
  platform::ProgramEnd end{70, "dvcfg: internal error", false};
  try {
    ui::RunEditor();
  } catch (const platform::ProgramEnd& e) {
    end = e;
  } catch (const std::exception& e) {
    // Only the report changes here: the status stays 70 and no final screen is left behind.
    end.report = std::string("dvcfg: internal error: ") + e.what();
  }
  // A ProgramEnd, a std::exception and a plain return all come through here. The order matters:
  // the last page is presented while the terminal is still started, and the backend is uninstalled
  // only after the stop.
  terminal.Present();
  terminal.Stop();
  platform::InstallBackend(nullptr);

  if (end.leaveScreen) {
    // Printed after Stop, so the text goes to the terminal as the shell uses it. The flush puts it
    // out ahead of the report, which goes through the separate stream stderr.
    std::fputs(platform::FinalScreenText(terminal.Utf8()).c_str(), stdout);
    std::fflush(stdout);
  }
  if (!end.report.empty()) std::fprintf(stderr, "%s\n", end.report.c_str());
  return end.exitCode;
}
