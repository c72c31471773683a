#include "platform/files/durable_save.h"

#include <aclapi.h>
#include <windows.h>

#include <string>
#include <vector>

#include "platform/files/descriptors.h"
#include "platform/files/dos_path.h"
#include "platform/files/file_errors.h"
#include "platform/files/windows/handles.h"
#include "platform/files/windows/wide_text.h"

namespace platform {

namespace {

// The name a new file is built under, beside the file it becomes. One name
// serves: only the one editor that holds the directory's claim builds there,
// and a leftover of a run that was killed is simply replaced.
constexpr const char* kTemporaryName = ".dvcfg-save.tmp";

int LastError() { return static_cast<int>(GetLastError()); }

// A fresh temporary file at path, for writing, not shared while it is built.
int MakeTemporary(const std::wstring& path, int& fd) {
  fd = -1;
  const HANDLE handle =
      CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return LastError();
  return AdoptHandle(handle, fd);
}

bool IsRefusal(int error) { return error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT; }

int SeekTo(int fd, long long offset) {
  LARGE_INTEGER at;
  at.QuadPart = offset;
  return SetFilePointerEx(HandleOf(fd), at, nullptr, FILE_BEGIN) ? 0 : LastError();
}

int Flush(int fd) { return FlushFileBuffers(HandleOf(fd)) ? 0 : LastError(); }

// The record over the first bytes of the open file, in place: the fallback
// where a replacement would lose what users rely on.
FileResult WriteInPlace(int fd, const void* record, std::size_t size) {
  if (const int e = SeekTo(fd, 0)) return {e, "seeking in"};
  if (const int e = WriteAll(fd, record, size, kShortRecordWrite)) return {e, "writing"};
  if (const int e = Flush(fd)) return {e, "flushing"};
  return {};
}

// Writes the new file into the open temporary tmp: the record, then the old
// file's bytes behind its first record, then flushes it.
FileResult FillTemporary(int tmp, int old, const void* record, std::size_t size) {
  if (const int e = WriteAll(tmp, record, size, kShortRecordWrite)) return {e, "writing"};
  if (const int e = SeekTo(old, static_cast<long long>(size))) return {e, "reading"};
  std::vector<unsigned char> chunk(65536);
  for (;;) {
    std::size_t got = 0;
    if (const int e = ReadUpTo(old, chunk.data(), chunk.size(), got)) return {e, "reading"};
    if (got == 0) break;
    if (const int e = WriteAll(tmp, chunk.data(), got, kShortRecordWrite)) return {e, "writing"};
  }
  if (const int e = Flush(tmp)) return {e, "flushing"};
  return {};
}

// Where ReplaceFileW cannot be had (a file system without it): the rename
// itself, written through, with the old file's attributes and access rights
// given to the new one first.
int MoveOver(const std::wstring& from, const std::wstring& to, DWORD attributes) {
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR security = nullptr;
  if (GetNamedSecurityInfoW(to.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr,
                            &security) == ERROR_SUCCESS) {
    SetNamedSecurityInfoW(const_cast<wchar_t*>(from.c_str()), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                          nullptr, dacl, nullptr);
    LocalFree(security);
  }
  if (attributes != INVALID_FILE_ATTRIBUTES) SetFileAttributesW(from.c_str(), attributes);
  return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ? 0 : LastError();
}

// Whether ReplaceFileW failed because the file system or the file's kind
// does not offer it, rather than for a reason the rename would meet too.
bool ReplaceUnsupported(int error) {
  return error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION || error == ERROR_INVALID_PARAMETER ||
         error == ERROR_CALL_NOT_IMPLEMENTED;
}

// Whether ReplaceFileW failed because another program holds the file open
// without sharing its deletion; both files are then unchanged.
bool KeptByAnother(int error) { return error == ERROR_SHARING_VIOLATION || error == ERROR_UNABLE_TO_REMOVE_REPLACED; }

}  // namespace

FileResult SaveFirstRecord(std::string_view dosName, const void* record, std::size_t size) {
  const std::string name = ResolveName(dosName);
  if (name.empty()) return {kNoSuchFile, "opening"};
  // The open takes the sharing mode in force: under deny-write another
  // program that writes the file makes it fail, as it would on DOS.
  Descriptor old;
  if (const int e = OpenShared(name, GENERIC_READ | GENERIC_WRITE, ShareModeInForce(), old.fd)) return {e, "opening"};
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(HandleOf(old.fd), &info)) return {LastError(), "opening"};

  // Another program's lock on any byte of the record fails the save before
  // anything is written, as the record's write would fail there.
  OVERLAPPED whole{};
  if (!LockFileEx(HandleOf(old.fd), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0,
                  static_cast<DWORD>(size), 0, &whole))
    return {LastError() == ERROR_IO_PENDING ? kLockedByOther : LastError(), "opening"};
  UnlockFileEx(HandleOf(old.fd), 0, static_cast<DWORD>(size), 0, &whole);

  RealPlace place;
  Descriptor tmp;
  std::wstring tmpPath;
  // A file with other hard links stays the one file they share: in place.
  bool replace = info.nNumberOfLinks == 1 && PlaceOf(name, place) == 0;
  if (replace) {
    tmpPath = WideOfUtf8(place.directory + kTemporaryName);
    const int e = MakeTemporary(tmpPath, tmp.fd);
    if (IsRefusal(e)) replace = false;  // no right to write the directory
    else if (e != 0) return {e, "opening"};
  }
  if (!replace) {
    const FileResult r = WriteInPlace(old.fd, record, size);
    if (r.error != 0) return r;
    if (const int e = old.Close()) return {e, "closing"};
    return {};
  }

  FileResult r = FillTemporary(tmp.fd, old.fd, record, size);
  if (r.error == 0) {
    if (const int e = tmp.Close()) r = {e, "closing"};
  }
  // The old file is let go first: the replacement needs it unshared.
  if (r.error == 0) {
    if (const int e = old.Close()) r = {e, "closing"};
  }
  if (r.error == 0) {
    // ReplaceFileW keeps the old file's attributes, access rights, creation
    // time and short name; the rename is the fallback.
    const std::wstring target = WideOfUtf8(place.directory + place.name);
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (ReplaceFileW(target.c_str(), tmpPath.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
      // Given back where a system's replacement does not keep them (wine's).
      if (attributes != INVALID_FILE_ATTRIBUTES && GetFileAttributesW(target.c_str()) != attributes)
        SetFileAttributesW(target.c_str(), attributes);
    } else if (const int e = LastError(); GetFileAttributesW(target.c_str()) == INVALID_FILE_ATTRIBUTES &&
                                          GetFileAttributesW(tmpPath.c_str()) != INVALID_FILE_ATTRIBUTES) {
      // The old file went but the new one did not take its name (what
      // ReplaceFileW may leave when the last rename fails): the new one,
      // whole and flushed, is put in its place, so that DV.CFG is never
      // missing.
      if (MoveFileExW(tmpPath.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) {
        if (attributes != INVALID_FILE_ATTRIBUTES) SetFileAttributesW(target.c_str(), attributes);
      } else {
        r = {e, "replacing"};
        return r;  // the new file stays under its temporary name: the only copy
      }
    } else {
      if (ReplaceUnsupported(e)) {
        if (const int moved = MoveOver(tmpPath, target, attributes)) r = {moved, "replacing"};
      } else if (KeptByAnother(e)) {
        // Another program has the file open, sharing reading and writing
        // but not its replacement: both files are as they were, and the
        // record goes in place, as that program allows.
        DeleteFileW(tmpPath.c_str());
        if (const int reopened = OpenShared(name, GENERIC_READ | GENERIC_WRITE, ShareModeInForce(), old.fd))
          return {reopened, "opening"};
        const FileResult inPlace = WriteInPlace(old.fd, record, size);
        if (inPlace.error != 0) return inPlace;
        if (const int closed = old.Close()) return {closed, "closing"};
        return {};
      } else {
        r = {e, "replacing"};
      }
    }
  }
  if (r.error != 0) {
    tmp.Close();
    DeleteFileW(tmpPath.c_str());
    return r;
  }
  return {};
}

FileResult CreateWithRecord(std::string_view dosName, const void* record, std::size_t size,
                            std::string_view firstStep) {
  std::string name;
  if (!NativeName(dosName, name) || name.empty()) return {kNoSuchFile, firstStep};
  const std::wstring target = WideOfUtf8(name);
  if (GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES) return {kFileExists, firstStep};

  const std::wstring tmpPath = WideOfUtf8(kTemporaryName);
  Descriptor tmp;
  if (const int e = MakeTemporary(tmpPath, tmp.fd)) return {e, firstStep};
  FileResult r;
  if (const int e = WriteAll(tmp.fd, record, size, kShortRecordWrite)) r = {e, "writing"};
  if (r.error == 0) {
    if (const int e = Flush(tmp.fd)) r = {e, "flushing"};
  }
  if (r.error == 0) {
    if (const int e = tmp.Close()) r = {e, "closing"};
  }
  // Without MOVEFILE_REPLACE_EXISTING: whatever took the name meanwhile
  // stays.
  if (r.error == 0 && !MoveFileExW(tmpPath.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) r = {LastError(), "creating"};
  if (r.error != 0) {
    tmp.Close();
    DeleteFileW(tmpPath.c_str());
  }
  return r;
}

}  // namespace platform
