// DV.CFG with arbitrary contents: the load at start-up, every screen shown
// over the loaded record and left without an edit, then a save.
//
// Invariants: a file shorter than one record ends in error screen 1 and is
// left as it was; otherwise the record in memory is the file's first 3456
// bytes, looking at the screens (the line editor shown on every text field)
// changes none of them but the length byte of a list file name above 60,
// which comes back as 60, each screen pops what it pushed, and a save
// replaces exactly the first 3456 bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "config/config_file.h"
#include "config/config_record.h"
#include "platform/files/startup_directory.h"
#include "fuzz_support.h"
#include "platform/headless/headless_backend.h"
#include "platform/page/text_page.h"
#include "screen/draw.h"
#include "screen/screen_stack.h"
#include "ui/design_preview.h"
#include "ui/lifecycle.h"
#include "ui/lists_filenames.h"
#include "ui/lists_management.h"
#include "ui/misc_settings.h"

using fuzzing::Bytes;
using fuzzing::Require;
namespace keys = platform::keys;

namespace {

constexpr std::size_t kRecord = config::kConfigRecordSize;

// Every text field opened in the editor and left with ENTER, which keeps it.
std::vector<platform::KeyEvent> LookAtEverything() {
  std::vector<platform::KeyEvent> k;
  // Miscellaneous: RA path, banner, new files, days back, missing text; past
  // statistics and version (ENTER would step them); the log file.
  for (int item = 1; item <= 5; ++item) k.insert(k.end(), {keys::Enter, keys::End, keys::Enter, keys::Down});
  k.insert(k.end(), {keys::Down, keys::Down, keys::Enter, keys::End, keys::Enter, keys::Esc});
  // Lists Filenames: the ten names.
  for (int list = 1; list <= 10; ++list) k.insert(k.end(), {keys::Enter, keys::Home, keys::Enter, keys::Down});
  k.push_back(keys::Esc);
  // Lists Management's chooser (the area list would read FILES.RA from a
  // directory the record names) and the designs' chooser.
  k.push_back(keys::Esc);
  k.push_back(keys::Esc);
  return k;
}

// The record as looking at every screen leaves it: a list file name entered
// and left is stored cut to its 60 characters.
Bytes AfterLooking(const Bytes& loaded) {
  Bytes expected = loaded;
  const std::uint8_t* record = config::RecordBytes(config::ConfigRecord);
  for (int list = 1; list <= config::kLists; ++list) {
    const auto& name = config::ConfigRecord.ListFile(list);
    std::uint8_t& length = expected[static_cast<std::size_t>(reinterpret_cast<const std::uint8_t*>(&name) - record)];
    if (length > name.kCapacity) length = static_cast<std::uint8_t>(name.kCapacity);
  }
  return expected;
}

void RunScreen(void (*screenFn)()) {
  const int depth = screen::ScreenStack.depth;
  screenFn();
  Require(screen::ScreenStack.depth == depth, "a screen left the screen stack at another depth");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzzing::WorkspaceScope inWorkspace;
  fuzzing::RemovePath("DV.CFG");
  fuzzing::WriteFile("DV.CFG", data, size);

  platform::HeadlessBackend backend;
  backend.Script(LookAtEverything());
  Bytes loaded;
  const fuzzing::RunOutcome run = fuzzing::RunProgram(backend, [&] {
    platform::StartupDirectory.Take(fuzzing::Workspace());
    screen::InitScreen();
    config::SetDefaultConfig();
    ui::EndOnReadFailure(config::LoadConfig());
    const std::uint8_t* record = config::RecordBytes(config::ConfigRecord);
    loaded.assign(record, record + kRecord);

    screen::PushScreen(1, 1, 80, 25);  // as the title screen leaves it
    RunScreen(ui::EditMiscSettings);
    RunScreen(ui::EditListsFilenames);
    RunScreen(ui::ManageLists);
    RunScreen(ui::ViewDesigns);
    Require(std::memcmp(record, AfterLooking(loaded).data(), kRecord) == 0, "looking at the screens changed the record");

    config::ConfigRecord.DaysBack.Set(static_cast<std::int16_t>(config::ConfigRecord.DaysBack.Get() + 1));
    config::SaveConfig();
  });

  const std::optional<Bytes> after = fuzzing::ReadFile("DV.CFG");
  Require(after.has_value(), "DV.CFG is gone");
  if (size < kRecord) {
    Require(run.ended && run.exitCode == 0, "a short DV.CFG did not end through the error screen");
    Require(platform::CellChar(11, 7) == 'C' && platform::CellChar(12, 7) == 'O', "not error screen 1");
    Require(*after == Bytes(data, data + size), "a DV.CFG refused with error 1 was changed");
    return 0;
  }
  Require(run.returned, "a DV.CFG of a whole record did not load and save");
  Require(std::memcmp(loaded.data(), data, kRecord) == 0, "the record in memory is not the file's first record");
  Require(after->size() == size, "the save changed the file's length");
  Require(std::memcmp(after->data(), config::RecordBytes(config::ConfigRecord), kRecord) == 0,
          "the saved record is not the one in memory");
  Require(std::memcmp(after->data() + kRecord, data + kRecord, size - kRecord) == 0,
          "the save changed bytes behind the first record");
  return 0;
}
