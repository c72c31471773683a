// Designs read from their files and their codes filled in.
#include "ui/design_render.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "config/config_file.h"
#include "harness.h"
#include "platform/files/startup_directory.h"
#include "platform/page/console.h"
#include "screen/draw.h"
#include "ui/program_state.h"

using namespace testing_support;
using ui::DesignKind;
using ui::DesignLineCount;
using ui::DesignLines;

namespace {

const std::string kName = "[30 Chars area Name............]";

std::vector<std::string> StoredLines() {
  std::vector<std::string> lines;
  for (int n = 1; n <= DesignLineCount; ++n) lines.emplace_back(DesignLines[n].View());
  return lines;
}

std::string Numbered(int from, int to) {
  std::string text;
  for (int i = from; i <= to; ++i) text += "line " + std::to_string(i) + "\n";
  return text;
}

class DesignFiles : public ToolkitTest {
 protected:
  TempBbs bbs_;
};

TEST_F(DesignFiles, LoadDesignSplitsStoresAndDropsLinesAsADosTextReaderDoes) {
  struct Case {
    const char* what;
    std::string contents;
    std::vector<std::string> lines;
  };
  // Three letters make the cut visible: the first 80 characters are the a's and b's, and no c may
  // be left.
  const std::string hundred = std::string(40, 'a') + std::string(40, 'b') + std::string(20, 'c');
  // The semicolon is character 255, followed by 100 y's. A reader that took a line in pieces of
  // 255 would hand these back as a line of their own between the x's and "next".
  const std::string longLine = std::string(254, 'x') + ";" + std::string(100, 'y');
  std::vector<std::string> thirty;
  for (int i = 1; i <= 30; ++i) thirty.push_back("line " + std::to_string(i));
  const std::vector<Case> cases = {
      {"LF alone", "one\ntwo\n", {"one", "two"}},
      {"CR LF", "one\r\ntwo\r\n", {"one", "two"}},
      {"CR alone", "one\rtwo\r", {"one", "two"}},
      {"LF CR is two line ends", "one\n\rtwo", {"one", "", "two"}},
      {"mixed, last line without a line end", "one\r\ntwo\nthree\rfour", {"one", "two", "three", "four"}},
      {"^Z ends the text", "one\ntwo\x1a\nthree\n", {"one", "two"}},
      {"^Z first", "\x1aone\n", {}},
      {"no lines", "", {}},
      {"comment lines only", ";one\n;\n;three", {}},
      {"empty line behind a comment is stored", ";c\n\nb\n\n", {"", "b", ""}},
      {"blank before ; is no comment", " ;shown\n", {" ;shown"}},
      {"a 100-character line keeps its first 80", hundred + "\nnext", {hundred.substr(0, 80), "next"}},
      {"the rest of a line past 255 is skipped, not a new line", longLine + "\nnext\n",
       {longLine.substr(0, 80), "next"}},
      {"more than 30 lines keep the first 30", Numbered(1, 35), thirty},
      {"comments take no room", ";a\n" + Numbered(1, 15) + ";b\n;c\n" + Numbered(16, 31), thirty},
  };
  for (const Case& c : cases) {
    // The file is written as AREA.CFG and loaded as area.cfg, so each case also depends on the
    // search ignoring case.
    WriteFileText(bbs_.File("AREA.CFG"), c.contents);
    ui::LoadDesign("area.cfg");
    EXPECT_EQ(StoredLines(), c.lines) << c.what;
  }
}

TEST_F(DesignFiles, EveryLoadStartsAfreshAndNamesIgnoreCase) {
  WriteFileText(bbs_.File("Stat.Cfg"), Numbered(1, 5));
  ui::LoadDesign("stat.cfg");
  EXPECT_EQ(DesignLineCount, 5);
  // Five lines first and one after: a count or line left from the first load would show up in
  // StoredLines.
  WriteFileText(bbs_.File("Stat.Cfg"), "only\n");
  ui::LoadDesign("stat.cfg");
  EXPECT_EQ(StoredLines(), std::vector<std::string>{"only"});
}

TEST(DesignFileErrors, AFileThatCannotBeOpenedEndsThroughErrorNineAfterSaving) {
  for (const bool directory : {false, true}) {
    TempBbs bbs;
    if (directory) mkdir(bbs.File("area.cfg").c_str(), 0755);  // opens, but reads no text
    const RunResult r = RunHeadless({}, [&] {
      // Error 9 saves the record before it ends. The default record is what the last check
      // compares with DV.CFG, and Take names the directory where that file is written.
      platform::StartupDirectory.Take(bbs.Path());
      config::SetDefaultConfig();
      ui::LoadDesign("area.cfg");
    });
    EXPECT_EQ(r.exitCode, 0) << directory;
    EXPECT_FALSE(r.scriptRanOut);
    EXPECT_EQ(PageText(10, 7, 48), " Unable to read Design file (AREA.CFG/STAT.CFG) ");
    EXPECT_EQ(PageRowTrimmed(10), "Thank you for using Dorvandine 1.30 !");
    EXPECT_EQ(ReadFileBytes(bbs.File("DV.CFG")), DefaultRecordBytes()) << "the settings are saved first";
  }
}

// ---- Filling in the codes ----

// The one line as the console shows it (79 or 80 characters).
std::string Rendered(DesignKind kind, const std::string& line) {
  ui::ResetProgramState();
  screen::InitScreen();
  DesignLines[1].Assign(line);
  DesignLineCount = 1;
  ui::RenderDesign(kind);
  // Length() is read after rendering, when RenderDesign has padded the stored line to 79; an
  // 80-character line keeps its 80.
  return PageText(1, 1, static_cast<int>(DesignLines[1].Length()));
}

std::string Padded(const std::string& s, std::size_t width = 79) {
  return s.size() < width ? s + std::string(width - s.size(), ' ') : s;
}

// A value is written from the code's % onwards, over what follows, and the line is not stretched.
// In "(%m)" the value 1MB takes the places of %, m and the bracket, giving "(1MB". In "%kKBxyz!"
// the six characters of 1024KB cover everything up to y, so "z!" is left. The value of T gives way
// to a code in its span: in "%T%N" it keeps two characters, "Al", and the name starts at the
// third.
TEST(RenderDesign, FillsInTheCodesOfEachKindOverTheLine) {
  struct Case {
    DesignKind kind;
    std::string line;
    std::string shown;  // before padding to 79
  };
  const DesignKind A = DesignKind::kArea, S = DesignKind::kStat;
  const std::vector<Case> cases = {
      {A, "%N", kName},
      {A, "%n", kName},
      {A, "Area: %N|", "Area: " + kName},
      {A, "%#", "1"},
      {A, "%#xy", "1  y"},
      {A, "No.%#  %n", "No.1   " + kName},
      // Letters AREA.CFG does not know, and no code letter at all.
      {A, "%K %M %F %T %k %m %f %t", "%K %M %F %T %k %m %f %t"},
      {A, "%X %% %1 100%", "%X %% %1 100%"},
      {S, "%N|%n", "[30" + kName},
      {S, "%K", "1024KB"},
      {S, "%kKBxyz!", "1024KBz!"},
      {S, "%M", "1MB"},
      {S, "(%m)", "(1MB"},
      {S, "%F", "1 File/s"},
      {S, "%f......|", "1 File/s|"},
      {S, "%T", "All Files"},
      {S, "%t.......|", "All Files|"},
      {S, "%#", "1"},
      {S, "%X %a 5%", "%X %a 5%"},
      // K's blanks and value cover a code right behind it.
      {S, "%K%#", "1024KB"},
      // A "%" in front keeps the name's first character from being written.
      {A, "%%N", "% " + kName.substr(1)},
      // A code inside the span of a guarded value keeps its "%" and letter,
      // the value's characters meant for them are dropped, and the scan fills
      // the code in over the earlier value.
      {A, "%N        %#", kName.substr(0, 10) + "1  " + kName.substr(13)},
      {S, "%T%N", "Al" + kName},
      // The value goes on behind the letter it kept: "e" lands behind the "F".
      {S, "%T   %F", "All F1 File/s"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Rendered(c.kind, c.line), Padded(c.shown)) << c.line << (c.kind == A ? " in AREA" : " in STAT");
}

// A short line is padded to 79 columns first, so a name that starts behind 59 blanks has 79 - 59 =
// 20 columns. With 19 dashes behind the code the line is 59 + 2 + 19 = 80 long and 21 characters
// fit.
TEST(RenderDesign, ValuesAreCutAtTheEndOfTheLineAndTheLengthNeverChanges) {
  struct Case {
    DesignKind kind;
    std::string line;
    std::string shown;
  };
  const std::string gap59(59, ' '), x78(78, 'x'), x79(79, 'x');
  const std::vector<Case> cases = {
      {DesignKind::kArea, gap59 + "%N", gap59 + kName.substr(0, 20)},
      {DesignKind::kArea, gap59 + "%N" + std::string(19, '-'), gap59 + kName.substr(0, 21)},
      {DesignKind::kStat, std::string(75, ' ') + "%F", std::string(75, ' ') + "1 Fi"},
      // A "%" in the last position has nothing behind it.
      {DesignKind::kStat, x78 + "%", x78 + "%"},
      {DesignKind::kStat, x79 + "%", x79 + "%"},
      // A code just before the end still is one.
      {DesignKind::kArea, x78 + "%N", x78 + "[3"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Rendered(c.kind, c.line), c.shown) << c.line;
    // FilledLine is asked directly too, since a line grown past its end would not show in
    // Rendered, which reads as many cells as the stored line is long.
    EXPECT_EQ(ui::FilledLine(Padded(c.line), c.kind).Length(), c.shown.size());
  }
}

TEST(RenderDesign, PadsTheStoredLinesAndPrintsEachWithALineEnd) {
  ui::ResetProgramState();
  screen::InitScreen();
  screen::SetColors(7, 0);
  platform::ClearConsoleWindow();
  DesignLines[1].Assign("");
  DesignLines[2].Assign(std::string(79, 'a'));
  DesignLines[3].Assign(std::string(80, 'b'));  // wraps: an empty row behind it
  DesignLines[4].Assign("%N");
  DesignLineCount = 4;
  ui::RenderDesign(DesignKind::kStat);
  EXPECT_EQ(DesignLines[1].View(), std::string(79, ' '));
  EXPECT_EQ(DesignLines[3].Length(), 80u);
  EXPECT_EQ(DesignLines[4].View(), Padded("%N")) << "the codes are filled in a copy";
  EXPECT_EQ(PageRowTrimmed(1), "");
  EXPECT_EQ(PageRowTrimmed(2), std::string(79, 'a'));
  EXPECT_EQ(PageRow(3), std::string(80, 'b'));
  EXPECT_EQ(PageRowTrimmed(4), "");
  EXPECT_EQ(PageRowTrimmed(5), kName);
  // Four lines and the empty row behind the third fill five rows, so the cursor rests at the start
  // of the sixth, which is y 5 counted from 0.
  EXPECT_EQ(platform::Console.x, 0);
  EXPECT_EQ(platform::Console.y, 5);
}

}  // namespace
