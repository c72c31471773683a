/*
 * Chooses a record layout from the version number and takes area names out of, or puts them into,
 * fixed-size records, where a length byte at nameOffset precedes the characters.
 */
#include "config/area_record.h"

#include <algorithm>

namespace config {

std::optional<RaLayout> LayoutOf(const Real48& raVersion) {
  if (raVersion == kReal1_0) return RaLayout::k1xx;
  if (raVersion == kReal2_0) return RaLayout::k2xx;
  return std::nullopt;
}

// The view points into record, so the name must be copied before that buffer is reused, as
// ReadAreas does.
std::string_view AreaNameIn(const std::uint8_t* record, AreaRecordShape shape) {
  const std::size_t room = shape.size - shape.nameOffset - 1;
  const std::size_t length = std::min<std::size_t>({record[shape.nameOffset], room, kAreaNameLength});
  return {reinterpret_cast<const char*>(record + shape.nameOffset + 1), length};
}

std::vector<unsigned char> EncodeAreaRecords(RaLayout layout, const std::vector<std::string>& names,
                                             unsigned char filler) {
  const AreaRecordShape shape = AreaRecordShapeOf(layout);
  std::vector<unsigned char> bytes(shape.size * names.size(), filler);
  for (std::size_t i = 0; i < names.size(); ++i) {
    unsigned char* record = bytes.data() + i * shape.size;
    const std::size_t n = std::min<std::size_t>(names[i].size(), shape.size - shape.nameOffset - 1);
    // The length is stored up to 255 even if fewer characters fit: a 130-character name in a
    // 126-byte record stores 130 but copies 125.
    record[shape.nameOffset] = static_cast<unsigned char>(std::min<std::size_t>(names[i].size(), 255));
    std::copy_n(names[i].begin(), n, record + shape.nameOffset + 1);
  }
  return bytes;
}

}  // namespace config
