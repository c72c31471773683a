#pragma once
// Text for standard output and standard error, given as UTF-8: written as it
// is to a file or pipe (and to a terminal, whose locale is UTF-8 or which
// gets ASCII anyway); to a Windows console in the console's own characters,
// whatever its code page.
#include <string_view>

namespace platform {

// 0, or the error number of the failing write (also of the flush).
int WriteStandardOutput(std::string_view text);
int WriteStandardError(std::string_view text);

}  // namespace platform
