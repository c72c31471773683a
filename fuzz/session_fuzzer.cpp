// A whole headless session: the editor from its title screen on, over an
// arbitrary DV.CFG, FILES.RA and design files, driven by arbitrary keys
// (input layout in session_input.h).
//
// Invariants, checked every time the program waits for a key and at the
// end: the current directory is the start-up directory; at every return to
// the main menu the screen stack is back at its depth (the start screen
// only) and the page is the menu's picture as it was, outside the menu's
// entries; the save prompt has the start screen alone beneath it; the
// program ends with exit code 0 (no file operation in the BBS directory
// fails the I/O check); DV.CFG is either as it was or, once saved, the
// record in memory over its first 3456 bytes with the rest kept; FILES.RA
// and the designs are never changed.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "config/config_file.h"
#include "config/config_record.h"
#include "fuzz_support.h"
#include "platform/files/dos_path.h"
#include "platform/headless/headless_backend.h"
#include "platform/page/text_page.h"
#include "screen/pick_list.h"
#include "screen/screen_stack.h"
#include "session_input.h"
#include "ui/help_box.h"
#include "ui/lifecycle.h"

using fuzzing::Bytes;
using fuzzing::FileKind;
using fuzzing::Require;

namespace {

constexpr std::size_t kRecord = config::kConfigRecordSize;
constexpr std::size_t kMaxKeys = 1000;

constexpr std::string_view kMenuEntries[5] = {
    "Miscellaneous       ", "Lists Filenames     ", "Lists Management    ",
    "View Designs        ", "Back to DOS         ",
};

// The menu waits for a key: its five entries are the list, its two help
// lines are shown, and no save prompt stands over it.
bool MenuIsWaiting() {
  if (screen::ItemCount != 5 || screen::VisibleRows != 5) return false;
  for (int k = 1; k <= 5; ++k)
    if (screen::ItemTable[k].View() != kMenuEntries[k - 1]) return false;
  return ui::HelpLines[1].View() == " This is the Main Menu, " && ui::HelpLines[2].View() == " Press ESC to quit . " &&
         ui::HelpLines[3].length == 0;
}

bool SavePromptIsShown() {
  static constexpr std::string_view kPrompt = "Save Config ? [Y/N]";
  for (std::size_t i = 0; i < kPrompt.size(); ++i)
    if (platform::CellChar(31 + static_cast<int>(i), 9) != static_cast<std::uint8_t>(kPrompt[i])) return false;
  return true;
}

class CheckingBackend : public platform::HeadlessBackend {
 public:
  void Present() override {
    HeadlessBackend::Present();
    // The directory is looked at whenever the program has moved to another
    // list or screen since the last key (not at every key: it costs a call).
    const int context = screen::ItemCount | screen::VisibleRows << 8 | screen::ScreenStack.depth << 16 |
                        ui::HelpLines[1].length << 24;
    if (context != lastContext_) {
      std::string cwd;
      Require(platform::GetCurrentDirectory(cwd) == 0 && cwd == fuzzing::Workspace(),
              "the program waits for a key outside the start-up directory");
      lastContext_ = context;
    }
    Require(screen::ScreenStack.depth <= 8, "the screen stack grows");
    const bool menu = MenuIsWaiting();
    if (menu && SavePromptIsShown()) {
      Require(screen::ScreenStack.depth == 1, "the save prompt is not over the start screen alone");
    } else if (menu) {
      Require(screen::ScreenStack.depth == 1, "the screen stack is not back at its depth in the menu");
      // The picture is compared once per return, not at every key in the menu.
      if (!menuPage_)
        menuPage_ = platform::TextPage;
      else if (!lastWasMenu_)
        RequireMenuPictureKept();
    }
    lastWasMenu_ = menu;
  }

 private:
  // The page is the menu's first picture, but for the entries' cells (the
  // highlight moves among them).
  void RequireMenuPictureKept() const {
    for (int row = 1; row <= 25; ++row) {
      const std::uint8_t* now = platform::TextPage.bytes + platform::CellOffset(1, row);
      const std::uint8_t* then = menuPage_->bytes + platform::CellOffset(1, row);
      const bool same = row >= 4 && row <= 8
                            ? std::memcmp(now, then, 3 * 2) == 0 && std::memcmp(now + 23 * 2, then + 23 * 2, 57 * 2) == 0
                            : std::memcmp(now, then, 80 * 2) == 0;
      Require(same, "the menu's picture changed after a screen returned");
    }
  }

  bool lastWasMenu_ = false;
  int lastContext_ = -1;
  std::optional<platform::TextPageBytes> menuPage_;
};

const Bytes& DefaultRecord() {
  static const Bytes record = [] {
    config::ConfigRecord = {};
    config::SetDefaultConfig();
    const std::uint8_t* bytes = config::RecordBytes(config::ConfigRecord);
    return Bytes(bytes, bytes + kRecord);
  }();
  return record;
}

// Puts a file, a directory or nothing at the name; returns the bytes put.
std::optional<Bytes> Place(std::string_view name, FileKind kind, const Bytes& bytes) {
  fuzzing::RemovePath(name);
  if (kind == FileKind::kMissing) return std::nullopt;
  if (kind == FileKind::kDirectory) {
    fuzzing::MakeDirectory(name);
    return std::nullopt;
  }
  fuzzing::WriteFile(name, bytes);
  return bytes;
}

void RequireUnchanged(std::string_view name, FileKind kind, const std::optional<Bytes>& placed) {
  if (kind == FileKind::kDirectory) {
    Require(fuzzing::IsDirectory(name), "a directory in place of a file is gone");
  } else {
    Require(fuzzing::ReadFile(name) == placed, "a file that the editor only reads was changed");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::SessionInput in = fuzzing::DecodeSession(data, size);
  if (in.keys.size() > kMaxKeys) in.keys.resize(kMaxKeys);
  const Bytes defaults = DefaultRecord();

  const fuzzing::WorkspaceScope inWorkspace;
  Bytes cfg = in.dvCfg == FileKind::kDefaultRecord ? defaults : in.dvCfgBytes;
  if (cfg.size() >= kRecord) {
    if (in.pointRaPathHere) {
      std::string path = fuzzing::WorkspaceDosPath() + "\\RA";
      if (in.trailingBackslash) path += "\\";
      cfg[12] = static_cast<std::uint8_t>(path.size());
      std::memcpy(cfg.data() + 13, path.data(), path.size());
    }
    if (in.raVersion == 1 || in.raVersion == 2) {
      const config::Real48& version = in.raVersion == 1 ? config::kReal1_0 : config::kReal2_0;
      std::memcpy(cfg.data() + 6, version.data(), version.size());
    }
  }
  const FileKind cfgKind = in.dvCfg == FileKind::kDefaultRecord ? FileKind::kBytes : in.dvCfg;
  const std::optional<Bytes> cfgBefore = Place("DV.CFG", cfgKind, cfg);
  fuzzing::MakeDirectory("RA");
  const std::optional<Bytes> raBefore = Place("RA/FILES.RA", in.filesRa, in.filesRaBytes);
  const std::optional<Bytes> areaBefore = Place("AREA.CFG", in.areaCfg, in.areaCfgBytes);
  const std::optional<Bytes> statBefore = Place("STAT.CFG", in.statCfg, in.statCfgBytes);

  CheckingBackend backend;
  backend.Script(in.keys);
  const fuzzing::RunOutcome run = fuzzing::RunProgram(backend, [] { ui::RunEditor(); });

  if (run.ended) {
    if (run.exitCode != 0) std::fprintf(stderr, "dvfuzz: %s\n", run.report.c_str());
    Require(run.exitCode == 0, "the program ended through the I/O check");
  } else {
    Require(run.scriptRanOut, "the editor returned");
  }

  RequireUnchanged("RA/FILES.RA", in.filesRa, raBefore);
  RequireUnchanged("AREA.CFG", in.areaCfg, areaBefore);
  RequireUnchanged("STAT.CFG", in.statCfg, statBefore);

  const std::optional<Bytes> cfgAfter = fuzzing::ReadFile("DV.CFG");
  const std::uint8_t* memory = config::RecordBytes(config::ConfigRecord);
  const auto savedFromMemory = [&](const Bytes& file, const Bytes& before) {
    return file.size() == before.size() && std::memcmp(file.data(), memory, kRecord) == 0 &&
           std::memcmp(file.data() + kRecord, before.data() + kRecord, before.size() - kRecord) == 0;
  };
  if (cfgKind == FileKind::kDirectory) {
    Require(fuzzing::IsDirectory("DV.CFG"), "a directory named DV.CFG is gone");
  } else if (cfgKind == FileKind::kMissing) {
    // Created with the defaults at the load (unless the keys ran out at the
    // title), then perhaps saved.
    if (cfgAfter) {
      Require(*cfgAfter == defaults || (cfgAfter->size() == kRecord && std::memcmp(cfgAfter->data(), memory, kRecord) == 0),
              "a new DV.CFG is neither the defaults nor the record in memory");
    }
  } else if (cfgBefore->size() < kRecord) {
    Require(cfgAfter == cfgBefore, "a DV.CFG refused as too short was changed");
  } else {
    Require(cfgAfter && (*cfgAfter == *cfgBefore || savedFromMemory(*cfgAfter, *cfgBefore)),
            "DV.CFG is neither as it was nor the record in memory over its first record");
  }
  return 0;
}
