// FILES.RA with arbitrary contents, read in either record layout from a
// Remote-Access directory named in one of the ways a SysOp may write it.
//
// Input: one byte of choices, then the file's bytes.
//   bit 0     layout: 0 = 1.xx (126-byte records), 1 = 2.xx (168)
//   bits 1-3  how RaPath names the directory (see PathForm)
//   bits 4-5  FILES.RA: 1 = missing, 2 = a directory, else the bytes
//   bit 6     the file is named files.ra on the disk
//
// Invariants: the count and the names are what the records hold (at most
// 200 areas, a name cut to 40 characters, error screen 8 for a partial
// record among the first 200), a trailing backslash of the path becomes a
// blank of the same length, error screens 2 and 3 come exactly when the
// directory or the file cannot be had, the start-up directory is current
// again after every reading, and an error screen saves a whole record.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "config/area_reader.h"
#include "config/config_file.h"
#include "config/config_record.h"
#include "fuzz_support.h"
#include "platform/files/dos_path.h"
#include "platform/files/startup_directory.h"
#include "platform/headless/headless_backend.h"
#include "platform/page/text_page.h"
#include "ui/lifecycle.h"

using fuzzing::Bytes;
using fuzzing::Require;

namespace {

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

// The Remote-Access directory "RA" of the workspace, written as a path.
std::string PathForm(int form, bool& reachable) {
  const std::string dos = fuzzing::WorkspaceDosPath() + "\\RA";  // C:\dev\shm\dvfuzz-x\RA
  reachable = true;
  switch (form) {
    case 0: return dos;
    case 1: return dos + "\\";
    case 2: return "c" + Upper(dos.substr(1));
    case 3: return dos.substr(2);  // \dev\shm\...
    case 4: return dos.substr(3);  // dev\shm\... from the root
    case 5: {
      std::string slashes = dos + "/";
      for (char& c : slashes)
        if (c == '\\') c = '/';
      return slashes;
    }
    case 6: reachable = false; return dos + "\\NOPE";
    default: reachable = false; return "D" + dos.substr(1);
  }
}

int ErrorCodeShown() {
  // The first characters of row 7 tell the error screens apart.
  const std::string row7 = {static_cast<char>(platform::CellChar(11, 7)), static_cast<char>(platform::CellChar(12, 7)),
                            static_cast<char>(platform::CellChar(13, 7))};
  if (row7 == "Una") return platform::CellChar(21, 7) == 'a' ? 2 : 3;  // "access" or "read FILES.RA"
  if (row7 == "Err") return 8;
  return -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t choices = data[0];
  const std::uint8_t* file = data + 1;
  const std::size_t fileSize = size - 1;
  const bool layout2 = (choices & 1) != 0;
  const int form = (choices >> 1) & 7;
  const int fileKind = (choices >> 4) & 3;
  const std::string fileName = (choices & 0x40) != 0 ? "RA/files.ra" : "RA/FILES.RA";

  const fuzzing::WorkspaceScope inWorkspace;
  fuzzing::RemovePath("DV.CFG");
  fuzzing::RemovePath("RA");
  fuzzing::MakeDirectory("RA");
  if (fileKind == 1) {
  } else if (fileKind == 2) {
    fuzzing::MakeDirectory(fileName);
  } else {
    fuzzing::WriteFile(fileName, file, fileSize);
  }

  bool reachable = false;
  const std::string raPath = PathForm(form, reachable);
  Require(raPath.size() <= 55, "the workspace's path is too long for RaPath");

  platform::HeadlessBackend backend;
  const fuzzing::RunOutcome run = fuzzing::RunProgram(backend, [&] {
    platform::StartupDirectory.Take(fuzzing::Workspace());
    config::SetDefaultConfig();
    config::ConfigRecord.RaPath.Assign(raPath);
    ui::EndOnReadFailure(config::ReadAreas(layout2 ? config::RaLayout::k2xx : config::RaLayout::k1xx));
  });

  std::string cwd;
  Require(platform::GetCurrentDirectory(cwd) == 0 && cwd == fuzzing::Workspace(),
          "the start-up directory is not current after the reading");
  const std::string storedPath(config::ConfigRecord.RaPath.View());
  if (form == 1)
    Require(storedPath == raPath.substr(0, raPath.size() - 1) + " ", "the trailing backslash did not become a blank");
  else
    Require(storedPath == raPath, "RaPath changed");

  const std::size_t recordSize = layout2 ? 168 : 126;
  const std::size_t nameOffset = layout2 ? 4 : 0;
  const std::size_t whole = fileSize / recordSize;
  int expectedError = 0;
  std::size_t expectedCount = 0;
  if (!reachable)
    expectedError = 2;
  else if (fileKind == 1 || fileKind == 2)
    expectedError = 3;
  else if (whole >= 200)
    expectedCount = 200;
  else if (fileSize % recordSize != 0)
    expectedError = 8, expectedCount = whole + 1;
  else
    expectedCount = whole;

  if (expectedError == 0) {
    Require(run.returned, "a readable FILES.RA did not return");
  } else {
    Require(run.ended && run.exitCode == 0, "a failing reading did not end through an error screen");
    Require(ErrorCodeShown() == expectedError, "the wrong error screen");
    const std::optional<Bytes> saved = fuzzing::ReadFile("DV.CFG");
    Require(saved && saved->size() == config::kConfigRecordSize &&
                std::memcmp(saved->data(), config::RecordBytes(config::ConfigRecord), saved->size()) == 0,
            "the error screen did not save the record in memory");
  }
  if (expectedError == 0 || expectedError == 8) {
    Require(static_cast<std::size_t>(config::AreaCount) == expectedCount, "AreaCount is not the records read");
    const std::size_t named = expectedCount < whole ? expectedCount : whole;
    for (std::size_t i = 1; i <= named; ++i) {
      const std::uint8_t* record = file + (i - 1) * recordSize;
      std::size_t length = record[nameOffset];
      if (length > 40) length = 40;
      const std::string_view expected(reinterpret_cast<const char*>(record + nameOffset + 1), length);
      Require(config::AreaTable[static_cast<int>(i)].View() == expected, "an area name is not its record's");
    }
  }
  return 0;
}
