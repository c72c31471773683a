#pragma once
// The editor's run on the screen of the system: the terminal on Linux, the
// console on Windows. Each system's file takes the screen over, runs the
// editor, gives the screen back and leaves the final text in the shell.
namespace app {

// The exit status of the run.
int RunEditorOnScreen();

// Whether a drive table is given where the system has no use for one
// (Windows, whose drive letters are real): --drive, or DVCFG_DRIVES set for
// a run that opens files; said on standard error.
bool RefusesDriveTable(int argc, const char* const* argv);

}  // namespace app
