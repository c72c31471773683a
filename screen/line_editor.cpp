#include "screen/line_editor.h"

namespace screen {

void EditLine(int, int, int, int, int, Text255&) {}

}  // namespace screen
