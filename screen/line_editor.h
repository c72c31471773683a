#pragma once
// The one-line field editor: insert and overwrite, ENTER keeps, ESC restores.
#include "base/counted_string.h"

namespace screen {

void EditLine(int column, int row, int foreground, int background, int width, base::Text255& text);

}  // namespace screen
