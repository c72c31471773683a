#include <windows.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "app/options.h"
#include "app/run_editor.h"
#include "platform/page/text_page.h"
#include "platform/program_end.h"
#include "platform/standard_streams.h"
#include "platform/windows/console_backend.h"
#include "ui/lifecycle.h"

namespace app {

// Windows has real drive letters: a drive table would have nothing to map,
// and one given is refused rather than silently ignored. The answers
// (--help, --version) touch no file and are let through.
bool RefusesDriveTable(int argc, const char* const* argv) {
  constexpr const char* kWhy = "has no use on Windows: DOS paths are Windows paths, with its own drive letters";
  bool answer = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view word = argv[i];
    if (word == "--drive" || word.rfind("--drive=", 0) == 0) {
      platform::WriteStandardError(std::string("dvcfg: --drive ") + kWhy + "\n");
      return true;
    }
    answer = answer || word == "--help" || word == "-h" || word == "--version" || word == "-V";
  }
  const char* drives = std::getenv("DVCFG_DRIVES");
  if (!answer && drives != nullptr && *drives != '\0') {
    platform::WriteStandardError(std::string("dvcfg: DVCFG_DRIVES ") + kWhy + "; unset it\n");
    return true;
  }
  return false;
}

int RunEditorOnScreen() {
  DWORD mode;
  if (!GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) || !GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode)) {
    platform::WriteStandardError(
        "dvcfg: standard input and output must be a console (dvcfg --print and dvcfg --apply need none)\n");
    return kUsageError;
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
    return kUsageError;
  }
  platform::InstallBackend(&console);

  const platform::ProgramEnd end = ui::RunEditorToEnd();
  console.Present();
  console.Stop();
  platform::InstallBackend(nullptr);

  // The console shows Unicode whatever its code page: the glyphs as such.
  if (end.leaveScreen) platform::WriteStandardOutput(platform::FinalScreenText(true));
  if (!end.report.empty()) platform::WriteStandardError(end.report + "\n");
  return end.exitCode;
}

}  // namespace app
