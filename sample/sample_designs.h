#pragma once
// The sample BBS's design templates as make-sample-bbs writes them: the
// bytes of sample/bbs/AREA.CFG and STAT.CFG, built in.
#include <string_view>

struct SampleDesign {
  const char* name;
  std::string_view bytes;
};

inline constexpr int kSampleDesignCount = 2;
extern const SampleDesign kSampleDesigns[kSampleDesignCount];
