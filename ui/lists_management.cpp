#include "ui/lists_management.h"
namespace ui {
void ManageLists() {}
}  // namespace ui
