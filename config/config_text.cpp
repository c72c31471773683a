#include "config/config_text.h"

#include "platform/page/cp437.h"

namespace config {
namespace {

// One "key = value" line; an empty value leaves no blank at the line's end.
void AddLine(std::string& out, std::string_view key, std::string_view utf8Value) {
  out += key;
  out += " =";
  if (!utf8Value.empty()) {
    out += ' ';
    out += utf8Value;
  }
  out += '\n';
}

// A counted string's characters, its length byte held to the capacity as
// every screen holds it.
template <std::size_t N>
std::string Shown(const CountedString<N>& s) {
  return GlyphText(s.View());
}

// The Miscellaneous screen's value texts without the blanks it pads them
// with to cover an earlier, longer one. A mode outside 0 to 2 has no text on
// the screen (it shows nothing there); here it is its number, so that a
// damaged value is still seen.
std::string StatisticsText(std::int16_t mode) {
  switch (mode) {
    case 0: return "Nowhere";
    case 1: return "At the END";
    case 2: return "Everywhere";
    default: return std::to_string(mode);
  }
}

}  // namespace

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
  std::string out = "[Miscellaneous]\n";
  AddLine(out, "RA Path", Shown(r.RaPath));
  AddLine(out, "Banner", Shown(r.BannerFile));
  AddLine(out, "New Files", Shown(r.NewFilesList));
  AddLine(out, "Days Back", std::to_string(r.DaysBack.Get()));
  AddLine(out, "Missing", Shown(r.MissingText));
  AddLine(out, "Statistics", StatisticsText(r.StatisticsMode.Get()));
  // As the screen shows it: only exactly 1.0 is 1.xx.
  AddLine(out, "RA Version", r.RaVersion == kReal1_0 ? "1.xx" : "2.xx");
  AddLine(out, "Log-File", Shown(r.LogFile));

  out += "\n[Lists Filenames]\n";
  for (int list = 1; list <= kLists; ++list)
    AddLine(out, "List " + std::to_string(list), Shown(r.ListFiles[list - 1]));

  out += "\n[Lists Management]\n";
  for (int list = 1; list <= kLists; ++list) {
    const std::string key = "List " + std::to_string(list);
    AddLine(out, key + " Areas", TagRanges(r.AreaTags[list - 1]));
    if (areaNames == nullptr) continue;
    // A tag beyond the areas that FILES.RA holds names no area: it stays in
    // the numbers above but has no name line.
    const int named = static_cast<int>(areaNames->size());
    for (int area = 1; area <= kAreasPerList && area <= named; ++area)
      if (r.AreaTags[list - 1][area - 1] != 0)
        AddLine(out, key + " Area " + std::to_string(area), GlyphText((*areaNames)[area - 1]));
  }
  return out;
}

}  // namespace config
