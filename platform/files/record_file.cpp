/*
 * Reads fixed-size records, or just the first bytes of a file, through the descriptor helpers.
 * Open sets the descriptor and the record size that Read and AtEnd rely on, so it must succeed
 * before either is called.
 */
#include "platform/files/record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/descriptors.h"
#include "platform/files/dos_path.h"
#include "platform/files/file_errors.h"
#include "platform/files/file_locks.h"

namespace platform {

int RecordFile::Open(std::string_view dosName, std::size_t recordSize, Access access) {
  const std::string name = ResolveName(dosName);
  if (name.empty()) return ENOENT;
  int opened;
  if (const int e = OpenRegular(name, access == Access::kRead ? O_RDONLY : O_RDWR, opened)) return e;
  // The lock is tried before fd is set, so a refused open leaves the object as it was.
  if (FileMode == kOpenReadWriteDenyWrite) {
    if (const int e = TakeSharedLock(opened)) {
      ::close(opened);
      return e;
    }
  }
  fd = opened;
  recordSize_ = recordSize;
  return 0;
}

int RecordFile::Read(void* record) {
  std::size_t got;
  if (const int e = ReadUpTo(fd, record, recordSize_, got)) return e;
  // With 128-byte records, 50 bytes left give kShortRecordRead, and so does an exact end of file,
  // where got is 0.
  return got < recordSize_ ? kShortRecordRead : 0;
}

int RecordFile::AtEnd(bool& atEnd) {
  struct stat st;
  if (fstat(fd, &st) != 0) return errno;
  const off_t pos = ::lseek(fd, 0, SEEK_CUR);
  if (pos < 0) return errno;
  atEnd = pos >= st.st_size;
  return 0;
}

int ReadFileStart(const std::string& name, std::size_t most, std::string& bytes) {
  bytes.clear();
  if (name.empty()) return ENOENT;
  Descriptor file;
  if (const int e = OpenRegular(name, O_RDONLY, file.fd)) return e;
  bytes.resize(most);
  std::size_t got;
  const int error = ReadUpTo(file.fd, bytes.data(), most, got);
  bytes.resize(error == 0 ? got : 0);
  return error;
}

}  // namespace platform
