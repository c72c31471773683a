#pragma once
// DV.CFG: the defaults, the load at start-up (creating a missing file), the
// write-back, and the claim that keeps a second editor off it.
#include <string>

#include "config/read_failure.h"

namespace config {

inline constexpr const char* kConfigFileName = "DV.CFG";

void SetDefaultConfig();
// Fills ConfigRecord from the file, first creating it with the record in
// memory (the defaults) when it is missing. A file that cannot be opened
// (also one that is no regular file) or read whole is reported as
// kConfigUnreadable, for the caller to end the program on. A file that can
// be read but not written, and a failing creation, end the program through
// the I/O check: the SysOp must not be told to delete a sound file.
[[nodiscard]] ReadFailure LoadConfig();
// Writes ConfigRecord over the first record of DV.CFG, never leaving it torn;
// any failure ends the program through the I/O check, the old file whole.
void SaveConfig();
// Holds DV.CFG for this editor for the whole run. False when another editor
// holds it already; busyDirectory then names where.
bool ClaimConfigFile(std::string& busyDirectory);

}  // namespace config
