#pragma once
// The configuration record as plain text, one setting a line, for scripts,
// backups and diffs (dvcfg --print). The text is UTF-8: every character byte
// is shown as its code page 437 glyph, so no control character is ever in it.
//
//   [Miscellaneous]            the eight settings, as that screen shows them
//   RA Path = C:\RA
//   ...
//
//   [Lists Filenames]          the ten list file names
//   List 1 = C:\LISTS\ALLFILES.TXT
//   ...
//
//   [Lists Management]         per list: its tagged areas, then their names
//   List 1 Areas = 1-4, 7, 12
//   List 1 Area 1 = Uploads
//   ...
//
// A line is its key, " =", and, when the value is not empty, one blank and
// the value up to the end of the line (blanks at either end of a value are
// part of it).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/area_record.h"
#include "config/config_record.h"

namespace config {

// UTF-8 of code page 437 bytes: each byte its glyph as the PC shows it,
// 1 to 31 and 127 as their pictures, 0 and 255 as a blank.
std::string GlyphText(std::string_view cp437);

// The tagged areas of one list row (areas 1 to 255, any byte but 0 a tag) as
// numbers and ranges: "1-4, 7, 12"; empty when none is tagged.
std::string TagRanges(const std::uint8_t (&tags)[kAreasPerList]);

// The whole text. areaNames, when given, are the names of the areas of
// FILES.RA (area i at index i - 1, as code page 437 bytes): each tagged area
// that has one gets a line with its name; without it the areas are numbers only.
std::string ConfigText(const ConfigRecordLayout& record, const std::vector<std::string>* areaNames);

}  // namespace config
