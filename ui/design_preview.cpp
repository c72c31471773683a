#include "ui/design_preview.h"
namespace ui {
void ViewDesigns() {}
}  // namespace ui
