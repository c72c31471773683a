#pragma once
// dvcfg --apply FILE: the text that --print writes, read back into the
// current directory's DV.CFG (config/config_text.h has the format). It needs
// no terminal and shows nothing; a mistake in the text is named by its line
// and changes nothing.
#include <cstddef>
#include <string_view>

namespace app {

// A text with a mistake (EX_DATAERR): nothing is written.
inline constexpr int kBadText = 65;
// The most bytes a text may have: a full --print of ten lists of 200 named
// areas is well below it.
inline constexpr std::size_t kMaxTextBytes = 1 << 20;

// Applies the text of the file name ("-" for standard input), reports any
// problem on standard error and returns the exit status: 0, kBadText, the
// statuses of app/config_source.h, 75 while an editor has DV.CFG, or the
// error number of a failing file operation.
int ApplyConfig(std::string_view name);

}  // namespace app
