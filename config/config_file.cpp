#include "config/config_file.h"

#include <cerrno>
#include <string_view>

#include "config/config_record.h"
#include "platform/files/file_locks.h"
#include "platform/files/durable_save.h"
#include "platform/files/record_file.h"
#include "platform/files/save_temporary.h"
#include "platform/program_end.h"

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

namespace {

// An open that fails for want of the right to write, where reading is
// allowed: a sound file on a read-only disk or with read-only rights.
bool ReadableButNotWritable(int error) {
  if (error != EACCES && error != EPERM && error != EROFS && error != ETXTBSY) return false;
  platform::RecordFile probe;
  return probe.Open(kConfigFileName, kConfigRecordSize, platform::Access::kRead) == 0;
}

}  // namespace

ReadFailure LoadConfig() {
  platform::RecordFile file;
  int error = file.Open(kConfigFileName, kConfigRecordSize);
  if (error == ENOENT) {
    // DV.CFG only ever exists whole: a failed or killed creation leaves no
    // empty file that every later start would refuse as defective.
    const platform::FileResult made =
        platform::CreateWithRecord(kConfigFileName, &ConfigRecord, kConfigRecordSize, "creating");
    platform::IoCheck(made.error, made.operation, kConfigFileName);
    error = file.Open(kConfigFileName, kConfigRecordSize);
    platform::IoCheck(error, "opening", kConfigFileName);
  } else if (error != 0) {
    if (ReadableButNotWritable(error)) platform::IoFailure(error, "opening", "DV.CFG for writing");
    return ReadFailure::kConfigUnreadable;
  }
  // The record is read into a copy first: a short file must not leave half a
  // record behind (nothing reads it after error 1, but nothing is gained by it).
  ConfigRecordLayout loaded;
  if (file.Read(&loaded) != 0) return ReadFailure::kConfigUnreadable;
  ConfigRecord = loaded;
  platform::IoCheck(file.Close(), "closing", kConfigFileName);
  return ReadFailure::kNone;
}

void SaveConfig() {
  platform::FileResult saved = platform::SaveFirstRecord(kConfigFileName, &ConfigRecord, kConfigRecordSize);
  // A DV.CFG that vanished while the editor ran is made again rather than
  // losing the edits the user just asked to save.
  if (saved.error == ENOENT && saved.operation == "opening")
    saved = platform::CreateWithRecord(kConfigFileName, &ConfigRecord, kConfigRecordSize, "opening");
  platform::IoCheck(saved.error, saved.operation, kConfigFileName);
}

bool ClaimConfigFile(std::string& busyDirectory) {
  const int error = platform::LockFileDirectory(kConfigFileName, busyDirectory);
  if (error == EWOULDBLOCK) return false;
  platform::IoCheck(error, "locking the directory of", kConfigFileName);
  // Under the lock, what a killed save left is cleared away: a second link
  // of DV.CFG would make every later save go in place.
  if (platform::LockedDirectoryFd() >= 0) platform::RemoveSaveLeftovers(platform::LockedDirectoryFd());
  return true;
}

}  // namespace config
