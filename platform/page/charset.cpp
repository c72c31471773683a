/*
 * Picks the input encoding from a code set's name by comparing it, whole and without regard to
 * case, with a few known spellings.
 */
#include "platform/page/charset.h"

#include <algorithm>

#include "platform/page/cp437.h"

namespace platform {

InputCharset CharsetOfCodeset(std::string_view codeset) {
  auto same = [&](std::string_view name) {
    return codeset.size() == name.size() &&
           std::equal(codeset.begin(), codeset.end(), name.begin(), [](char a, char b) {
             // Only the codeset's side is raised to capitals, so the names passed to same must be
             // written in capitals.
             return UpCase(static_cast<std::uint8_t>(a)) == static_cast<std::uint8_t>(b);
           });
  };
  if (same("UTF-8") || same("UTF8")) return InputCharset::kUtf8;
  for (std::string_view cp437 : {"IBM437", "CP437", "437", "IBM-437"})
    if (same(cp437)) return InputCharset::kCp437;
  return InputCharset::kLatin1;
}

}  // namespace platform
