#include "app/drive_options.h"

#include <string_view>

#include "platform/files/drive_table.h"
#include "platform/program_end.h"

namespace app {
namespace {

bool Take(std::string_view entry, const std::string& source, std::vector<platform::DriveEntry>& drives,
          std::string& message) {
  platform::DriveEntry drive;
  std::string why;
  if (platform::ParseDriveEntry(entry, drive, why)) {
    drives.push_back(drive);
    return true;
  }
  message = "dvcfg: " + source + " '" + platform::PrintableName(entry) + "': " + platform::PrintableName(why);
  return false;
}

}  // namespace

bool SetUpDrives(const char* environment, const std::vector<std::string>& options, std::string& message) {
  std::vector<platform::DriveEntry> drives;
  // Empty entries (";;", a ';' at the end) are no entries, as in PATH lists.
  std::string_view rest = environment != nullptr ? environment : "";
  while (!rest.empty()) {
    const std::size_t semicolon = rest.find(';');
    const std::string_view entry = rest.substr(0, semicolon);
    if (!entry.empty() && !Take(entry, "DVCFG_DRIVES entry", drives, message)) return false;
    rest = semicolon == std::string_view::npos ? std::string_view() : rest.substr(semicolon + 1);
  }
  for (const std::string& option : options)
    if (!Take(option, "--drive", drives, message)) return false;
  // Later entries win: the options over the environment.
  for (const platform::DriveEntry& drive : drives) platform::MapDrive(drive);
  return true;
}

}  // namespace app
