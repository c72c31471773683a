#include "ui/lists_filenames.h"
namespace ui {
void EditListsFilenames() {}
}  // namespace ui
