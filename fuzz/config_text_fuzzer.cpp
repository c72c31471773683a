// The reader of the configuration text (dvcfg --apply) on arbitrary text,
// over a default record or over arbitrary record bytes.
//
// Input: one byte of choices (bit 0: the next 3456 bytes are the record),
// then the text.
//
// Invariants: a text at fault leaves the record as it was and names at most
// ten faults, in line order, each within the text and in printable ASCII;
// a text without fault reads the same a second time with no change (a
// patch is idempotent), and the record it gives prints to a text that reads
// back byte for byte, onto itself and as the same text onto the defaults;
// the text of any record reads back onto it without changing a byte.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "config/config_file.h"
#include "config/config_record.h"
#include "config/config_text.h"
#include "fuzz_support.h"

using fuzzing::Require;

namespace {

using config::ConfigRecordLayout;

bool SameBytes(const ConfigRecordLayout& a, const ConfigRecordLayout& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

ConfigRecordLayout Defaults() {
  config::ConfigRecord = {};
  config::SetDefaultConfig();
  return config::ConfigRecord;
}

int LineCount(std::string_view text) {
  int lines = 0;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) ++lines;
  return lines + 1;
}

void CheckFaults(std::string_view text, const std::vector<config::TextFault>& faults) {
  Require(faults.size() <= config::kMaxTextFaults, "more faults than are gathered");
  int previous = 0;
  for (const config::TextFault& f : faults) {
    Require(f.line > previous && f.line <= LineCount(text), "a fault outside the text or out of line order");
    previous = f.line;
    Require(!f.what.empty(), "a fault without words");
    for (unsigned char c : f.what) Require(c >= 0x20 && c < 0x7F, "a fault's words are not printable ASCII");
  }
}

// The text of a record reads back onto it without changing a byte, and
// onto the defaults as a record of the same text.
void CheckRoundTrip(const ConfigRecordLayout& record) {
  const std::string text = config::ConfigText(record, nullptr);
  ConfigRecordLayout back = record;
  Require(config::ApplyConfigText(text, back).empty(), "a printed text is at fault");
  Require(SameBytes(back, record), "a printed text read back changes the record");
  ConfigRecordLayout fresh = Defaults();
  Require(config::ApplyConfigText(text, fresh).empty(), "a printed text is at fault over the defaults");
  Require(config::ConfigText(fresh, nullptr) == text, "a printed text reads back to other values");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool ownRecord = (data[0] & 1) != 0 && size > config::kConfigRecordSize;
  ConfigRecordLayout record = Defaults();
  std::size_t at = 1;
  if (ownRecord) {
    std::memcpy(config::RecordBytes(record), data + 1, config::kConfigRecordSize);
    at += config::kConfigRecordSize;
  }
  const std::string_view text(reinterpret_cast<const char*>(data + at), size - at);

  CheckRoundTrip(record);

  ConfigRecordLayout applied = record;
  const std::vector<config::TextFault> faults = config::ApplyConfigText(text, applied);
  CheckFaults(text, faults);
  if (!faults.empty()) {
    Require(SameBytes(applied, record), "a text at fault changed the record");
    return 0;
  }
  ConfigRecordLayout again = applied;
  Require(config::ApplyConfigText(text, again).empty(), "a text read once is at fault the second time");
  Require(SameBytes(again, applied), "a text read twice changes more than once");
  CheckRoundTrip(applied);
  return 0;
}
