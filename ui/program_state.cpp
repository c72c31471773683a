/*
 * Puts the globals of the platform, screen, config and ui layers back by plain assignment or their
 * own reset calls, drawing nothing.
 */
#include "ui/program_state.h"

#include "config/area_reader.h"
#include "config/config_record.h"
#include "platform/page/console.h"
#include "platform/files/drive_table.h"
#include "platform/files/startup_directory.h"
#include "platform/files/file_locks.h"
#include "platform/keys/keyboard.h"
#include "platform/page/text_page.h"
#include "screen/draw.h"
#include "screen/pick_list.h"
#include "screen/screen_stack.h"
#include "ui/design_render.h"
#include "ui/help_box.h"
#include "ui/lifecycle.h"
#include "ui/main_menu.h"

namespace ui {

void ResetProgramState() {
  platform::TextPage = {};
  platform::CursorShape = {};
  platform::ResetConsole();
  platform::ResetKeyboard();
  platform::FileMode = platform::kOpenReadWrite;
  screen::ClearScreenStack();
  // Ones, not zeros: an empty initializer would not give this start state.
  screen::TextCursor = {0, 1, 1, 1};
  screen::ItemTable = {};
  screen::ItemCount = 0;
  screen::VisibleRows = 0;
  config::ConfigRecord = {};
  // An RaVersion of no layout skips the reading in EditAreaTags, which would then list a previous
  // run's areas.
  config::AreaTable = {};
  config::AreaCount = 0;
  HelpLines = {};
  MenuChoice = 0;
  platform::StartupDirectory.Clear();
  platform::ClearDrives();
  platform::ReleaseFileDirectoryLock();
  // Lines and count go back together, so neither outlives the other.
  DesignLines = {};
  DesignLineCount = 0;
}

}  // namespace ui
