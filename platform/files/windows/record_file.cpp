#include "platform/files/record_file.h"

#include <windows.h>

#include "platform/files/descriptors.h"
#include "platform/files/dos_path.h"
#include "platform/files/file_errors.h"
#include "platform/files/windows/handles.h"

namespace platform {

int RecordFile::Open(std::string_view dosName, std::size_t recordSize, Access access) {
  const std::string name = ResolveName(dosName);
  if (name.empty()) return kNoSuchFile;
  // DOS's sharing modes are the system's own here: under deny-write another
  // program that has the file open for writing makes the open fail (a
  // sharing violation), and while it is open no one else can write it.
  const DWORD wanted = access == Access::kRead ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
  int opened;
  if (const int e = OpenShared(name, wanted, ShareModeInForce(), opened)) return e;
  fd = opened;
  recordSize_ = recordSize;
  return 0;
}

int RecordFile::Read(void* record) {
  std::size_t got;
  if (const int e = ReadUpTo(fd, record, recordSize_, got)) return e;
  return got < recordSize_ ? kShortRecordRead : 0;
}

int RecordFile::AtEnd(bool& atEnd) {
  LARGE_INTEGER size, pos, zero{};
  if (!GetFileSizeEx(HandleOf(fd), &size)) return static_cast<int>(GetLastError());
  if (!SetFilePointerEx(HandleOf(fd), zero, &pos, FILE_CURRENT)) return static_cast<int>(GetLastError());
  atEnd = pos.QuadPart >= size.QuadPart;
  return 0;
}

int ReadFileStart(const std::string& name, std::size_t most, std::string& bytes) {
  bytes.clear();
  if (name.empty()) return kNoSuchFile;
  Descriptor file;
  if (const int e = OpenShared(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, file.fd)) return e;
  bytes.resize(most);
  std::size_t got;
  const int error = ReadUpTo(file.fd, bytes.data(), most, got);
  bytes.resize(error == 0 ? got : 0);
  return error;
}

}  // namespace platform
