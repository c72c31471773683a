/*
 * Defines the one in-memory configuration record that its includers share.
 */
#include "config/config_record.h"

namespace config {

// The braces zero every tag; a zeroed RaVersion shows as 2.xx.
ConfigRecordLayout ConfigRecord{};

}  // namespace config
