#pragma once
// The drive table from the command line and the environment: DVCFG_DRIVES
// ("C=/srv/bbs/c;D=/srv/files") and every --drive X=DIR, the option winning
// for the same letter.
#include <string>
#include <vector>

namespace app {

// Checks every entry (environment first, then the options in their order)
// and maps the drives only when all are good. False with the one line that
// names the first bad entry; nothing is mapped then.
bool SetUpDrives(const char* environment, const std::vector<std::string>& options, std::string& message);

}  // namespace app
