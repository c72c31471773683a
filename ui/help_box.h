#pragma once
// The help box along the bottom of the screen, shared by the menu and every
// screen: OpenHelpBox, fill HelpLines from line 1 on, ShowHelpLines.
#include "base/counted_string.h"

namespace ui {

struct HelpLinesState {
  base::CountedString<80> lines[5];
  base::CountedString<80>& operator[](int k) { return lines[k - 1]; }
};

extern HelpLinesState HelpLines;

void OpenHelpBox();
void ShowHelpLines();

}  // namespace ui
