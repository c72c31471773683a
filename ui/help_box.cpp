#include "ui/help_box.h"

namespace ui {

HelpLinesState HelpLines{};

void OpenHelpBox() {}
void ShowHelpLines() {}

}  // namespace ui
