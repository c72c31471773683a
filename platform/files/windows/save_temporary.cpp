#include "platform/files/save_temporary.h"

#include <windows.h>

#include <string>

#include "platform/files/windows/handles.h"

namespace platform {

// On Windows the save builds its new file under ".dvcfg-save.tmp" beside
// DV.CFG (platform/files/windows/durable_save.cpp) and never links it in, so
// what a killed save leaves is that file alone: removed at the next start.
void RemoveSaveLeftovers(int dir) {
  std::wstring path(32768, L'\0');
  const DWORD n = GetFinalPathNameByHandleW(HandleOf(dir), path.data(), static_cast<DWORD>(path.size()), 0);
  if (n == 0 || n >= path.size()) return;
  path.resize(n);
  if (path.back() != L'\\') path += L'\\';
  // Where DV.CFG itself is missing, the leftover may be the only copy of
  // the last save: it is left for the user.
  if (GetFileAttributesW((path + L"DV.CFG").c_str()) == INVALID_FILE_ATTRIBUTES) return;
  path += L".dvcfg-save.tmp";
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileW(path.c_str());
}

}  // namespace platform
