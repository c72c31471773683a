#include "config/config_text.h"

#include <cstddef>
#include <map>
#include <optional>

#include "platform/page/cp437.h"
#include "platform/program_end.h"

namespace config {
namespace {

// ---- The keys: one table for writing and reading -------------------------

enum class Section { kMiscellaneous, kListsFilenames, kListsManagement };

constexpr std::string_view kSectionNames[] = {"Miscellaneous", "Lists Filenames", "Lists Management"};

std::string_view NameOf(Section s) { return kSectionNames[static_cast<int>(s)]; }

// How a field's value is shown and read.
enum class Kind {
  kText,        // a counted string of code page 437 characters
  kDaysBack,    // a 16-bit integer, any the record can hold
  kStatistics,  // the Miscellaneous screen's three texts, or a damaged number
  kRaVersion,   // "1.xx" for exactly 1.0, "2.xx" for any other value
  kTags,        // one list's row of area tags, as numbers and ranges
};

struct Key {
  Section section;
  std::string name;
  Kind kind;
  std::size_t offset;    // where the field lies in the record
  std::size_t capacity;  // of a text
};

constexpr std::size_t kListFileSize = sizeof(CountedString<60>);

std::vector<Key> MakeKeys() {
  using S = Section;
  using R = ConfigRecordLayout;
  std::vector<Key> keys = {
      {S::kMiscellaneous, "RA Path", Kind::kText, offsetof(R, RaPath), 55},
      {S::kMiscellaneous, "Banner", Kind::kText, offsetof(R, BannerFile), 55},
      {S::kMiscellaneous, "New Files", Kind::kText, offsetof(R, NewFilesList), 55},
      {S::kMiscellaneous, "Days Back", Kind::kDaysBack, offsetof(R, DaysBack), 0},
      {S::kMiscellaneous, "Missing", Kind::kText, offsetof(R, MissingText), 55},
      {S::kMiscellaneous, "Statistics", Kind::kStatistics, offsetof(R, StatisticsMode), 0},
      {S::kMiscellaneous, "RA Version", Kind::kRaVersion, offsetof(R, RaVersion), 0},
      {S::kMiscellaneous, "Log-File", Kind::kText, offsetof(R, LogFile), 55},
  };
  for (int list = 1; list <= kLists; ++list)
    keys.push_back({S::kListsFilenames, "List " + std::to_string(list), Kind::kText,
                    offsetof(R, ListFiles) + kListFileSize * (list - 1), 60});
  for (int list = 1; list <= kLists; ++list)
    keys.push_back({S::kListsManagement, "List " + std::to_string(list) + " Areas", Kind::kTags,
                    offsetof(R, AreaTags) + kAreasPerList * (list - 1), 0});
  return keys;
}

const std::vector<Key>& Keys() {
  static const std::vector<Key> keys = MakeKeys();
  return keys;
}

const std::uint8_t* FieldOf(const ConfigRecordLayout& r, const Key& k) {
  return reinterpret_cast<const std::uint8_t*>(&r) + k.offset;
}
std::uint8_t* FieldOf(ConfigRecordLayout& r, const Key& k) { return RecordBytes(r) + k.offset; }

// A counted string's characters, its length byte held to the capacity as
// every screen holds it.
std::string_view TextOf(const std::uint8_t* field, std::size_t capacity) {
  const std::size_t length = field[0] <= capacity ? field[0] : capacity;
  return {reinterpret_cast<const char*>(field + 1), length};
}

// The record's own 16-bit fields at their offsets.
std::int16_t Int16Of(const std::uint8_t* field) { return reinterpret_cast<const Le16*>(field)->Get(); }
void SetInt16(std::uint8_t* field, std::int16_t v) { reinterpret_cast<Le16*>(field)->Set(v); }

constexpr std::string_view kStatisticsTexts[3] = {"Nowhere", "At the END", "Everywhere"};
constexpr std::string_view kVersionTexts[2] = {"1.xx", "2.xx"};

// A mode outside 0 to 2 has no word on the screen (it shows nothing there);
// here it is its number, so that a damaged value is still seen and reads
// back as itself.
std::string StatisticsText(std::int16_t mode) {
  const std::string_view word = StatisticsWord(mode);
  return word.empty() ? std::to_string(mode) : std::string(word);
}

void AddLine(std::string& out, std::string_view key, std::string_view utf8Value) {
  out += key;
  out += " =";
  if (!utf8Value.empty()) {
    out += ' ';
    out += utf8Value;
  }
  out += '\n';
}

std::string Shown(const ConfigRecordLayout& r, const Key& k) {
  const std::uint8_t* field = FieldOf(r, k);
  switch (k.kind) {
    case Kind::kText: return GlyphText(TextOf(field, k.capacity));
    case Kind::kDaysBack: return std::to_string(Int16Of(field));
    case Kind::kStatistics: return StatisticsText(Int16Of(field));
    case Kind::kRaVersion: return std::string(RaVersionWord(r.RaVersion));
    case Kind::kTags: return TagRanges(*reinterpret_cast<const std::uint8_t(*)[kAreasPerList]>(field));
  }
  return {};
}

// ---- Characters -----------------------------------------------------------

// One UTF-8 character from at; nullopt for a byte sequence that is none
// (overlong forms, surrogates and values beyond U+10FFFF included).
std::optional<char32_t> NextCodePoint(std::string_view s, std::size_t& at) {
  const unsigned char first = static_cast<unsigned char>(s[at]);
  if (first < 0x80) {
    ++at;
    return first;
  }
  int more;
  char32_t cp;
  char32_t least;
  if ((first & 0xE0) == 0xC0) {
    more = 1, cp = first & 0x1F, least = 0x80;
  } else if ((first & 0xF0) == 0xE0) {
    more = 2, cp = first & 0x0F, least = 0x800;
  } else if ((first & 0xF8) == 0xF0) {
    more = 3, cp = first & 0x07, least = 0x10000;
  } else {
    return std::nullopt;
  }
  if (at + more >= s.size()) return std::nullopt;
  for (int i = 1; i <= more; ++i) {
    const unsigned char c = static_cast<unsigned char>(s[at + i]);
    if ((c & 0xC0) != 0x80) return std::nullopt;
    cp = (cp << 6) | (c & 0x3F);
  }
  if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
  at += more + 1;
  return cp;
}

std::string CodePointName(char32_t cp) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string digits;
  for (char32_t v = cp; v != 0 || digits.size() < 4; v >>= 4) digits.insert(digits.begin(), kHex[v & 0xF]);
  return "U+" + digits;
}

// The byte whose glyph the code point is: printable ASCII itself, every
// picture, letter and frame piece its byte (the pictures of 1 to 31 and 127
// too, which typed input does not map back), the no-break space 255; -1 for
// a control character or one code page 437 has no glyph for.
int GlyphByte(char32_t cp) {
  if (cp >= 0x20 && cp < 0x7F) return static_cast<int>(cp);
  if (cp == 0xA0) return 255;
  static const std::map<char32_t, int> pictures = [] {
    std::map<char32_t, int> m;
    for (int b = 1; b < 255; ++b)
      if (platform::Cp437ToUnicode(static_cast<std::uint8_t>(b)) >= 0x80)
        m.emplace(platform::Cp437ToUnicode(static_cast<std::uint8_t>(b)), b);
    return m;
  }();
  const auto found = pictures.find(cp);
  return found == pictures.end() ? -1 : found->second;
}

// The code page 437 bytes of a UTF-8 value, or what is wrong with it. A
// control character is no glyph: the text never holds one.
bool Cp437Of(std::string_view utf8, std::string& out, std::string& what) {
  out.clear();
  for (std::size_t at = 0; at < utf8.size();) {
    const std::optional<char32_t> cp = NextCodePoint(utf8, at);
    if (!cp) {
      what = "the text is not valid UTF-8";
      return false;
    }
    const int byte = GlyphByte(*cp);
    if (byte < 0) {
      what = (*cp < 0x20 || *cp == 0x7F ? "control character " : "character ") + CodePointName(*cp) +
             " is not one of code page 437's glyphs";
      return false;
    }
    out += static_cast<char>(byte);
  }
  return true;
}

// ---- Values ---------------------------------------------------------------

bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// A whole number in decimal, an optional minus in front; nullopt when the
// text is none or lies outside [lowest, highest].
std::optional<long> NumberIn(std::string_view s, long lowest, long highest) {
  const bool negative = !s.empty() && s[0] == '-';
  if (negative) s.remove_prefix(1);
  if (!AllDigits(s)) return std::nullopt;
  long v = 0;
  for (char c : s) {
    v = v * 10 + (c - '0');
    if (v > 100000) return std::nullopt;
  }
  if (negative) v = -v;
  if (v < lowest || v > highest) return std::nullopt;
  return v;
}

std::string Quoted(std::string_view key) { return std::string("\"").append(platform::PrintableName(key)).append("\""); }

// One stepped value's text: the text as written, or the screen's own,
// padded to its field's width.
int SteppedIndex(std::string_view value, const std::string_view* texts, int count) {
  for (int i = 0; i < count; ++i) {
    if (value == texts[i]) return i;
    std::string padded(texts[i]);
    padded.resize(kSteppedWidth, ' ');
    if (value == padded) return i;
  }
  return -1;
}

std::string SetText(std::uint8_t* field, const Key& k, std::string_view value) {
  std::string bytes, what;
  if (!Cp437Of(value, bytes, what)) return what;
  if (bytes.size() > k.capacity)
    return Quoted(k.name) + " is " + std::to_string(bytes.size()) + " characters long; the field holds " +
           std::to_string(k.capacity);
  // Over the old characters, as the line editor writes: what lies behind
  // the new length stays.
  for (std::size_t i = 0; i < bytes.size(); ++i) field[1 + i] = static_cast<std::uint8_t>(bytes[i]);
  field[0] = static_cast<std::uint8_t>(bytes.size());
  return {};
}

std::string SetDaysBack(std::uint8_t* field, const Key& k, std::string_view value) {
  const std::optional<long> v = NumberIn(value, -32768, 32767);
  if (!v) return Quoted(k.name) + " takes a whole number from -32768 to 32767";
  SetInt16(field, static_cast<std::int16_t>(*v));
  return {};
}

std::string SetStatistics(std::uint8_t* field, const Key& k, std::string_view value) {
  const int index = SteppedIndex(value, kStatisticsTexts, 3);
  if (index >= 0) {
    SetInt16(field, static_cast<std::int16_t>(index));
    return {};
  }
  // The number that a damaged mode is written as reads back as itself.
  const std::optional<long> v = NumberIn(value, -32768, 32767);
  if (v && (*v < 0 || *v > 2)) {
    SetInt16(field, static_cast<std::int16_t>(*v));
    return {};
  }
  return Quoted(k.name) + " takes Nowhere, At the END or Everywhere";
}

std::string SetRaVersion(std::uint8_t* field, const Key& k, std::string_view value) {
  const int index = SteppedIndex(value, kVersionTexts, 2);
  if (index < 0) return Quoted(k.name) + " takes 1.xx or 2.xx";
  const Real48& v = index == 0 ? kReal1_0 : kReal2_0;
  for (std::size_t i = 0; i < v.size(); ++i) field[i] = v[i];
  return {};
}

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// "1-4, 7, 12": the areas of one list. An area that stays tagged keeps its
// byte, whatever non-zero value it is; a newly tagged one gets 1, as the
// Lists Management screen writes.
std::string SetTags(std::uint8_t* field, const Key& k, std::string_view value) {
  bool wanted[kAreasPerList] = {};
  std::string_view rest = value;
  bool more = !Trimmed(value).empty();  // an empty value clears the list
  while (more) {
    const std::size_t comma = rest.find(',');
    more = comma != std::string_view::npos;
    const std::string_view item = Trimmed(rest.substr(0, comma));
    if (more) rest.remove_prefix(comma + 1);
    const std::size_t dash = item.find('-');
    const std::string_view from = Trimmed(item.substr(0, dash));
    const std::string_view to = dash == std::string_view::npos ? from : Trimmed(item.substr(dash + 1));
    if (!AllDigits(from) || !AllDigits(to))
      return Quoted(k.name) + " takes area numbers and ranges such as 1-4, 7, 12";
    const std::optional<long> first = NumberIn(from, 1, kAreasPerList);
    const std::optional<long> last = NumberIn(to, 1, kAreasPerList);
    if (!first || !last)
      return Quoted(k.name) + ": area " + std::string(first ? to : from) + " is outside 1-" +
             std::to_string(kAreasPerList);
    if (*first > *last) return Quoted(k.name) + ": the range " + std::string(item) + " runs backwards";
    for (long a = *first; a <= *last; ++a) wanted[a - 1] = true;
  }
  for (int a = 0; a < kAreasPerList; ++a) {
    if (!wanted[a]) field[a] = 0;
    else if (field[a] == 0) field[a] = 1;
  }
  return {};
}

std::string SetValue(ConfigRecordLayout& r, const Key& k, std::string_view value) {
  std::uint8_t* field = FieldOf(r, k);
  switch (k.kind) {
    case Kind::kText: return SetText(field, k, value);
    case Kind::kDaysBack: return SetDaysBack(field, k, value);
    case Kind::kStatistics: return SetStatistics(field, k, value);
    case Kind::kRaVersion: return SetRaVersion(field, k, value);
    case Kind::kTags: return SetTags(field, k, value);
  }
  return {};
}

// ---- Lines ----------------------------------------------------------------

// The key a line names, found by its name in the table. Numbered keys are
// taken apart first, so that a number out of range is named as such and
// "List 01" is list 1.
struct Found {
  const Key* key = nullptr;
  bool areaName = false;  // a "List N Area A" line: information only
  std::string what;       // why no key, when none
};

std::optional<long> LeadingNumber(std::string_view& s) {
  std::size_t n = 0;
  while (n < s.size() && s[n] >= '0' && s[n] <= '9') ++n;
  if (n == 0) return std::nullopt;
  long v = 0;
  for (std::size_t i = 0; i < n; ++i) v = v > 100000 ? v : v * 10 + (s[i] - '0');
  s.remove_prefix(n);
  return v;
}

const Key* KeyNamed(std::string_view name) {
  for (const Key& k : Keys())
    if (k.name == name) return &k;
  return nullptr;
}

Found FindKey(std::string_view name) {
  Found found;
  found.key = KeyNamed(name);
  if (found.key != nullptr) return found;
  const Found unknown{nullptr, false, "unknown key " + Quoted(name)};
  std::string_view rest = name;
  if (rest.substr(0, 5) != "List ") return unknown;
  rest.remove_prefix(5);
  const std::optional<long> list = LeadingNumber(rest);
  if (!list) return unknown;
  std::string_view suffix;
  std::optional<long> area;
  if (rest == " Areas") {
    suffix = rest;
  } else if (rest.substr(0, 6) == " Area ") {
    rest.remove_prefix(6);
    area = LeadingNumber(rest);
    if (!area || !rest.empty()) return unknown;
  } else if (!rest.empty()) {
    return unknown;
  }
  if (*list < 1 || *list > kLists)
    return {nullptr, false, Quoted(name) + ": list " + std::to_string(*list) + " is outside 1-" + std::to_string(kLists)};
  if (area) {
    if (*area < 1 || *area > kAreasPerList)
      return {nullptr, true,
              Quoted(name) + ": area " + std::to_string(*area) + " is outside 1-" + std::to_string(kAreasPerList)};
    return {nullptr, true, {}};
  }
  found.key = KeyNamed("List " + std::to_string(*list) + std::string(suffix));
  return found;
}

// The lines of the text: each ends at LF, CR LF or CR, as a text file's
// lines do; a leading byte order mark (Windows editors write one) is no
// part of the first.
std::vector<std::string_view> LinesOf(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n' && text[i] != '\r') continue;
    lines.push_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

bool IsBlank(std::string_view line) {
  for (char c : line)
    if (c != ' ' && c != '\t') return false;
  return true;
}

// The reading of one text: where it stands and what it found.
struct Reading {
  ConfigRecordLayout& record;
  std::vector<TextFault> faults;
  std::optional<Section> section;
  bool inUnknownSection = false;
  std::map<const Key*, int> seen;  // key -> the line that set it
};

void Fault(Reading& r, int line, std::string what) {
  if (r.faults.size() < kMaxTextFaults) r.faults.push_back({line, std::move(what)});
}

void ReadSection(Reading& r, int line, std::string_view text) {
  const std::string_view trimmed = Trimmed(text);
  for (int s = 0; s < 3; ++s) {
    if (trimmed == std::string("[").append(kSectionNames[s]).append("]")) {
      r.section = static_cast<Section>(s);
      r.inUnknownSection = false;
      return;
    }
  }
  Fault(r, line, "unknown section " + Quoted(trimmed));
  // Its keys are not judged one by one: the section is the mistake.
  r.section.reset();
  r.inUnknownSection = true;
}

void ReadSetting(Reading& r, int line, std::string_view text) {
  const std::size_t equals = text.find('=');
  if (equals == std::string_view::npos) {
    Fault(r, line, "no \"=\": a line is [Section], Key = value, a # comment or blank");
    return;
  }
  if (r.inUnknownSection) return;
  const std::string_view name = Trimmed(text.substr(0, equals));
  std::string_view value = text.substr(equals + 1);
  if (!value.empty() && value[0] == ' ') value.remove_prefix(1);

  const Found found = FindKey(name);
  if (!found.what.empty()) {
    Fault(r, line, found.what);
    return;
  }
  const Section home = found.areaName ? Section::kListsManagement : found.key->section;
  if (r.section != home) {
    Fault(r, line, Quoted(name) + " belongs in [" + std::string(NameOf(home)) + "]");
    return;
  }
  if (found.areaName) return;  // an area's name comes from FILES.RA, not from here
  const auto [at, first] = r.seen.emplace(found.key, line);
  if (!first) {
    Fault(r, line, Quoted(found.key->name) + " is given twice (first on line " + std::to_string(at->second) + ")");
    return;
  }
  // The value the record shows already changes nothing, not even the bytes
  // that showing it leaves out.
  if (value == Shown(r.record, *found.key)) return;
  std::string what = SetValue(r.record, *found.key, value);
  if (!what.empty()) Fault(r, line, std::move(what));
}

}  // namespace

std::string_view StatisticsWord(std::int16_t mode) { return mode >= 0 && mode <= 2 ? kStatisticsTexts[mode] : ""; }

// As the screen shows it: only exactly 1.0 is 1.xx.
std::string_view RaVersionWord(const Real48& version) { return kVersionTexts[version == kReal1_0 ? 0 : 1]; }

std::string GlyphText(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  for (unsigned char c : cp437) platform::AppendUtf8(out, platform::Cp437ToUnicode(c));
  return out;
}

std::string TagRanges(const std::uint8_t (&tags)[kAreasPerList]) {
  std::string out;
  int area = 1;
  while (area <= kAreasPerList) {
    if (tags[area - 1] == 0) {
      ++area;
      continue;
    }
    const int first = area;
    while (area < kAreasPerList && tags[area] != 0) ++area;  // tags[area] is area + 1
    if (!out.empty()) out += ", ";
    out += std::to_string(first);
    if (area > first) {
      out += '-';
      out += std::to_string(area);
    }
    ++area;
  }
  return out;
}

std::string ConfigText(const ConfigRecordLayout& r, const std::vector<std::string>* areaNames) {
  std::string out;
  std::optional<Section> section;
  for (const Key& k : Keys()) {
    if (section != k.section) {
      if (section) out += '\n';
      section = k.section;
      out.append("[").append(NameOf(k.section)).append("]\n");
    }
    AddLine(out, k.name, Shown(r, k));
    if (k.kind != Kind::kTags || areaNames == nullptr) continue;
    // A tag beyond the areas that FILES.RA holds names no area: it stays in
    // the numbers above but has no name line.
    const std::uint8_t* tags = FieldOf(r, k);
    const std::string stem = k.name.substr(0, k.name.size() - std::string_view(" Areas").size());
    const int named = static_cast<int>(areaNames->size());
    for (int area = 1; area <= kAreasPerList && area <= named; ++area)
      if (tags[area - 1] != 0) AddLine(out, stem + " Area " + std::to_string(area), GlyphText((*areaNames)[area - 1]));
  }
  return out;
}

std::vector<TextFault> ApplyConfigText(std::string_view text, ConfigRecordLayout& record) {
  // Character 26 ends a DOS text, as it ends the design files.
  const std::size_t end = text.find('\x1A');
  if (end != std::string_view::npos) text = text.substr(0, end);

  ConfigRecordLayout changed = record;
  Reading r{changed, {}, std::nullopt, false, {}};
  int number = 0;
  for (const std::string_view line : LinesOf(text)) {
    ++number;
    if (r.faults.size() >= kMaxTextFaults) break;
    if (IsBlank(line) || line[0] == '#') continue;
    if (line[0] == '[') ReadSection(r, number, line);
    else ReadSetting(r, number, line);
  }
  if (r.faults.empty()) record = changed;
  return r.faults;
}

}  // namespace config
