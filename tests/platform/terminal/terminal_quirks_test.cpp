// The quirks decided from what a terminal's description and the locale say,
// for the terminal types users have (figures as their terminfo entries give
// them).
#include "platform/terminal/terminal_quirks.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::Palette;
using platform::TerminalFacts;
using platform::TerminalQuirks;

// The line drawing of the PC-ANSI family: VT100 letters sent as code page
// 437 bytes (q 196, x 179, ...); and the VT100's own.
const std::string kPcAnsiAcsc = "j\xd9k\xbfl\xdam\xc0q\xc4x\xb3";
const std::string kVt100Acsc = "jjkkllmmqqxx";

TEST(TerminalQuirks, FromTheDescriptionAndTheLocale) {
  struct Row {
    const char* term;
    TerminalFacts facts;
    Palette palette;
    bool lastCellScrolls, cp437, ascii;
  };
  const Row rows[] = {
      {"xterm-256color", {"UTF-8", "xterm-256color", 256, true, true, kVt100Acsc}, Palette::kSixteen, false, false, false},
      {"xterm in C", {"ANSI_X3.4-1968", "xterm", 8, true, true, kVt100Acsc}, Palette::kEight, false, false, true},
      {"linux", {"UTF-8", "linux", 8, true, true, kVt100Acsc}, Palette::kEight, false, false, false},
      {"vt100", {"UTF-8", "vt100", -1, true, true, kVt100Acsc}, Palette::kNone, false, false, false},
      {"pcansi", {"UTF-8", "pcansi", 8, true, false, kPcAnsiAcsc}, Palette::kEight, true, true, false},
      {"ansi in C", {"ANSI_X3.4-1968", "ansi", 8, true, false, kPcAnsiAcsc}, Palette::kEight, true, true, false},
      {"IBM437 locale", {"IBM437", "xterm", 8, true, true, kVt100Acsc}, Palette::kEight, false, true, false},
      {"syncterm by name", {"UTF-8", "syncterm", 16, true, true, ""}, Palette::kSixteen, false, true, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.term);
    const TerminalQuirks q = platform::QuirksOf(r.facts);
    EXPECT_EQ(q.palette, r.palette);
    EXPECT_EQ(q.brightAsBold, r.palette == Palette::kEight);
    EXPECT_EQ(q.monochrome, r.palette == Palette::kNone);
    EXPECT_EQ(q.lastCellScrolls, r.lastCellScrolls);
    EXPECT_EQ(q.cp437Glyphs, r.cp437);
    EXPECT_EQ(q.asciiGlyphs, r.ascii);
  }
}

}  // namespace
