#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "app/options.h"
#include "app/run_editor.h"
#include "platform/page/text_page.h"
#include "platform/program_end.h"
#include "platform/terminal/terminal_backend.h"
#include "ui/lifecycle.h"

namespace app {

// Linux has its drive table, or none at all: nothing is refused here.
bool RefusesDriveTable(int, const char* const*) { return false; }

int RunEditorOnScreen() {
  // A file size limit makes a write fail with EFBIG, which the I/O check
  // reports like any other failure, the old DV.CFG whole, instead of a death
  // by SIGXFSZ that would leave the terminal raw.
  std::signal(SIGXFSZ, SIG_IGN);
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::fputs("dvcfg: standard input and output must be a terminal (dvcfg --print and dvcfg --apply need none)\n", stderr);
    return kUsageError;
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
    return kUsageError;
  }
  platform::InstallBackend(&terminal);

  const platform::ProgramEnd end = ui::RunEditorToEnd();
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

}  // namespace app
