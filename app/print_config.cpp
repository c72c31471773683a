#include "app/print_config.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "config/area_reader.h"
#include "config/area_record.h"
#include "config/config_file.h"
#include "config/config_record.h"
#include "config/config_text.h"
#include "platform/files/dos_path.h"
#include "platform/files/file_errors.h"
#include "platform/files/record_file.h"
#include "platform/files/startup_directory.h"
#include "platform/program_end.h"
#include "platform/standard_streams.h"

namespace app {
namespace {

constexpr const char* kAreaFileName = "FILES.RA";

// Whatever is no regular file (a directory, a FIFO, a device) is not read,
// and said so in these words.
std::string ErrorText(int error) {
  return error == platform::kIsADirectory || error == platform::kNotARegularFile ? "not a regular file"
                                                                                 : platform::SystemErrorText(error);
}

void Warn(const std::string& what) {
  std::fprintf(stderr, "dvcfg: warning: %s; the areas are shown as numbers only\n", what.c_str());
}

bool AnyTag(const config::ConfigRecordLayout& record) {
  for (const auto& list : record.AreaTags)
    for (std::uint8_t tag : list)
      if (tag != 0) return true;
  return false;
}

// The names of the areas of FILES.RA, found as the area reader finds them:
// RaPath taken from the root directory, DOS names matched without regard to
// case, the layout by RaVersion, at most 200 areas, names cut to 40
// characters. Where the reader would end on an error screen, this warns and
// gives no names.
std::optional<std::vector<std::string>> ReadAreaNames(const config::ConfigRecordLayout& record) {
  const std::optional<config::RaLayout> layout = config::LayoutOf(record.RaVersion);
  if (!layout) {
    Warn("RA Version is neither 1.xx nor 2.xx, so no FILES.RA layout applies");
    return std::nullopt;
  }
  const config::AreaRecordShape shape = config::AreaRecordShapeOf(*layout);
  const std::string shownPath = config::GlyphText(record.RaPath.View());

  // The directory is changed to find FILES.RA, through the drive table as
  // the area list goes, and changed back afterwards. A start-up directory
  // that cannot be held leaves the drive C: and no way back, which changes
  // nothing printed: nothing is opened by name after the reading.
  const bool back = platform::StartupDirectory.TakeCurrent() == 0;
  platform::FindDriveRoot(record.RaPath.View(), kAreaFileName);
  int error = platform::ChangeDosDirectory("\\");
  if (error == 0) error = platform::ChangeDosDirectory(record.RaPath.View());
  std::string bytes;
  int readError = 0;
  if (error == 0)
    readError = platform::ReadFileStart(platform::ResolveName(kAreaFileName), shape.size * config::kMaxAreas, bytes);
  const std::string report = platform::LastDosPathReport();
  const std::string where = report.empty() ? std::string() : "dvcfg: " + report + "\n";
  if (back) platform::StartupDirectory.Return();

  if (error != 0) {
    Warn("the Remote-Access directory \"" + shownPath + "\" cannot be reached (" +
         (error == platform::kNoSuchDrive ? std::string("no such drive") : ErrorText(error)) + ")");
    std::fputs(where.c_str(), stderr);
    return std::nullopt;
  }
  if (readError != 0) {
    Warn("FILES.RA cannot be read in \"" + shownPath + "\" (" + ErrorText(readError) + ")");
    std::fputs(where.c_str(), stderr);
    return std::nullopt;
  }
  // The reader stops at 200 areas; a partial record before that is its error.
  if (bytes.size() % shape.size != 0) {
    Warn("FILES.RA ends in a partial record (area " + std::to_string(bytes.size() / shape.size + 1) + ")");
    return std::nullopt;
  }
  std::vector<std::string> names;
  for (std::size_t at = 0; at < bytes.size(); at += shape.size)
    names.emplace_back(config::AreaNameIn(reinterpret_cast<const std::uint8_t*>(bytes.data()) + at, shape));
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
  // DV.CFG is judged as at start-up: there, or not there; and when there, one
  // whole record or defective.
  std::string bytes;
  const int error = platform::ReadFileStart(platform::ResolveName(config::kConfigFileName), config::kConfigRecordSize, bytes);
  if (error == platform::kNoSuchFile) {
    std::fprintf(stderr,
                 "dvcfg: there is no DV.CFG in %s; nothing to print (cd to the BBS directory first, or start "
                 "dvcfg to create one there)\n",
                 CurrentDirectoryName().c_str());
    return kPrintNoConfig;
  }
  if (error == 0 && bytes.size() < config::kConfigRecordSize) {
    std::fprintf(stderr, "dvcfg: DV.CFG is defective or not the current version: %zu bytes, shorter than one record of %zu\n", bytes.size(),
                 config::kConfigRecordSize);
    return kPrintDefectiveConfig;
  }
  if (error != 0) {
    std::fprintf(stderr, "dvcfg: DV.CFG is defective or not the current version: %s\n", ErrorText(error).c_str());
    return kPrintDefectiveConfig;
  }
  config::ConfigRecordLayout record;
  std::memcpy(config::RecordBytes(record), bytes.data(), config::kConfigRecordSize);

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
