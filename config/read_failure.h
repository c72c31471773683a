#pragma once
// What the readers of DV.CFG and FILES.RA found wrong. They only report it:
// the screens above them choose what the user is shown (the error screen of
// the same number), so that nothing here reaches up into the screens.
#include <cstdint>

namespace config {

enum class ReadFailure : std::uint8_t {
  kNone = 0,
  kConfigUnreadable = 1,  // DV.CFG cannot be opened, or holds no whole record
  kRaDirectory = 2,       // RaPath cannot be made the current directory
  kAreaFile = 3,          // FILES.RA cannot be opened there
  kAreaRecord = 8,        // a record of FILES.RA cannot be read whole
};

}  // namespace config
