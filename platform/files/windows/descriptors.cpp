/*
 * Carries the descriptor helpers over to Win32: files are opened as system handles, then wrapped
 * in runtime descriptors so that callers keep plain ints. Reads and writes fetch the handle back
 * from the descriptor and go straight to the system, so the errors returned are mostly Windows
 * codes. OpenShared is the common way in for OpenRegular and PlaceOf, which differ in the access
 * and sharing they ask for.
 */
#include "platform/files/descriptors.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>

#include "platform/files/file_errors.h"
#include "platform/files/file_locks.h"
#include "platform/files/windows/handles.h"
#include "platform/files/windows/wide_text.h"

namespace platform {

Descriptor::~Descriptor() { CloseDescriptor(fd); }

int Descriptor::Close() { return CloseDescriptor(fd); }

HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

int CloseDescriptor(int& fd) {
  if (fd < 0) return 0;
  // The runtime closes the handle and keeps the system's error number.
  _doserrno = 0;
  const int error = _close(fd) == 0 ? 0 : (_doserrno != 0 ? static_cast<int>(_doserrno) : ERROR_INVALID_HANDLE);
  // Cleared even when the close failed, so that a later Close or the destructor does not close the
  // same number again.
  fd = -1;
  return error;
}

// Takes over the handle in either case: on success closing fd closes it, on failure it is closed
// here.
int AdoptHandle(HANDLE handle, int& fd) {
  fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
  if (fd >= 0) return 0;
  CloseHandle(handle);
  return ERROR_TOO_MANY_OPEN_FILES;
}

DWORD ShareModeInForce() {
  return FileMode == kOpenReadWriteDenyWrite ? FILE_SHARE_READ : FILE_SHARE_READ | FILE_SHARE_WRITE;
}

int OpenShared(const std::string& name, DWORD access, DWORD share, int& fd) {
  fd = -1;
  const std::wstring wide = WideOfUtf8(name);
  const HANDLE handle = CreateFileW(wide.c_str(), access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    // Fetched before the attributes are asked for, since that call can overwrite the last error.
    const int error = static_cast<int>(GetLastError());
    // A directory cannot be opened as a file at all: say what it is.
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY))
      return kIsADirectory;
    return error;
  }
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    CloseHandle(handle);
    return kNotARegularFile;
  }
  return AdoptHandle(handle, fd);
}

int OpenRegular(const std::string& name, int flags, int& fd) {
  const DWORD access = (flags & (O_RDWR | O_WRONLY)) != 0 ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
  return OpenShared(name, access, FILE_SHARE_READ | FILE_SHARE_WRITE, fd);
}

int WriteAll(int fd, const void* data, std::size_t size, int shortError, std::size_t* written) {
  const auto* in = static_cast<const unsigned char*>(data);
  std::size_t put = 0;
  int error = 0;
  while (put < size && error == 0) {
    // The system takes a 32-bit count, so large blocks go in pieces of at most 1 GiB: 2.5 GiB
    // takes three calls if each is written in full.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size - put, 1u << 30));
    DWORD n = 0;
    if (!WriteFile(HandleOf(fd), in + put, chunk, &n, nullptr))
      error = static_cast<int>(GetLastError());
    else if (n == 0)
      error = shortError;
    put += n;
  }
  if (written != nullptr) *written = put;
  return error;
}

int ReadUpTo(int fd, void* data, std::size_t size, std::size_t& got) {
  auto* out = static_cast<unsigned char*>(data);
  got = 0;
  while (got < size) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size - got, 1u << 30));
    DWORD n = 0;
    if (!ReadFile(HandleOf(fd), out + got, chunk, &n, nullptr)) {
      const DWORD error = GetLastError();
      if (error == ERROR_HANDLE_EOF) break;
      return static_cast<int>(error);
    }
    // A successful read of no bytes is the end of the file; the caller learns of it from got being
    // less than size.
    if (n == 0) break;
    got += n;
  }
  return 0;
}

int PlaceOf(const std::string& name, RealPlace& place) {
  // The directory and name that the file really has (a link followed).
  int fd;
  // Access 0 asks for neither reading nor writing, only enough to query the file's path.
  if (const int e = OpenShared(name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, fd)) return e;
  std::wstring path(32768, L'\0');
  const DWORD n = GetFinalPathNameByHandleW(HandleOf(fd), path.data(), static_cast<DWORD>(path.size()), 0);
  const int error = n == 0 || n >= path.size() ? static_cast<int>(GetLastError()) : 0;
  CloseDescriptor(fd);
  if (error != 0) return error;
  path.resize(n);
  const std::size_t slash = path.find_last_of(L"\\/");
  if (slash == std::wstring::npos) {
    place = {".", name};
    return 0;
  }
  // The separator stays with the directory, so a file in a drive's root keeps the root:
  // "\\?\C:\DV.CFG" gives "\\?\C:\" and "DV.CFG".
  place = {Utf8OfWide(path.substr(0, slash + 1)), Utf8OfWide(path.substr(slash + 1))};
  return 0;
}

}  // namespace platform
