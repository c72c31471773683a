#include "ui/main_menu.h"

namespace ui {

std::uint8_t MenuChoice = 0;

void MainMenu() {}

}  // namespace ui
