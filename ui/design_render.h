#pragma once
// The design templates AREA.CFG and STAT.CFG: reading one into DesignLines
// and printing it through the console with its codes filled in with fixed
// sample values.
#include <cstdint>
#include <string_view>

#include "base/counted_string.h"

namespace ui {

inline constexpr int kDesignLineRoom = 30;
inline constexpr std::size_t kDesignLineWidth = 80;

// The stored lines of the last design read, entries 1 to DesignLineCount.
struct DesignLinesState {
  base::CountedString<kDesignLineWidth> lines[kDesignLineRoom];
  base::CountedString<kDesignLineWidth>& operator[](int n) { return lines[n - 1]; }
};

extern DesignLinesState DesignLines;
extern std::uint8_t DesignLineCount;

// Which codes a design knows: AREA.CFG only %N and %#, STAT.CFG all six.
enum class DesignKind { kArea, kStat };

// Reads the named design from the current directory: comment lines (";"
// first) are dropped, every other line is stored cut to 80 characters, and
// lines beyond the 30th to store are ignored. A file that cannot be opened
// ends the program through error screen 9.
void LoadDesign(std::string_view fileName);
// One stored line with the codes of the kind filled in with the sample
// values, as it is printed: as long as the line, values cut at its end.
base::Text255 FilledLine(std::string_view stored, DesignKind kind);
// Pads the stored lines to 79 characters, then writes each to the console
// with its codes filled in, followed by a line end.
void RenderDesign(DesignKind kind);

}  // namespace ui
