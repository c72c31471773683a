#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "config/config_file.h"
#include "harness.h"
#include "platform/files/startup_directory.h"
#include "platform/page/console.h"
#include "platform/keys/keyboard.h"
#include "platform/page/text_page.h"
#include "screen/draw.h"
#include "ui/design_preview.h"
#include "ui/design_render.h"
#include "ui/lifecycle.h"
#include "ui/program_state.h"

using namespace testing_support;
using ui::DesignKind;
using ui::DesignLineCount;
using ui::DesignLines;
namespace keys = platform::keys;

namespace {

const std::string kName = "[30 Chars area Name............]";

void WriteText(const std::string& path, const std::string& text) {
  WriteFileBytes(path, std::vector<unsigned char>(text.begin(), text.end()));
}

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

class DesignFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::ResetProgramState();
    screen::InitScreen();
  }
  void TearDown() override { ui::ResetProgramState(); }
  TempBbs bbs_;
};

TEST_F(DesignFiles, LoadDesignSplitsStoresAndDropsLinesAsADosTextReaderDoes) {
  struct Case {
    const char* what;
    std::string contents;
    std::vector<std::string> lines;
  };
  const std::string hundred = std::string(40, 'a') + std::string(40, 'b') + std::string(20, 'c');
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
    WriteText(bbs_.File("AREA.CFG"), c.contents);
    ui::LoadDesign("area.cfg");
    EXPECT_EQ(StoredLines(), c.lines) << c.what;
  }
}

TEST_F(DesignFiles, EveryLoadStartsAfreshAndNamesIgnoreCase) {
  WriteText(bbs_.File("Stat.Cfg"), Numbered(1, 5));
  ui::LoadDesign("stat.cfg");
  EXPECT_EQ(DesignLineCount, 5);
  WriteText(bbs_.File("Stat.Cfg"), "only\n");
  ui::LoadDesign("stat.cfg");
  EXPECT_EQ(StoredLines(), std::vector<std::string>{"only"});
}

TEST(DesignFileErrors, AFileThatCannotBeOpenedEndsThroughErrorNineAfterSaving) {
  for (const bool directory : {false, true}) {
    TempBbs bbs;
    if (directory) std::filesystem::create_directory(bbs.File("area.cfg"));  // opens, but reads no text
    const RunResult r = RunHeadless({}, [&] {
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
  return PageText(1, 1, static_cast<int>(DesignLines[1].Length()));
}

std::string Padded(const std::string& s, std::size_t width = 79) {
  return s.size() < width ? s + std::string(width - s.size(), ' ') : s;
}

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
  EXPECT_EQ(platform::Console.x, 0);
  EXPECT_EQ(platform::Console.y, 5);
}

}  // namespace

// ---- The chooser and the whole preview ----

std::string PresentedText(int column, int row, int count) {
  const auto& page = Headless().Presented().bytes;
  std::string s;
  for (int i = 0; i < count; ++i) s += static_cast<char>(page[platform::CellOffset(column + i, row)]);
  return s;
}

std::string PresentedRowTrimmed(int row) {
  std::string s = PresentedText(1, row, 80);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

int PresentedAttr(int column, int row) { return Headless().Presented().bytes[platform::CellOffset(column, row) + 1]; }

// Draws something to come back to and runs fn over it; the page and the
// console window must be as before once fn returns.
void OverAKnownScreen(const std::function<void()>& fn) {
  screen::InitScreen();
  screen::FillBox(1, 1, 80, 25, 3, 11, 0, 176);
  screen::WriteAt(5, 5, 1, 14, "menu underneath");
  platform::SetConsoleWindow(3, 4, 60, 20);
  const platform::TextPageBytes before = platform::TextPage;
  fn();
  EXPECT_EQ(std::memcmp(platform::TextPage.bytes, before.bytes, sizeof before.bytes), 0) << PageDump();
  EXPECT_EQ(platform::Console.left, 2);
  EXPECT_EQ(platform::Console.top, 3);
  EXPECT_EQ(platform::Console.right, 59);
  EXPECT_EQ(platform::Console.bottom, 19);
}

TEST(ViewDesigns, ChooserShowsItsBoxHelpAndItemsAndEscReadsNothing) {
  TempBbs bbs;  // no design files at all: reading one would end the program
  const RunResult r = RunHeadless({keys::Esc}, [] { OverAKnownScreen(ui::ViewDesigns); });
  EXPECT_EQ(r.exitCode, -1) << "returned normally";
  EXPECT_FALSE(r.scriptRanOut);

  EXPECT_EQ(PresentedText(4, 20, 55), " Here you'll see how AREA.CFG & STAT.CFG that you have ");
  EXPECT_EQ(PresentedText(4, 21, 44), " designed (have you?...) are looking like ! ");
  EXPECT_EQ(PresentedAttr(4, 20), 0x4F);
  EXPECT_EQ(PresentedText(36, 19, 8), "Help Box");

  EXPECT_EQ(PresentedText(27, 5, 15), "\xDA" + std::string(13, '\xC4') + "\xBF");
  EXPECT_EQ(PresentedText(27, 8, 15), "\xC0" + std::string(13, '\xC4') + "\xD9");
  EXPECT_EQ(PresentedText(27, 6, 15), "\xB3" "AREA.CFG     \xB3");
  EXPECT_EQ(PresentedText(27, 7, 15), "\xB3" "STAT.CFG     \xB3");
  for (int column = 27; column <= 41; ++column) EXPECT_EQ(PresentedAttr(column, 5), 0x19) << column;
  for (int column = 28; column <= 35; ++column) {
    EXPECT_EQ(PresentedAttr(column, 6), 0x70) << "highlighted first item, column " << column;
    EXPECT_EQ(PresentedAttr(column, 7), 0x17) << column;
  }
  EXPECT_EQ(PresentedAttr(36, 6), 0x19);
  // The shadow: two columns right of the frame and the row under it.
  for (int row = 6; row <= 9; ++row) {
    EXPECT_EQ(PresentedAttr(42, row), 8) << row;
    EXPECT_EQ(PresentedAttr(43, row), 8) << row;
  }
  EXPECT_EQ(PresentedAttr(29, 9), 8);
  EXPECT_EQ(PresentedAttr(28, 9), 0x3B);
}

TEST(ViewDesigns, PreviewWrapsScrollsPromptsAndTakesBothCodesOfTheKey) {
  TempBbs bbs;
  // 25 lines to show, the fifth one 80 characters wide: with its wrap row,
  // the empty row and the prompt, 28 rows are printed and the first three
  // scroll away.
  const std::string wide = "%F" + std::string(78, '=');
  std::string text = "; the statistics\n";
  for (int k = 1; k <= 25; ++k) text += (k == 5 ? wide : "line " + std::to_string(k) + "  %t") + "\r\n";
  WriteText(bbs.File("STAT.CFG"), text);

  bool keyLeft = true;
  const RunResult r = RunHeadless({keys::Down, keys::Enter, keys::Up}, [&] {
    OverAKnownScreen(ui::ViewDesigns);
    keyLeft = platform::KeyPressed();
  });
  EXPECT_FALSE(r.scriptRanOut);
  EXPECT_EQ(r.keysLeft, 0u);
  EXPECT_FALSE(keyLeft) << "the scan code of the extended key is taken too";

  EXPECT_EQ(PresentedRowTrimmed(1), "line 4  All Files");
  EXPECT_EQ(PresentedText(1, 2, 80), "1 File/s" + std::string(72, '='));
  EXPECT_EQ(PresentedRowTrimmed(3), "") << "the wrap of the 80-character line";
  for (int k = 6; k <= 25; ++k) EXPECT_EQ(PresentedRowTrimmed(k - 2), "line " + std::to_string(k) + "  All Files");
  EXPECT_EQ(PresentedRowTrimmed(24), "");
  EXPECT_EQ(PresentedRowTrimmed(25), "Press any key to return Dorvandine Configuration...");
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column) ASSERT_EQ(PresentedAttr(column, row), 0x07) << column << "," << row;
}

TEST(ViewDesigns, EmptyDesignsShowAnEmptyRowThenThePrompt) {
  for (const std::string text : {"", ";only\n;comments\n"}) {
    TempBbs bbs;
    WriteText(bbs.File("area.cfg"), text);
    RunHeadless({keys::Enter, keys::Esc}, [] { OverAKnownScreen(ui::ViewDesigns); });
    EXPECT_EQ(PresentedRowTrimmed(1), "") << text;
    EXPECT_EQ(PresentedRowTrimmed(2), "Press any key to return Dorvandine Configuration...") << text;
    EXPECT_EQ(PresentedRowTrimmed(3), "") << text;
  }
}

TEST(ViewDesigns, TheSameFileTwiceGivesTheSameScreen) {
  TempBbs bbs;
  WriteText(bbs.File("Area.Cfg"), "%N  %#\n%N  %#  %n\n\n" + std::string(79, '-') + "%\n");
  platform::TextPageBytes first{};
  const RunResult r = RunHeadless({keys::Enter, keys::Space, keys::Enter, keys::Space}, [&] {
    screen::InitScreen();
    ui::ViewDesigns();
    first = Headless().Presented();
    ui::ViewDesigns();
  });
  EXPECT_FALSE(r.scriptRanOut);
  EXPECT_EQ(PresentedRowTrimmed(1), kName.substr(0, 4) + "1  " + kName.substr(7));
  EXPECT_EQ(PresentedText(1, 4, 80), std::string(79, '-') + "%");
  EXPECT_EQ(std::memcmp(first.bytes, Headless().Presented().bytes, sizeof first.bytes), 0);
}

TEST(ViewDesigns, AMissingDesignEndsThroughErrorNine) {
  TempBbs bbs;
  WriteText(bbs.File("area.cfg"), "only the other one\n");
  const RunResult r = RunHeadless({keys::Down, keys::Enter}, [&] {
    platform::StartupDirectory.Take(bbs.Path());
    config::SetDefaultConfig();
    ui::ViewDesigns();
  });
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_FALSE(r.scriptRanOut);
  EXPECT_EQ(PageText(10, 7, 48), " Unable to read Design file (AREA.CFG/STAT.CFG) ");
}

TEST(SampleDesigns, TheBundledDesignsShowEveryCodeOfTheirKind) {
  const std::string sample = DVCFG_SAMPLE_DIR;
  TempBbs bbs;  // the editor runs on a copy of the sample, never on the sources
  struct Case {
    const char* file;
    DesignKind kind;
    std::string letters;
  };
  for (const Case& c : {Case{"AREA.CFG", DesignKind::kArea, "N#"}, Case{"STAT.CFG", DesignKind::kStat, "NKMFT#"}}) {
    const std::vector<unsigned char> bytes = ReadFileBytes(sample + "/" + c.file);
    ASSERT_FALSE(bytes.empty()) << c.file;
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\r'), 0) << c.file;
    ui::ResetProgramState();
    screen::InitScreen();
    WriteFileBytes(bbs.File(c.file), bytes);
    ui::LoadDesign(c.file);
    std::string shown;
    for (int n = 1; n <= DesignLineCount; ++n) shown += std::string(DesignLines[n].View()) + "\n";
    for (char letter : c.letters)
      EXPECT_NE(shown.find(std::string("%") + letter), std::string::npos) << c.file << " %" << letter;
    ui::RenderDesign(c.kind);
    EXPECT_EQ(PageDump().find('%'), std::string::npos) << c.file << "\n" << PageDump();
    ui::ResetProgramState();
  }
}

TEST(ViewDesigns, FromTheMainMenuTheKeyThatEndsThePreviewGoesNoFurther) {
  TempBbs bbs;
  WriteText(bbs.File("AREA.CFG"), "%N\n");
  // Title key; "View Designs"; AREA.CFG; Esc ends the preview only; Esc ends
  // the menu; "n" answers the save prompt.
  const RunResult r = RunHeadless(keys::Seq({{keys::Space, keys::Down, keys::Down, keys::Down, keys::Enter},
                                             {keys::Enter, keys::Esc, keys::Esc, keys::Char('n')}}));
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.keysLeft, 0u);
  EXPECT_EQ(PageRowTrimmed(1), "Thank you for using Dorvandine 1.30 !");
}
