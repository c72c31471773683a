#pragma once
// The two record layouts of Remote-Access's FILES.RA, as far as the editor
// reads them: a fixed record size and where the area name's length byte
// stands.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/config_record.h"

namespace config {

enum class RaLayout { k1xx, k2xx };

// The layout that a RaVersion stands for: exactly 1.0 is 1.xx, exactly 2.0
// is 2.xx. A six-byte real equals 1.0 or 2.0 only in exactly the bytes of
// that constant (any other exponent, mantissa bit or sign is another number,
// and zero is neither), so comparing the bytes compares the numbers. Any
// other value (a damaged file) has no layout and reads no areas.
std::optional<RaLayout> LayoutOf(const Real48& raVersion);

struct AreaRecordShape {
  std::size_t size;        // bytes per record
  std::size_t nameOffset;  // offset of the name's length byte
};

constexpr AreaRecordShape AreaRecordShapeOf(RaLayout layout) {
  return layout == RaLayout::k1xx ? AreaRecordShape{126, 0} : AreaRecordShape{168, 4};
}

inline constexpr std::size_t kLargestAreaRecord = 168;
// The longest area name the editor keeps of a record.
inline constexpr std::size_t kAreaNameLength = 40;

// The area name of one whole record, cut to 40 characters. The length byte
// comes from the file, so it is also held to the characters the record has.
std::string_view AreaNameIn(const std::uint8_t* record, AreaRecordShape shape);

// A FILES.RA with one record per name, every other byte the filler; for the
// sample BBS, seed files and tests (the editor itself never writes one).
std::vector<unsigned char> EncodeAreaRecords(RaLayout layout, const std::vector<std::string>& names,
                                             unsigned char filler = 0);

}  // namespace config
