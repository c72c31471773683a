#pragma once
namespace ui {
// The preview of the design templates AREA.CFG and STAT.CFG.
void ViewDesigns();
}  // namespace ui
