#pragma once
// The reader of Remote-Access's FILES.RA.
#include <cstdint>
#include <string>
#include <string_view>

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

// What a reading of FILES.RA found wrong, for the caller to act on: the
// screens end the program on any of it, dvcfg --print only warns.
struct AreaReading {
  // A directory that cannot be reached, a file that cannot be opened (also
  // one that is no regular file), a record that cannot be read whole.
  ReadFailure failure = ReadFailure::kNone;
  // The error number behind the failure, or of the failed step.
  int error = 0;
  // A step that the screens leave to the automatic I/O check failed (the
  // way to the root or back, the end test, the close); operation and file
  // name it in the words of the I/O report.
  bool ioStep = false;
  std::string_view operation;
  std::string file;

  bool Failed() const { return failure != ReadFailure::kNone || ioStep; }
};

// Reads FILES.RA from the directory RaPath into AreaTable (at most 200
// areas) and sets AreaCount; returns in StartupDirectory when it succeeds.
// Whatever fails ends the reading at once and is reported, never acted on.
[[nodiscard]] AreaReading ReadAreas(RaLayout layout);

}  // namespace config
