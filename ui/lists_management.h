#pragma once
namespace ui {
// The Lists Management screen: which file areas each list includes.
void ManageLists();
}  // namespace ui
