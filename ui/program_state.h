#pragma once
namespace ui {
// Every global of the program back to its state at start-up (all zero, the
// console window the whole screen), so that a test can run the program again
// in the same process.
void ResetProgramState();
}  // namespace ui
