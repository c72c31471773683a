#pragma once
namespace ui {
// The Lists Filenames screen: the file names of the ten lists.
void EditListsFilenames();
}  // namespace ui
