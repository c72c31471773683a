#pragma once
// The configuration record as plain text, one setting a line, for scripts,
// backups and diffs: written by dvcfg --print and read back by dvcfg --apply.
// The text is UTF-8: every character byte is shown as its code page 437
// glyph, so no control character is ever in it.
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
// part of it). Read back, the "List N Area A" lines are information only;
// blank lines and lines beginning with "#" are ignored; a line ends at LF,
// CR LF or CR. The key table in config_text.cpp serves both directions, so
// every text written reads back to the same value.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/config_record.h"

namespace config {

// The words of the two stepped settings, as the Miscellaneous screen shows
// them (padded there to kSteppedWidth, so that each covers the one before)
// and the text writes them (without the padding).
inline constexpr std::size_t kSteppedWidth = 10;
// "Nowhere", "At the END", "Everywhere" for the modes 0 to 2; empty for any
// other (a damaged value has no word).
std::string_view StatisticsWord(std::int16_t mode);
// "1.xx" for exactly 1.0, "2.xx" for any other value.
std::string_view RaVersionWord(const Real48& version);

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

// What is wrong with one line of a text read back.
struct TextFault {
  int line = 0;  // counted from 1
  std::string what;
};

// The most faults that are gathered: enough to mend a file in one go, few
// enough to read.
inline constexpr std::size_t kMaxTextFaults = 10;

// Reads a text back into record, as a patch: a setting the text names takes
// its value, every other one keeps its bytes. A value equal to the one the
// record shows changes no byte (the bytes behind a text's length included);
// a changed text is written over the old characters in place, as the line
// editor does. Each value is checked as the screens would take it. When any
// line is at fault, record is left as it was and the faults are returned
// (at most kMaxTextFaults, in line order).
std::vector<TextFault> ApplyConfigText(std::string_view text, ConfigRecordLayout& record);

}  // namespace config
