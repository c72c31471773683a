/*
 * Fills the platform's drive table from two sources through one check. An entry goes through
 * Parse, which reports a refused one, and reaches platform::MapDrive only when it passed.
 */
#include "app/drive_options.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/options.h"
#include "platform/files/drive_table.h"
#include "platform/program_end.h"

namespace app {
namespace {

bool Parse(std::string_view entry, const char* source, platform::DriveEntry& drive) {
  std::string why;
  if (platform::ParseDriveEntry(entry, drive, why)) return true;
  std::fprintf(stderr, "dvcfg: %s '%s': %s\n", source, platform::PrintableName(entry).c_str(),
               platform::PrintableName(why).c_str());
  return false;
}

}  // namespace

int MapDriveOption(std::string_view entry) {
  platform::DriveEntry drive;
  if (!Parse(entry, "--drive", drive)) return kUsageError;
  platform::MapDrive(drive);
  return 0;
}

int MapEnvironmentDrives() {
  std::vector<platform::DriveEntry> drives;
  const char* variable = std::getenv("DVCFG_DRIVES");
  // Empty entries (";;", a ';' at the end) are no entries, as in PATH lists.
  std::string_view rest = variable != nullptr ? variable : "";
  while (!rest.empty()) {
    const std::size_t semicolon = rest.find(';');
    const std::string_view entry = rest.substr(0, semicolon);
    if (!entry.empty()) {
      platform::DriveEntry drive;
      if (!Parse(entry, "DVCFG_DRIVES entry", drive)) return kUsageError;
      // Held back until the last entry has passed: in a list of two where the second is refused,
      // the first is not mapped either.
      drives.push_back(drive);
    }
    // Without a ';' left, npos + 1 would wrap to 0 and give the same rest again, without end.
    rest = semicolon == std::string_view::npos ? std::string_view() : rest.substr(semicolon + 1);
  }
  for (const platform::DriveEntry& drive : drives) platform::MapDrive(drive);
  return 0;
}

}  // namespace app
