#pragma once
// The input of the whole-session fuzz target: which files the BBS
// directory holds, their bytes, and the keys typed. Shared by the target,
// which decodes it, and by the seed maker, which encodes it.
//
// Layout: two bytes of choices; four sections DV.CFG, FILES.RA, AREA.CFG,
// STAT.CFG, each a 16-bit little-endian length and that many bytes (a
// length past the end of the input takes what is left); then the keys, one
// byte each, where a 0 makes the next byte an extended key's scan code.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/backend.h"

namespace fuzzing {

// What stands where a file should be.
enum class FileKind : std::uint8_t { kBytes = 0, kMissing = 1, kDirectory = 2, kDefaultRecord = 3 };

struct SessionInput {
  FileKind dvCfg = FileKind::kBytes;  // kDefaultRecord: the editor's defaults
  bool pointRaPathHere = false;       // RaPath := the Remote-Access directory
  bool trailingBackslash = false;     // ... written with a backslash at its end
  std::uint8_t raVersion = 0;         // 1: 1.0, 2: 2.0, else as the bytes have it
  FileKind filesRa = FileKind::kBytes;
  FileKind areaCfg = FileKind::kBytes;
  FileKind statCfg = FileKind::kBytes;
  std::vector<std::uint8_t> dvCfgBytes, filesRaBytes, areaCfgBytes, statCfgBytes;
  std::vector<platform::KeyEvent> keys;
};

SessionInput DecodeSession(const std::uint8_t* data, std::size_t size);
std::vector<std::uint8_t> EncodeSession(const SessionInput& input);

}  // namespace fuzzing
