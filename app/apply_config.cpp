#include "app/apply_config.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/config_source.h"
#include "config/config_file.h"
#include "config/config_record.h"
#include "config/config_text.h"
#include "platform/files/text_input.h"
#include "platform/program_end.h"
#include "ui/lifecycle.h"

namespace app {
namespace {

bool ReportFaults(const std::string& shownName, const std::vector<config::TextFault>& faults) {
  for (const config::TextFault& f : faults)
    std::fprintf(stderr, "dvcfg: %s line %d: %s\n", shownName.c_str(), f.line, f.what.c_str());
  return !faults.empty();
}

int Apply(std::string_view name) {
  const bool standardInput = name == "-";
  const std::string shownName = standardInput ? "standard input" : platform::PrintableName(name);
  std::string text;
  const int error = standardInput ? platform::ReadStandardInput(kMaxTextBytes + 1, text)
                                  : platform::ReadNamedInput(std::string(name), kMaxTextBytes + 1, text);
  platform::IoCheck(error, "reading", shownName);
  if (text.size() > kMaxTextBytes) {
    std::fprintf(stderr, "dvcfg: %s: longer than %zu bytes, which no configuration text is\n", shownName.c_str(),
                 kMaxTextBytes);
    return kBadText;
  }

  // The text is judged before DV.CFG is looked at: its mistakes are its
  // own, whatever the record holds.
  {
    config::ConfigRecordLayout scratch{};
    if (ReportFaults(shownName, config::ApplyConfigText(text, scratch))) return kBadText;
  }

  // From here on DV.CFG is this program's alone, as it is an editor's.
  ui::ClaimStart();
  config::ConfigRecordLayout record;
  const ConfigSource source = ReadConfigSource(record);
  if (source == ConfigSource::kDefective) return kDefectiveConfig;
  if (source == ConfigSource::kMissing) {
    config::SetDefaultConfig();
    record = config::ConfigRecord;
  }
  const config::ConfigRecordLayout before = record;
  if (ReportFaults(shownName, config::ApplyConfigText(text, record))) return kBadText;
  // A text that changes nothing leaves the file untouched, its times too.
  if (source == ConfigSource::kRead && std::memcmp(&before, &record, sizeof record) == 0) return 0;

  // The same save as the editor's: the record over the first one of the
  // file, the tail kept, never torn; a missing file is made whole.
  config::ConfigRecord = record;
  config::SaveConfig();
  return 0;
}

}  // namespace

int ApplyConfig(std::string_view name) {
  try {
    return Apply(name);
  } catch (const platform::ProgramEnd& e) {
    if (!e.report.empty()) std::fprintf(stderr, "%s\n", e.report.c_str());
    return e.exitCode;
  }
}

}  // namespace app
