/*
 * Runs the program's start and its ways out against a headless screen with scripted keys: the
 * title, the save prompt, the farewell and the error box. The exit code, the keys left over, the
 * DV.CFG on disk and the screen are then compared. Pictures that are replaced before the run ends
 * are read from Presented(), and what is left at the end from TextPage.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "config/config_file.h"
#include "config/config_record.h"
#include "platform/files/file_errors.h"
#include "platform/files/startup_directory.h"
#include "harness.h"
#include "platform/page/console.h"
#include "platform/keys/keyboard.h"
#include "platform/page/text_page.h"
#include "screen/screen_stack.h"
#include "ui/lifecycle.h"

using namespace testing_support;
using platform::CellAttr;
using platform::CellChar;
namespace keys = platform::keys;

namespace {

TEST(Lifecycle, TitleScreenIsDrawnOnTheDesktop) {
  TempBbs bbs;
  RunHeadless({}, [] { ui::RunEditor(); });  // the script runs out at the title's key
  const platform::TextPageBytes& page = Headless().Presented();
  // CellChar, CellAttr and PageText read TextPage, so the presented picture is put there for the
  // checks and the real page is restored at the end.
  platform::TextPageBytes saved = platform::TextPage;
  platform::TextPage = page;
  // The desktop: frame, shade, name on the top line, all black on light grey.
  EXPECT_EQ(CellChar(1, 1), 218);
  EXPECT_EQ(CellChar(80, 25), 217);
  EXPECT_EQ(CellChar(2, 2), 176);
  EXPECT_EQ(CellAttr(2, 2), 0x70);
  EXPECT_EQ(PageText(30, 1, 17), " Dorvandine 1.30 ");
  EXPECT_EQ(CellAttr(30, 1), 0x70);
  // The title box in light blue on blue, with its shadow and three texts.
  EXPECT_EQ(CellChar(30, 8), 218);
  EXPECT_EQ(CellAttr(30, 8), 0x19);
  // The frame's right edge is column 50, so the shadow takes columns 51 and 52 from row 9 on, and
  // under the box it starts at column 32.
  EXPECT_EQ(CellAttr(51, 9), 8);
  EXPECT_EQ(CellAttr(52, 16), 8);
  EXPECT_EQ(CellAttr(32, 16), 8);
  EXPECT_EQ(CellAttr(31, 16), 0x70) << "the shadow begins two columns in";
  EXPECT_EQ(PageText(31, 10, 18), "    Dorvandine    ");
  EXPECT_EQ(CellAttr(35, 10), 0x17);
  EXPECT_EQ(PageText(31, 11, 18), "   Version 1.30   ");
  EXPECT_EQ(CellAttr(34, 11), 0x1E);
  EXPECT_EQ(PageText(31, 13, 18), "  [Configuration] ");
  EXPECT_EQ(CellAttr(33, 13), 0x1F);
  for (int row : {9, 12, 14}) EXPECT_EQ(PageText(31, row, 19), std::string(19, ' '));
  EXPECT_EQ(CellAttr(40, 12), 0x19);
  EXPECT_FALSE(platform::CursorShape.Visible());
  platform::TextPage = saved;
}

TEST(Lifecycle, TypedAheadKeysAreDiscardedAtTheTitle) {
  TempBbs bbs;
  // 'y' typed ahead must not count; the title then waits for its own key.
  const RunResult r = RunHeadless({keys::Char('q'), keys::Esc, keys::Char('n')}, nullptr,
                                  {keys::Char('y'), keys::Up});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_FALSE(r.scriptRanOut);
  // The three scripted keys are used up in order: q for the title, Esc for the menu and n for the
  // save prompt.
  EXPECT_EQ(r.keysLeft, 0u);
}

// An extended key arrives as two codes, the second being its scan code. The title reads a single
// code, so the next ReadKey gets F1's scan code instead of a new key.
TEST(Lifecycle, AnExtendedKeyAtTheTitleLeavesItsSecondCodeForTheNextReader) {
  TempBbs bbs;
  std::uint8_t next = 0xFF;
  RunHeadless({keys::F1}, [&] {
    ui::ShowTitleScreen();
    next = platform::ReadKey();
    throw platform::ProgramEnd{};
  });
  EXPECT_EQ(next, platform::scan::kF1);
}

TEST(Lifecycle, SavePromptTakesOnlyYNAndEscAndDrawsOverTheScreen) {
  TempBbs bbs;
  // Enter, Space, letters and both codes of an extended key are ignored.
  const RunResult r = RunHeadless({keys::Char(' '), keys::Enter, keys::Space, keys::Char('x'), keys::Down,
                                   keys::Char('Q'), keys::Char('y')},
                                  [] {
                                    ui::ShowTitleScreen();
                                    config::SetDefaultConfig();
                                    ui::EndOnReadFailure(config::LoadConfig());
                                    // Loading without a DV.CFG writes one with the defaults. It is
                                    // removed here so that the file found afterwards can only come
                                    // from answering Y.
                                    std::filesystem::remove("DV.CFG");
                                    ui::SavePromptAndEnd();
                                  });
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.keysLeft, 0u);
  EXPECT_TRUE(std::filesystem::exists(bbs.File("DV.CFG"))) << "Y saved";
  // The prompt is read from the last presented picture, because the way out clears the page for
  // the farewell.
  const platform::TextPageBytes& shown = Headless().Presented();
  auto shownText = [&](int column, int row, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>(shown.bytes[platform::CellOffset(column + i, row)]);
    return s;
  };
  EXPECT_EQ(shownText(31, 9, 19), "Save Config ? [Y/N]");
  EXPECT_EQ(shown.bytes[platform::CellOffset(31, 9) + 1], 0x17);
  EXPECT_EQ(shown.bytes[platform::CellOffset(30, 8)], 218);
  EXPECT_EQ(shown.bytes[platform::CellOffset(50, 10)], 217);
  EXPECT_EQ(shown.bytes[platform::CellOffset(51, 11) + 1], 8);
  EXPECT_EQ(shown.bytes[platform::CellOffset(2, 2)], 176) << "the desktop stays around the prompt";
}

TEST(Lifecycle, NoAndEscWriteNothingAndLeaveTheFarewellAtTheTop) {
  for (unsigned char answer : {static_cast<unsigned char>('n'), static_cast<unsigned char>('N'), static_cast<unsigned char>(27)}) {
    TempBbs bbs;
    const RunResult r = RunHeadless({}, [&] {
      Headless().Script({keys::Char('a'), keys::Char(answer)});
      ui::ShowTitleScreen();
      config::SetDefaultConfig();
      ui::EndOnReadFailure(config::LoadConfig());
      // Changed in memory only. Loading has already written the defaults to DV.CFG, so the file
      // would differ from DefaultRecordBytes if the answer saved it.
      config::ConfigRecord.DaysBack.Set(99);
      ui::SavePromptAndEnd();
    });
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.leaveScreen);
    EXPECT_EQ(ReadFileBytes(bbs.File("DV.CFG")), DefaultRecordBytes()) << answer;
    EXPECT_EQ(platform::FinalScreenText(true), "Thank you for using Dorvandine 1.30 !\n");
    EXPECT_EQ(CellAttr(1, 1), 7);
    EXPECT_EQ(screen::ScreenStack.depth, 0);
    EXPECT_TRUE(platform::CursorShape.Visible());
  }
}

struct ErrorCase {
  std::uint8_t code;
  std::string row7;
  std::string row8;  // empty: row 8 stays blank
};

// GoogleTest calls this to print a parameter. The cast to int matters, as a uint8_t would go to
// the stream as a character.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << "code " << int(c.code); }

class ErrorScreen : public ::testing::TestWithParam<ErrorCase> {};

// Every code but 1 saves the record first; then the start-up directory is
// current again and the box shows the code's message above the farewell.
TEST_P(ErrorScreen, SavesAndShowsTheBox) {
  const ErrorCase& c = GetParam();
  TempBbs bbs;
  std::filesystem::create_directory(bbs.File("elsewhere"));
  const RunResult r = RunHeadless({}, [&] {
    platform::StartupDirectory.Take(bbs.Path());
    config::SetDefaultConfig();
    config::ConfigRecord.RaPath.Assign("C:\\RA ");
    // The error strikes away from the start-up directory, so the two DV.CFG checks below tell
    // whether the save changed back first.
    std::filesystem::current_path(bbs.File("elsewhere"));
    ui::ShowErrorScreen(c.code);
  });
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(std::filesystem::exists(bbs.File("DV.CFG")), c.code != 1);
  EXPECT_FALSE(std::filesystem::exists(bbs.File("elsewhere/DV.CFG")));
  EXPECT_EQ(PageText(10, 7, static_cast<int>(c.row7.size())), c.row7);
  EXPECT_EQ(PageText(10 + static_cast<int>(c.row7.size()), 7, 1), " ");
  if (!c.row8.empty()) {
    EXPECT_EQ(PageText(10, 8, static_cast<int>(c.row8.size())), c.row8);
  } else {
    // An unwritten row 8 shows just the frame: edges at columns 2 and 78 with the 75 columns 3 to
    // 77 blank between them.
    EXPECT_EQ(PageRowTrimmed(8), " \xB3" + std::string(75, ' ') + "\xB3");
  }
  EXPECT_EQ(PageText(20, 4, 31), " Dorvandine 1.30 Error-handler ");
  EXPECT_EQ(CellChar(2, 2), 218);
  EXPECT_EQ(CellChar(78, 9), 217);
  EXPECT_EQ(CellAttr(2, 2), 7);
  EXPECT_EQ(PageRowTrimmed(10), "Thank you for using Dorvandine 1.30 !");
  const std::string shell = platform::FinalScreenText(true);
  // Rows 1 to 10 are handed over, down to the farewell, each ending in one line feed.
  EXPECT_EQ(std::count(shell.begin(), shell.end(), '\n'), 10) << shell;
}

// Code 2 expects 53 blanks on row 8, not an empty text: they are written, and cover the tail of a
// long path.
INSTANTIATE_TEST_SUITE_P(
    Codes, ErrorScreen,
    ::testing::Values(
        ErrorCase{1, " CONFIG file is Defected or not Current version -                ",
                  " Try Running CFGUPGRD.EXE otherwise Delete DV.CFG ."},
        ErrorCase{2, " Unable to access directory : C:\\RA ", std::string(53, ' ')},
        ErrorCase{3, " Unable to read FILES.RA from directory : C:\\RA ",
                  " you MUST setup the Directories before trying to access areas."},
        ErrorCase{8, " Error in reading FILES.RA ! ", ""},
        ErrorCase{9, " Unable to read Design file (AREA.CFG/STAT.CFG) ", ""}),
    [](const auto& info) { return "Code" + std::to_string(info.param.code); });

TEST(Lifecycle, ALongPathRunsPastColumn80AndRow8IsWrittenOverIt) {
  TempBbs bbs;
  const std::string path = "C:\\" + std::string(52, 'P');  // 55 characters
  RunHeadless({}, [&] {
    platform::StartupDirectory.Take(bbs.Path());
    config::SetDefaultConfig();
    config::ConfigRecord.RaPath.Assign(path);
    ui::ShowErrorScreen(2);
  });
  // 30 + 55 characters from column 10 end in column 94, i.e. column 14 of row 8;
  // the 53 blanks of row 8 then cover columns 10 to 62.
  EXPECT_EQ(PageText(10, 7, 71), " Unable to access directory : " + path.substr(0, 41));
  // Row 7 holds 71 characters from column 10: the 30 of the message and 41 of the path. The other
  // 14 go to columns 1 to 14 of row 8, where the blanks cover 10 to 14 and leave nine.
  EXPECT_EQ(PageText(1, 8, 9), path.substr(41, 9));
  EXPECT_EQ(PageText(10, 8, 53), std::string(53, ' '));
}

TEST(Lifecycle, IoFailureReportsTheNumberAndEndsWithIt) {
  TempBbs bbs;
  const RunResult r = RunHeadless({}, [] {
    // ShowErrorScreen changes back to the start-up directory, which fails here, so the failed
    // change of directory is reported instead of error 9, and its number 2 becomes the exit code.
    platform::StartupDirectory.Take("/nonexistent-dvcfg-dir");
    ui::ShowErrorScreen(9);
  });
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_FALSE(r.leaveScreen);
  // The system's own words for its error 2 (file not found on Windows).
  EXPECT_EQ(r.report, "dvcfg: I/O error 2 (" + platform::SystemErrorText(2) + ") changing to /nonexistent-dvcfg-dir");
}

}  // namespace
