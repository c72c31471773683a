#include "config/area_reader.h"

#include <cstddef>
#include <string_view>

#include "config/config_record.h"
#include "platform/files/dos_path.h"
#include "platform/files/startup_directory.h"
#include "platform/files/file_locks.h"
#include "platform/files/record_file.h"
#include "platform/program_end.h"

namespace config {

AreaTableState AreaTable{};
std::int16_t AreaCount = 0;

namespace {

constexpr std::string_view kAreaFileName = "FILES.RA";

}  // namespace

ReadFailure ReadAreas(RaLayout layout) {
  const AreaRecordShape shape = AreaRecordShapeOf(layout);

  // A relative RaPath is taken from the root, wherever the editor started.
  // Without a mapped root the start drive's root is where RaPath leads to a
  // FILES.RA: the BBS beside Remote-Access on a drive of DOSBox or dosemu.
  CountedString<55>& path = ConfigRecord.RaPath;
  platform::FindDriveRoot(path.View(), kAreaFileName);
  platform::IoCheck(platform::ChangeDosDirectory("\\"), "changing to", "\\");

  // "C:\RA\" is stored back as "C:\RA " (same length): the blank is kept in
  // the setting and is harmless, since trailing blanks are no part of a name.
  const std::size_t pathLength = path.Length();
  if (pathLength > 0 && path.At(pathLength) == '\\') path.At(pathLength) = ' ';

  if (platform::ChangeDosDirectory(path.View()) != 0) return ReadFailure::kRaDirectory;

  // Remote-Access may be running: others are denied writing (a shared
  // lock), and the mode stays in force for every later open. The file is
  // only read, so reading is all that is asked for: a read-only FILES.RA is
  // as good as any.
  platform::FileMode = platform::kOpenReadWriteDenyWrite;

  platform::RecordFile file;
  if (file.Open(kAreaFileName, shape.size, platform::Access::kRead) != 0) return ReadFailure::kAreaFile;

  AreaCount = 0;
  std::uint8_t record[kLargestAreaRecord];
  for (;;) {
    bool atEnd = false;
    platform::IoCheck(file.AtEnd(atEnd), "testing the end of", kAreaFileName);
    if (atEnd || AreaCount >= kMaxAreas) break;
    ++AreaCount;
    if (file.Read(record) != 0) return ReadFailure::kAreaRecord;
    AreaTable[AreaCount].Assign(AreaNameIn(record, shape));
  }
  platform::IoCheck(file.Close(), "closing", kAreaFileName);

  platform::IoCheck(platform::StartupDirectory.Return(), "changing to", platform::StartupDirectory.Name());
  return ReadFailure::kNone;
}

}  // namespace config
