// The scripted sessions of the benchmark: the editor from its title screen
// through the main menu, an area list, a field edit and a design preview to
// its end, and `dialog --menu` with five entries for comparison. Every step
// is one key (or one resize) measured on its own.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "measure.h"

namespace bench {

// What a step is, for grouping: the report gives one line per kind.
namespace kind {
inline constexpr const char* kStartup = "startup (first frame)";
inline constexpr const char* kTitleKey = "title key";
inline constexpr const char* kMenuMove = "menu move";
inline constexpr const char* kOpenScreen = "open screen";
inline constexpr const char* kAreaPage = "area list page";
inline constexpr const char* kListMove = "list move";
inline constexpr const char* kTag = "tag (Space)";
inline constexpr const char* kFieldOpen = "field edit start";
inline constexpr const char* kFieldType = "field typing";
inline constexpr const char* kFieldKey = "field Backspace/Enter";
inline constexpr const char* kPreview = "design preview";
inline constexpr const char* kLeavePreview = "leave preview";
inline constexpr const char* kEsc = "lone Esc";
inline constexpr const char* kEscExit = "lone Esc (ends it)";
inline constexpr const char* kResize = "resize (no key)";
}  // namespace kind

struct Sample {
  std::string kind;
  std::string label;
  bool measured = false;  // false: the screen did not respond (n/a)
  bool key = true;        // a key, not a resize or the start
  bool loneEsc = false;
  Reaction reaction;
};

struct RunResult {
  std::vector<Sample> samples;  // in the order of the session, the start first
  std::optional<long> peakKb;   // VmHWM just before the last key
  std::optional<e2e::ExitStatus> exit;
  std::string problem;          // why the session went off its script, if it did
};

struct SessionConfig {
  std::string dvcfg;       // the editor's binary
  std::string makeSample;  // make-sample-bbs, or empty
  std::string sampleDir;   // the bundled sample BBS
  std::string dialog;      // dialog's binary
  std::string term = "xterm-256color";  // TERM of the pseudo-terminal
  Timing timing;
};

// One run of the editor's session on a fresh scratch copy of the sample BBS.
RunResult RunEditorSession(const SessionConfig& config);
// One run of dialog's menu: start, four moves down and four up, Esc.
RunResult RunDialogSession(const SessionConfig& config);

}  // namespace bench
