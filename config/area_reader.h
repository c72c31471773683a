#pragma once
// The reader of Remote-Access's FILES.RA.
#include <cstdint>

#include "config/area_record.h"
#include "config/read_failure.h"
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
// cannot be reached, a file that cannot be opened (also one that is no
// regular file) and a record that cannot be read whole are reported at once,
// where they happen; the caller ends the program on them.
[[nodiscard]] ReadFailure ReadAreas(RaLayout layout);

}  // namespace config
