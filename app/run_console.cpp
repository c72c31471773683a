#include <windows.h>

#include <exception>
#include <string>

#include "app/run_editor.h"
#include "platform/page/text_page.h"
#include "platform/program_end.h"
#include "platform/standard_streams.h"
#include "platform/windows/console_backend.h"
#include "ui/lifecycle.h"

namespace app {

int RunEditorOnScreen() {
  DWORD mode;
  if (!GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) || !GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode)) {
    platform::WriteStandardError("dvcfg: standard input and output must be a console\n");
    return 2;
  }

  // Refused before the console is taken over: another editor on DV.CFG, or
  // a start-up directory that cannot be held.
  try {
    ui::ClaimStart();
  } catch (const platform::ProgramEnd& e) {
    platform::WriteStandardError(e.report + "\n");
    return e.exitCode;
  }

  platform::ConsoleBackend console;
  std::string why;
  if (!console.Start(&why)) {
    platform::WriteStandardError("dvcfg: " + why + "\n");
    return 2;
  }
  platform::InstallBackend(&console);

  platform::ProgramEnd end{70, "dvcfg: internal error", false};
  try {
    ui::RunEditor();
  } catch (const platform::ProgramEnd& e) {
    end = e;
  } catch (const std::exception& e) {
    end.report = std::string("dvcfg: internal error: ") + e.what();
  }
  console.Present();
  console.Stop();
  platform::InstallBackend(nullptr);

  // The console shows Unicode whatever its code page: the glyphs as such.
  if (end.leaveScreen) platform::WriteStandardOutput(platform::FinalScreenText(true));
  if (!end.report.empty()) platform::WriteStandardError(end.report + "\n");
  return end.exitCode;
}

}  // namespace app
