#include "config/config_file.h"

#include <cerrno>
#include <string_view>

#include "config/config_record.h"
#include "platform/dos_files.h"
#include "platform/program_end.h"
#include "ui/lifecycle.h"

namespace config {

namespace {
constexpr std::string_view kMissingText = " -=[ This File Can Be ReQuested From The SysOp ! =- ";
}

void SetDefaultConfig() {
  for (auto& list : ConfigRecord.AreaTags)
    for (auto& tag : list) tag = 0;
  for (auto& name : ConfigRecord.ListFiles) name.length = 0;
  ConfigRecord.NewFilesList.length = 0;
  ConfigRecord.DaysBack.Set(30);
  ConfigRecord.RaPath.length = 0;
  ConfigRecord.MissingText.Assign(kMissingText);
  ConfigRecord.StatisticsMode.Set(2);
  ConfigRecord.VersionStamp = kReal1_30;
  ConfigRecord.RaVersion = kReal1_0;
  ConfigRecord.LogFile.Assign("DV.LOG");
}

void LoadConfig() {
  platform::RecordFile file;
  const int error = file.Open(kConfigFileName, kConfigRecordSize);
  if (error == ENOENT) {
    platform::IoCheck(file.Create(kConfigFileName, kConfigRecordSize), "creating", kConfigFileName);
    platform::IoCheck(file.Write(&ConfigRecord), "writing", kConfigFileName);
    platform::IoCheck(file.Seek(0), "seeking in", kConfigFileName);
  } else if (error != 0) {
    ui::ShowErrorScreen(1);
  }
  // The record is read into a copy first: a short file must not leave half a
  // record behind (nothing reads it after error 1, but nothing is gained by it).
  ConfigRecordLayout loaded;
  if (file.Read(&loaded) != 0) ui::ShowErrorScreen(1);
  ConfigRecord = loaded;
  platform::IoCheck(file.Close(), "closing", kConfigFileName);
}

void SaveConfig() {
  platform::RecordFile file;
  int error = file.Open(kConfigFileName, kConfigRecordSize);
  // A DV.CFG that vanished while the editor ran is made again rather than
  // losing the edits the user just asked to save.
  if (error == ENOENT) error = file.Create(kConfigFileName, kConfigRecordSize);
  platform::IoCheck(error, "opening", kConfigFileName);
  long records = 0;
  platform::IoCheck(file.Size(records), "sizing", kConfigFileName);
  if (records >= 1) platform::IoCheck(file.Seek(0), "seeking in", kConfigFileName);
  platform::IoCheck(file.Write(&ConfigRecord), "writing", kConfigFileName);
  platform::IoCheck(file.Close(), "closing", kConfigFileName);
}

}  // namespace config
