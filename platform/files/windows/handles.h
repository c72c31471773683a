#pragma once
// Windows file handles under the file rooms. The rooms keep an open file as
// a C runtime descriptor (the headers they share with Linux hold an int),
// which owns the handle: closing the descriptor closes the handle.
#include <windows.h>

#include <string>

namespace platform {

// The handle of an open descriptor.
HANDLE HandleOf(int fd);
// Opens an existing file by its name (UTF-8) with the access and share mode
// given, and keeps it only when it is a regular file on a disk: a directory
// is kIsADirectory, a device or pipe kNotARegularFile. 0 or the error.
int OpenShared(const std::string& name, DWORD access, DWORD share, int& fd);
// The share mode that the DOS sharing mode in force asks for: others may
// read and write under the default mode, only read under deny-write.
DWORD ShareModeInForce();
// Takes ownership of a handle as a descriptor (the handle closed on failure).
int AdoptHandle(HANDLE handle, int& fd);
// Makes a Windows path (UTF-8) current, as it is.
int ChangeDirectory(const std::string& path);

}  // namespace platform
