#include "ui/lifecycle.h"

#include <exception>
#include <string>
#include <string_view>

#include "config/config_file.h"
#include "config/config_record.h"
#include "platform/backend.h"
#include "platform/page/console.h"
#include "platform/page/cp437.h"
#include "platform/files/dos_path.h"
#include "platform/files/startup_directory.h"
#include "platform/keys/keyboard.h"
#include "platform/program_end.h"
#include "screen/draw.h"
#include "screen/screen_stack.h"
#include "ui/main_menu.h"

namespace ui {

using namespace screen;
using namespace screen::colour;

void ShowTitleScreen() {
  platform::ClearConsoleWindow();
  HideCursor();
  PushScreen(1, 1, 80, 25);  // the start screen
  DrawBox(1, 1, 80, 25, kLightGrey, kBlack, kSingle);
  FillBox(2, 2, 79, 24, kLightGrey, kBlack, 0, 176);
  WriteAt(30, 1, kLightGrey, kBlack, " Dorvandine 1.30 ");
  PushScreen(1, 1, 80, 25);  // the desktop
  DrawBox(30, 8, 50, 15, kBlue, kLightBlue, kSingleShadow);
  FillBox(31, 9, 49, 14, kBlue, kLightBlue, 0, ' ');
  WriteAt(31, 10, kBlue, kLightGrey, "    Dorvandine    ");
  WriteAt(31, 11, kBlue, kYellow, "   Version 1.30   ");
  WriteAt(31, 13, kBlue, kWhite, "  [Configuration] ");
  platform::FlushKeyboard();
  platform::ReadKey();
  PopScreen();
}

void SavePromptAndEnd() {
  DrawBox(30, 8, 50, 10, kBlue, kLightBlue, kSingleShadow);
  FillBox(31, 9, 49, 9, kBlue, kLightBlue, 0, ' ');
  WriteAt(31, 9, kBlue, kLightGrey, "Save Config ? [Y/N]");
  std::uint8_t answer;
  do {
    answer = platform::UpCase(platform::ReadKey());
  } while (answer != platform::code::kEsc && answer != 'N' && answer != 'Y');
  EndAnswering(answer == 'Y');
}

void EndAnswering(bool save) {
  if (save) config::SaveConfig();
  PopScreen();
  SetColors(kLightGrey, kBlack);
  platform::ClearConsoleWindow();
  Farewell();
}

namespace {

// Esc on the notice of a terminal too small for the page, before there is
// a configuration to save: the end, at once.
[[noreturn]] void LeaveUnloaded(bool) {
  SetColors(7, 0);
  platform::ClearConsoleWindow();
  Farewell();
}

}  // namespace

void ClaimStart() {
  // The way back is a handle, whatever the length of the path; a directory
  // that cannot be held is refused before anything is shown.
  platform::IoCheck(platform::StartupDirectory.TakeCurrent(), "opening", "the current directory");
  // One editor at a time per DV.CFG: a second one leaves at once, before
  // the title screen and before any file is touched.
  std::string busyDirectory;
  if (!config::ClaimConfigFile(busyDirectory))
    throw platform::ProgramEnd{kEditorBusy,
                               "dvcfg: DV.CFG in " + platform::PrintableName(busyDirectory) +
                                   " is being edited by another dvcfg",
                               false};
}

platform::ProgramEnd RunEditorToEnd() {
  try {
    RunEditor();
  } catch (const platform::ProgramEnd& e) {
    return e;
  } catch (const std::exception& e) {
    return {70, std::string("dvcfg: internal error: ") + e.what(), false};
  }
}

void RunEditor() {
  InitScreen();
  // Ctrl-Break needs no switching off: the terminal runs raw, so Ctrl-C and
  // its kin arrive as key codes and never as signals.
  // main() claims the start before it takes the terminal over, so that a
  // refused editor never flashes it; a run without main() claims it here.
  if (!platform::StartupDirectory.IsTaken()) ClaimStart();
  platform::SetNoticeExit({false, LeaveUnloaded});
  ShowTitleScreen();
  config::SetDefaultConfig();
  EndOnReadFailure(config::LoadConfig());
  platform::SetNoticeExit({true, EndAnswering});
  MainMenu();
  SavePromptAndEnd();
}

namespace {

struct ErrorLines {
  std::string_view row7;
  std::string_view row8;
};

ErrorLines LinesOf(std::uint8_t code) {
  switch (code) {
    case 1:
      return {" CONFIG file is Defected or not Current version -                ",
              " Try Running CFGUPGRD.EXE otherwise Delete DV.CFG ."};
    case 2: return {" Unable to access directory : ", std::string_view("                                                     ", 53)};
    case 3:
      return {" Unable to read FILES.RA from directory : ",
              " you MUST setup the Directories before trying to access areas."};
    case 8: return {" Error in reading FILES.RA ! ", {}};
    case 9: return {" Unable to read Design file (AREA.CFG/STAT.CFG) ", {}};
    default: return {{}, {}};
  }
}

}  // namespace

void ShowErrorScreen(std::uint8_t code) {
  // Where RaPath led on this system, said once the screen is given back:
  // the drive's root is the first thing to check under DOSBox or dosemu.
  std::string where;
  if (code == 2 || code == 3) where = platform::LastDosPathReport();
  if (!where.empty()) where = "dvcfg: " + where;
  SetColors(kLightGrey, kBlack);
  platform::ClearConsoleWindow();
  // Each drive keeps a current directory of its own, as on the PC: the root
  // of the current drive first, so that a drive the area reader made current
  // is left at its root and not in RaPath, then the start-up directory with
  // its drive. A root that cannot be entered ends the run through the I/O
  // check before anything is saved, as on the PC.
  platform::IoCheck(platform::ChangeDosDirectory("\\"), "changing to", "\\");
  platform::IoCheck(platform::StartupDirectory.Return(), "changing to", platform::StartupDirectory.Name());
  if (code != 1) config::SaveConfig();
  DrawBox(2, 2, 78, 9, kBlack, kLightGrey, kSingle);
  WriteAt(20, 4, kBlack, kLightGrey, " Dorvandine 1.30 Error-handler ");
  platform::ConsoleGotoXY(1, 10);
  const ErrorLines lines = LinesOf(code);
  std::string row7(lines.row7);
  // The message and the path are one text of at most 255 characters.
  if (code == 2 || code == 3) row7 = (row7 + std::string(config::ConfigRecord.RaPath.View())).substr(0, 255);
  WriteAt(10, 7, kBlack, kLightGrey, row7);
  if (!lines.row8.empty()) WriteAt(10, 8, kBlack, kLightGrey, lines.row8);
  Farewell(where);
}

void EndOnReadFailure(config::ReadFailure failure) {
  if (failure != config::ReadFailure::kNone) ShowErrorScreen(static_cast<std::uint8_t>(failure));
}

void EndOnReadFailure(const config::AreaReading& reading) {
  if (reading.ioStep) platform::IoFailure(reading.error, reading.operation, reading.file);
  EndOnReadFailure(reading.failure);
}

void Farewell(const std::string& note) {
  platform::ConsoleWrite("Thank you for using Dorvandine 1.30 !");
  platform::ConsoleLineEnd();
  ShowCursor();
  platform::EndProgram(note);
}

}  // namespace ui
