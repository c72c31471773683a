#include "ui/misc_settings.h"
namespace ui {
void EditMiscSettings() {}
}  // namespace ui
