#pragma once
// The configuration record: the one record of DV.CFG, 3456 bytes, no gaps,
// numbers little-endian, exactly as the list generator reads it.
#include <array>
#include <cstddef>
#include <cstdint>

#include "base/counted_string.h"

namespace config {

using base::CountedString;

// The six-byte real of the two version fields, kept as its bytes.
using Real48 = std::array<std::uint8_t, 6>;
inline constexpr Real48 kReal1_0 = {0x81, 0, 0, 0, 0, 0};
inline constexpr Real48 kReal2_0 = {0x82, 0, 0, 0, 0, 0};
inline constexpr Real48 kReal1_30 = {0x81, 0x66, 0x66, 0x66, 0x66, 0x26};

// A 16-bit signed integer stored little-endian whatever the host.
struct Le16 {
  std::uint8_t bytes[2];
  std::int16_t Get() const { return static_cast<std::int16_t>(bytes[0] | (bytes[1] << 8)); }
  void Set(std::int16_t v) {
    bytes[0] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) & 0xFF);
    bytes[1] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) >> 8);
  }
};

inline constexpr int kLists = 10;
inline constexpr int kAreasPerList = 255;

struct ConfigRecordLayout {
  Real48 VersionStamp;
  Real48 RaVersion;
  CountedString<55> RaPath;
  CountedString<55> BannerFile;
  std::uint8_t AreaTags[kLists][kAreasPerList];  // [list - 1][area - 1]
  CountedString<60> ListFiles[kLists];           // [list - 1]
  CountedString<55> NewFilesList;
  Le16 DaysBack;
  CountedString<55> MissingText;
  Le16 StatisticsMode;
  CountedString<55> LogFile;

  // The tag flag of an area (1 to 255) in a list (1 to 10).
  std::uint8_t& AreaTag(int list, int area) { return AreaTags[list - 1][area - 1]; }
  CountedString<60>& ListFile(int list) { return ListFiles[list - 1]; }
};

inline constexpr std::size_t kConfigRecordSize = 3456;

static_assert(sizeof(ConfigRecordLayout) == kConfigRecordSize);
static_assert(alignof(ConfigRecordLayout) == 1);
static_assert(offsetof(ConfigRecordLayout, VersionStamp) == 0);
static_assert(offsetof(ConfigRecordLayout, RaVersion) == 6);
static_assert(offsetof(ConfigRecordLayout, RaPath) == 12);
static_assert(offsetof(ConfigRecordLayout, BannerFile) == 68);
static_assert(offsetof(ConfigRecordLayout, AreaTags) == 124);
static_assert(offsetof(ConfigRecordLayout, ListFiles) == 2674);
static_assert(offsetof(ConfigRecordLayout, NewFilesList) == 3284);
static_assert(offsetof(ConfigRecordLayout, DaysBack) == 3340);
static_assert(offsetof(ConfigRecordLayout, MissingText) == 3342);
static_assert(offsetof(ConfigRecordLayout, StatisticsMode) == 3398);
static_assert(offsetof(ConfigRecordLayout, LogFile) == 3400);

extern ConfigRecordLayout ConfigRecord;

// The record as the bytes that go to the file.
inline std::uint8_t* RecordBytes(ConfigRecordLayout& r) { return reinterpret_cast<std::uint8_t*>(&r); }

}  // namespace config
