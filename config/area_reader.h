#pragma once
// The reader of Remote-Access's FILES.RA.
#include <cstdint>

#include "config/area_record.h"
#include "base/counted_string.h"

namespace config {

inline constexpr int kAreaTableSize = 255;
inline constexpr int kMaxAreas = 200;

struct AreaTableState {
  base::CountedString<40> entries[kAreaTableSize];
  base::CountedString<40>& operator[](int i) { return entries[i - 1]; }
};

extern AreaTableState AreaTable;
extern std::int16_t AreaCount;

// Reads FILES.RA from the directory RaPath into AreaTable (at most 200
// areas) and sets AreaCount; returns in StartupDirectory. A directory that
// cannot be reached, a file that cannot be opened and a record that cannot be
// read whole end the program through error screens 2, 3 and 8.
void ReadAreas(RaLayout layout);

}  // namespace config
