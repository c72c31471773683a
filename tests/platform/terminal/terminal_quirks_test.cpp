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
      {"xterm-256color", {"UTF-8", "xterm-256color", 256, true, true, kVt100Acsc}, Palette::kVga, false, false, false},
      {"xterm in C", {"ANSI_X3.4-1968", "xterm", 8, true, true, kVt100Acsc}, Palette::kVga, false, false, true},
      {"xterm-16color", {"UTF-8", "xterm-16color", 16, true, true, kVt100Acsc}, Palette::kSixteen, false, false, false},
      {"rxvt-unicode, 88 colours", {"UTF-8", "rxvt-unicode", 88, true, true, kVt100Acsc}, Palette::kSixteen, false,
       false, false},
      {"xterm-color", {"UTF-8", "xterm-color", 8, true, true, kVt100Acsc}, Palette::kEight, false, false, false},
      {"linux", {"UTF-8", "linux", 8, true, true, kVt100Acsc}, Palette::kEight, false, false, false},
      {"vt100", {"UTF-8", "vt100", -1, true, true, kVt100Acsc}, Palette::kNone, false, false, false},
      {"pcansi", {"UTF-8", "pcansi", 8, true, false, kPcAnsiAcsc}, Palette::kEight, true, true, false},
      {"ansi in C", {"ANSI_X3.4-1968", "ansi", 8, true, false, kPcAnsiAcsc}, Palette::kEight, true, true, false},
      {"IBM437 locale", {"IBM437", "xterm-color", 8, true, true, kVt100Acsc}, Palette::kEight, false, true, false},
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

// The VGA colours on the types whose emulators show 256 colours although
// their entries say 8: written by the program, as the entries' setaf cannot;
// NO_COLOR gives the monochrome look whatever the terminal has; the meta key
// is switched only where the emulators of the type need it.
TEST(TerminalQuirks, VgaColoursNoColourAndTheMetaKey) {
  struct Row {
    const char* term;
    int colours;
    bool noColour;
    Palette palette;
    bool ownCodes, metaSendsEscape;
  };
  const Row rows[] = {
      {"xterm", 8, false, Palette::kVga, true, true},
      {"putty", 8, false, Palette::kVga, true, false},
      {"mlterm", 8, false, Palette::kVga, true, true},
      {"xterm-256color", 256, false, Palette::kVga, false, true},
      {"putty-256color", 256, false, Palette::kVga, false, false},
      {"rxvt-unicode-256color", 256, false, Palette::kVga, false, false},
      {"screen", 8, false, Palette::kEight, false, false},
      {"xterm-256color", 256, true, Palette::kNone, false, true},
      {"linux", 8, true, Palette::kNone, false, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.term) + (r.noColour ? " with NO_COLOR" : ""));
    TerminalFacts facts{"UTF-8", r.term, r.colours, true, true, kVt100Acsc};
    facts.noColour = r.noColour;
    const TerminalQuirks q = platform::QuirksOf(facts);
    EXPECT_EQ(q.palette, r.palette);
    EXPECT_EQ(q.monochrome, r.noColour);
    EXPECT_EQ(q.ownColourCodes, r.ownCodes);
    EXPECT_EQ(q.metaSendsEscape, r.metaSendsEscape);
  }
}

}  // namespace
