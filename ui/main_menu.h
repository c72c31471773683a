#pragma once
#include <cstdint>

namespace ui {

// The menu's remembered entry: 1 to 5, 0 after ESC.
extern std::uint8_t MenuChoice;

// Runs the main menu until "Back to DOS" or ESC.
void MainMenu();

}  // namespace ui
