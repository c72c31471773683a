#include "platform/files/file_locks.h"

#include <windows.h>
#undef GetCurrentDirectory

#include <cwchar>

#include "platform/files/descriptors.h"
#include "platform/files/dos_path.h"
#include "platform/files/file_errors.h"
#include "platform/files/windows/handles.h"
#include "platform/files/windows/wide_text.h"

namespace platform {

std::uint8_t FileMode = kOpenReadWrite;

namespace {

// The one editor's claim: a named kernel object that lives exactly as long
// as the process holds it (also when it is killed), named after the
// directory's identity on its volume, so that every path to the directory
// (a drive letter, a UNC name, a SUBST drive, a junction) meets the same one.
HANDLE ClaimHandle = nullptr;
// The claimed directory, open (as a descriptor) while the claim is held.
int ClaimedDirectory = -1;

// The volume serial number and file index of a directory, as text; the
// directory stays open in fd.
int IdentityOf(const std::string& directory, std::wstring& identity, int& fd) {
  const HANDLE dir = CreateFileW(WideOfUtf8(directory).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (dir == INVALID_HANDLE_VALUE) return static_cast<int>(GetLastError());
  BY_HANDLE_FILE_INFORMATION info;
  const bool ok = GetFileInformationByHandle(dir, &info);
  const int error = ok ? 0 : static_cast<int>(GetLastError());
  if (error != 0) {
    CloseHandle(dir);
    return error;
  }
  if (AdoptHandle(dir, fd) != 0) fd = -1;
  wchar_t text[64];
  std::swprintf(text, 64, L"dvcfg-%08lx-%08lx%08lx", static_cast<unsigned long>(info.dwVolumeSerialNumber),
                static_cast<unsigned long>(info.nFileIndexHigh), static_cast<unsigned long>(info.nFileIndexLow));
  identity = text;
  return 0;
}

// A path as the user writes it: without the \\?\ of a final path, nor a
// trailing backslash past a root.
std::string ShownPath(std::string path) {
  if (path.rfind("\\\\?\\UNC\\", 0) == 0)
    path = "\\\\" + path.substr(8);
  else if (path.rfind("\\\\?\\", 0) == 0)
    path = path.substr(4);
  if (path.size() > 3 && path.back() == '\\') path.pop_back();
  return path;
}

}  // namespace

int LockFileDirectory(std::string_view dosName, std::string& directory) {
  ReleaseFileDirectoryLock();
  RealPlace place{".", ""};
  const std::string name = ResolveName(dosName);
  const DWORD attributes = name.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(WideOfUtf8(name).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) PlaceOf(name, place);
  if (place.directory == ".") GetCurrentDirectory(place.directory);
  directory = ShownPath(place.directory);
  std::wstring identity;
  // A directory whose identity cannot be learnt is not claimed, as on a
  // system without locks.
  int dir = -1;
  if (IdentityOf(place.directory, identity, dir) != 0) return 0;
  ClaimedDirectory = dir;
  // Seen by every session of the machine where that is allowed, else by
  // this one's.
  for (const wchar_t* scope : {L"Global\\", L"Local\\"}) {
    const std::wstring object = scope + identity;
    const HANDLE handle = CreateMutexW(nullptr, FALSE, object.c_str());
    const DWORD error = GetLastError();
    if (handle != nullptr && error == ERROR_ALREADY_EXISTS) {
      CloseHandle(handle);
      ReleaseFileDirectoryLock();
      return kLockedByOther;
    }
    if (handle != nullptr) {
      ClaimHandle = handle;
      return 0;
    }
    // Another user's claim that this one may not open is a claim all the
    // same.
    if (error == ERROR_ACCESS_DENIED) {
      ReleaseFileDirectoryLock();
      return kLockedByOther;
    }
  }
  return 0;
}

int LockedDirectoryFd() { return ClaimHandle != nullptr ? ClaimedDirectory : -1; }

void ReleaseFileDirectoryLock() {
  if (ClaimHandle != nullptr) CloseHandle(ClaimHandle);
  ClaimHandle = nullptr;
  CloseDescriptor(ClaimedDirectory);
}

}  // namespace platform
