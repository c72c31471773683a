#include "app/print_config.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/config_source.h"
#include "config/area_reader.h"
#include "config/area_record.h"
#include "config/config_record.h"
#include "config/config_text.h"
#include "platform/files/dos_path.h"
#include "platform/files/file_errors.h"
#include "platform/files/startup_directory.h"
#include "platform/program_end.h"
#include "platform/standard_streams.h"

namespace app {
namespace {

void Warn(const std::string& what) {
  std::fprintf(stderr, "dvcfg: warning: %s; the areas are shown as numbers only\n", what.c_str());
}

bool AnyTag(const config::ConfigRecordLayout& record) {
  for (const auto& list : record.AreaTags)
    for (std::uint8_t tag : list)
      if (tag != 0) return true;
  return false;
}

// What a reading that failed means for the list, in words.
std::string FailureText(const config::AreaReading& reading, const std::string& shownPath) {
  const std::string why = ErrorText(reading.error);
  if (reading.ioStep)
    return std::string(reading.operation) + " " + platform::PrintableName(reading.file) + " failed while FILES.RA was read (" + why + ")";
  switch (reading.failure) {
    case config::ReadFailure::kRaDirectory:
      return "the Remote-Access directory \"" + shownPath + "\" cannot be reached (" +
             (reading.error == platform::kNoSuchDrive ? std::string("no such drive") : why) + ")";
    case config::ReadFailure::kAreaFile: return "FILES.RA cannot be read in \"" + shownPath + "\" (" + why + ")";
    default:
      if (reading.error == platform::kShortRecordRead)
        return "FILES.RA ends in a partial record (area " + std::to_string(config::AreaCount) + ")";
      return "FILES.RA cannot be read at area " + std::to_string(config::AreaCount) + " (" + why + ")";
  }
}

// The names of the areas of FILES.RA, read by the area lists' own reader:
// RaPath taken from the root directory, DOS names matched without regard to
// case, the layout by RaVersion, at most 200 areas, names cut to 40
// characters. Where the screens would end on an error screen, this warns and
// gives no names.
std::optional<std::vector<std::string>> ReadAreaNames(const config::ConfigRecordLayout& record) {
  const std::optional<config::RaLayout> layout = config::LayoutOf(record.RaVersion);
  if (!layout) {
    Warn("RA Version is neither 1.xx nor 2.xx, so no FILES.RA layout applies");
    return std::nullopt;
  }
  // The reader works on the editor's record and returns to the start-up
  // directory. What it changes in the record (a trailing backslash of
  // RaPath made a blank) stays there: the text shows the file as it is.
  config::ConfigRecord = record;
  if (const int error = platform::StartupDirectory.TakeCurrent(); error != 0) {
    Warn("the current directory cannot be held (" + ErrorText(error) + ")");
    return std::nullopt;
  }
  const config::AreaReading reading = config::ReadAreas(*layout);
  if (reading.Failed()) {
    Warn(FailureText(reading, config::GlyphText(record.RaPath.View())));
    // Where RaPath led on this system: the first thing to check when the
    // drive's root is not the one meant.
    if (reading.failure == config::ReadFailure::kRaDirectory || reading.failure == config::ReadFailure::kAreaFile)
      if (const std::string where = platform::LastDosPathReport(); !where.empty())
        std::fprintf(stderr, "dvcfg: %s\n", where.c_str());
    return std::nullopt;
  }
  std::vector<std::string> names;
  for (int area = 1; area <= config::AreaCount; ++area) names.emplace_back(config::AreaTable[area].View());
  return names;
}

// The current directory as the user would type it; one that cannot be
// read is "this directory".
std::string CurrentDirectoryName() {
  std::string path;
  if (platform::GetCurrentDirectory(path) != 0) return "this directory";
  return platform::PrintableName(path);
}

}  // namespace

int PrintConfig() {
  config::ConfigRecordLayout record;
  switch (ReadConfigSource(record)) {
    case ConfigSource::kMissing:
      std::fprintf(stderr,
                   "dvcfg: there is no DV.CFG in %s; nothing to print (cd to the BBS directory first, or start "
                   "dvcfg to create one there)\n",
                   CurrentDirectoryName().c_str());
      return kNoConfig;
    case ConfigSource::kDefective: return kDefectiveConfig;
    case ConfigSource::kRead: break;
  }

  std::optional<std::vector<std::string>> names;
  if (AnyTag(record)) names = ReadAreaNames(record);

  const std::string text = config::ConfigText(record, names ? &*names : nullptr);
  if (const int writeError = platform::WriteStandardOutput(text)) {
    std::fprintf(stderr, "dvcfg: I/O error %d (%s) writing standard output\n", writeError,
                 platform::SystemErrorText(writeError).c_str());
    return writeError;
  }
  return 0;
}

}  // namespace app
