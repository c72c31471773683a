/*
 * Converts between a flat byte string and a SessionInput, in both directions. One read position
 * runs through the four sections and on into the keys, so decoding and encoding must handle the
 * sections in the same order. Decoding accepts input of any length: choices that are absent read
 * as zero, and sections that are absent come out empty.
 */
#include "session_input.h"

namespace fuzzing {

namespace {

// A kind of the two bits; the default record is for DV.CFG only, elsewhere
// it reads as bytes.
FileKind KindOf(unsigned bits, bool record) {
  // Two bits give 0 to 3, and each of these is an enumerator.
  const auto kind = static_cast<FileKind>(bits & 3);
  return (kind == FileKind::kDefaultRecord && !record) ? FileKind::kBytes : kind;
}

std::vector<std::uint8_t> TakeSection(const std::uint8_t* data, std::size_t size, std::size_t& pos) {
  // A single leftover byte cannot hold a length. It is dropped, not read as a key, and everything
  // after it comes out empty.
  if (pos + 2 > size) {
    pos = size;
    return {};
  }
  std::size_t length = data[pos] | (data[pos + 1] << 8);
  pos += 2;
  if (length > size - pos) length = size - pos;
  std::vector<std::uint8_t> bytes(data + pos, data + pos + length);
  pos += length;
  return bytes;
}

void PutSection(std::vector<std::uint8_t>& out, const std::vector<std::uint8_t>& bytes) {
  out.push_back(static_cast<std::uint8_t>(bytes.size() & 0xFF));
  out.push_back(static_cast<std::uint8_t>(bytes.size() >> 8));
  out.insert(out.end(), bytes.begin(), bytes.end());
}

}  // namespace

SessionInput DecodeSession(const std::uint8_t* data, std::size_t size) {
  SessionInput in;
  // A first byte of 0x25 gives kMissing (low bits 01), pointRaPathHere set, no trailing backslash
  // and raVersion 2.
  const std::uint8_t a = size > 0 ? data[0] : 0;
  const std::uint8_t b = size > 1 ? data[1] : 0;
  in.dvCfg = KindOf(a, true);
  in.pointRaPathHere = (a & 4) != 0;
  in.trailingBackslash = (a & 8) != 0;
  in.raVersion = (a >> 4) & 3;
  in.filesRa = KindOf(b, false);
  in.areaCfg = KindOf(b >> 2, false);
  in.statCfg = KindOf(b >> 4, false);
  std::size_t pos = size < 2 ? size : 2;
  in.dvCfgBytes = TakeSection(data, size, pos);
  in.filesRaBytes = TakeSection(data, size, pos);
  in.areaCfgBytes = TakeSection(data, size, pos);
  in.statCfgBytes = TakeSection(data, size, pos);
  while (pos < size) {
    // A 0 as the very last byte has no scan code behind it, so it becomes an ordinary key of code
    // 0.
    if (data[pos] == 0 && pos + 1 < size) {
      in.keys.push_back({data[pos + 1], true});
      pos += 2;
    } else {
      in.keys.push_back({data[pos], false});
      ++pos;
    }
  }
  return in;
}

std::vector<std::uint8_t> EncodeSession(const SessionInput& in) {
  std::vector<std::uint8_t> out;
  out.push_back(static_cast<std::uint8_t>(static_cast<unsigned>(in.dvCfg) | (in.pointRaPathHere ? 4 : 0) |
                                          (in.trailingBackslash ? 8 : 0) | ((in.raVersion & 3) << 4)));
  // kDefaultRecord in one of these three fields comes back from DecodeSession as kBytes.
  out.push_back(static_cast<std::uint8_t>(static_cast<unsigned>(in.filesRa) | (static_cast<unsigned>(in.areaCfg) << 2) |
                                          (static_cast<unsigned>(in.statCfg) << 4)));
  PutSection(out, in.dvCfgBytes);
  PutSection(out, in.filesRaBytes);
  PutSection(out, in.areaCfgBytes);
  PutSection(out, in.statCfgBytes);
  for (const platform::KeyEvent& key : in.keys) {
    if (key.extended) out.push_back(0);
    out.push_back(key.code);
  }
  return out;
}

}  // namespace fuzzing
