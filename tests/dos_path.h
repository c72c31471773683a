#pragma once
// The DOS form of a Linux path on drive C: with "/" as its root: "/tmp/x/RA"
// is "C:\tmp\x\RA". With no drive mapped that is the root C: finds for it
// (nothing nearer holds tmp\x\RA). One copy for the headless tests, the
// end-to-end tests and the fuzz targets, which all hand the editor paths of
// their scratch directories.
#include <string>

namespace test_paths {

inline std::string DosPath(const std::string& linuxPath) {
  std::string dos = "C:" + linuxPath;
  for (char& c : dos)
    if (c == '/') c = '\\';
  return dos;
}

}  // namespace test_paths
