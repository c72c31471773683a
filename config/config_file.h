#pragma once
// DV.CFG: the defaults, the load at start-up (creating a missing file) and
// the write-back.
namespace config {

inline constexpr const char* kConfigFileName = "DV.CFG";

void SetDefaultConfig();
// Returns only with ConfigRecord filled from the file; a file that cannot be
// opened or read whole ends the program through error screen 1.
void LoadConfig();
// Writes ConfigRecord over the first record of DV.CFG; any failure ends the
// program through the I/O check.
void SaveConfig();

}  // namespace config
