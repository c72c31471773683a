#pragma once
// The program's life from start to end: the title screen, the load, the main
// menu, the save prompt, the farewell, and the error screen.
#include <cstdint>
#include <string>

#include "config/area_reader.h"
#include "config/read_failure.h"
#include "platform/program_end.h"

namespace ui {

// The exit status of an editor refused because another one is editing the
// same DV.CFG (EX_TEMPFAIL: try again once the other has ended).
inline constexpr int kEditorBusy = 75;

// The start before anything is shown: takes the start-up directory and
// claims DV.CFG for this editor; another editor on it ends the program
// (kEditorBusy), a start-up directory that cannot be opened through the I/O
// check.
void ClaimStart();
// The whole run (claiming the start first unless that is done); ends only
// by throwing platform::ProgramEnd (through Farewell or the I/O check).
[[noreturn]] void RunEditor();
// RunEditor to its end, as that end: an ordinary one, an I/O failure's, or
// an internal error (exit status 70, its words in the report) for anything
// else thrown, so that the screen is always given back.
platform::ProgramEnd RunEditorToEnd();

void ShowTitleScreen();
// Asks "Save Config ? [Y/N]" over the menu and ends through the farewell.
[[noreturn]] void SavePromptAndEnd();
// The end after the save prompt's answer: saved on Y, the newest saved
// screen taken off (at the prompt, the start screen), then the cleared
// screen and the farewell. Also the way out of the notice of a terminal too
// small for the page, once a configuration is loaded.
[[noreturn]] void EndAnswering(bool save);
// Shows the error screen of code 1, 2, 3, 8 or 9 and ends the program; for
// every code but 1 the settings are saved first.
[[noreturn]] void ShowErrorScreen(std::uint8_t code);
// A reader's failure as its error screen; no failure returns.
void EndOnReadFailure(config::ReadFailure failure);
// A reading of FILES.RA that failed ends the program: a step under the
// automatic I/O check with its report, anything else on its error screen.
void EndOnReadFailure(const config::AreaReading& reading);
// A note, when there is one, goes to standard error after the screen.
[[noreturn]] void Farewell(const std::string& note = {});

}  // namespace ui
