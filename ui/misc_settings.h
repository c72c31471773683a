#pragma once
namespace ui {
// The Miscellaneous settings screen.
void EditMiscSettings();
}  // namespace ui
