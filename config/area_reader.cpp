#include "config/area_reader.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "config/config_record.h"
#include "platform/files/dos_path.h"
#include "platform/files/startup_directory.h"
#include "platform/files/file_locks.h"
#include "platform/files/record_file.h"

namespace config {

AreaTableState AreaTable{};
std::int16_t AreaCount = 0;

namespace {

constexpr std::string_view kAreaFileName = "FILES.RA";

AreaReading Failed(ReadFailure failure, int error) { return {failure, error, false, {}, {}}; }
AreaReading FailedStep(int error, std::string_view operation, std::string file) {
  return {ReadFailure::kNone, error, true, operation, std::move(file)};
}

}  // namespace

AreaReading ReadAreas(RaLayout layout) {
  const AreaRecordShape shape = AreaRecordShapeOf(layout);

  // A relative RaPath is taken from the root, wherever the editor started.
  // Without a mapped root the start drive's root is where RaPath leads to a
  // FILES.RA: the BBS beside Remote-Access on a drive of DOSBox or dosemu.
  CountedString<55>& path = ConfigRecord.RaPath;
  platform::FindDriveRoot(path.View(), kAreaFileName);
  if (const int error = platform::ChangeDosDirectory("\\"); error != 0) return FailedStep(error, "changing to", "\\");

  // "C:\RA\" is stored back as "C:\RA " (same length): the blank is kept in
  // the setting and is harmless, since trailing blanks are no part of a name.
  const std::size_t pathLength = path.Length();
  if (pathLength > 0 && path.At(pathLength) == '\\') path.At(pathLength) = ' ';

  if (const int error = platform::ChangeDosDirectory(path.View()); error != 0)
    return Failed(ReadFailure::kRaDirectory, error);

  // Remote-Access may be running: others are denied writing (a shared
  // lock), and the mode stays in force for every later open. The file is
  // only read, so reading is all that is asked for: a read-only FILES.RA is
  // as good as any.
  platform::FileMode = platform::kOpenReadWriteDenyWrite;

  platform::RecordFile file;
  if (const int error = file.Open(kAreaFileName, shape.size, platform::Access::kRead); error != 0)
    return Failed(ReadFailure::kAreaFile, error);

  AreaCount = 0;
  std::uint8_t record[kLargestAreaRecord];
  for (;;) {
    bool atEnd = false;
    if (const int error = file.AtEnd(atEnd); error != 0)
      return FailedStep(error, "testing the end of", std::string(kAreaFileName));
    if (atEnd || AreaCount >= kMaxAreas) break;
    ++AreaCount;
    if (const int error = file.Read(record); error != 0) return Failed(ReadFailure::kAreaRecord, error);
    AreaTable[AreaCount].Assign(AreaNameIn(record, shape));
  }
  if (const int error = file.Close(); error != 0) return FailedStep(error, "closing", std::string(kAreaFileName));

  if (const int error = platform::StartupDirectory.Return(); error != 0)
    return FailedStep(error, "changing to", platform::StartupDirectory.Name());
  return {};
}

}  // namespace config
