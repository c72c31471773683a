#pragma once
// The drive table from the command line and the environment: every --drive
// X=DIR, and DVCFG_DRIVES ("C=/srv/bbs/c;D=/srv/files") before them, so that
// the option wins for the same letter. A bad entry is a usage error: one
// line on standard error naming it.
#include <string_view>

namespace app {

// --drive X=DIR: maps the drive; 0, or the usage error for a bad entry.
int MapDriveOption(std::string_view entry);
// DVCFG_DRIVES: every entry checked, then all mapped; 0, or the usage error
// for the first bad one (nothing mapped then). Empty entries are none.
int MapEnvironmentDrives();

}  // namespace app
