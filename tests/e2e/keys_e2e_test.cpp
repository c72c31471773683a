// Keys as terminals send them, through the real program: sequences that
// stand for no key the menu or the save prompt acts on change nothing
// (never Esc and its letters), a key that terminfo does not list still
// works, and an extended key counts as the PC's in a field.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "e2e_support.h"
#include "pty_terminal.h"
#include "screens_e2e_support.h"

namespace e2e {
namespace {

struct Sent {
  const char* name;
  const char* bytes;
};

// Each of these is one key that neither the menu nor the save prompt takes
// (Alt-Y is not "Y"), or no key at all.
const std::vector<Sent> kIgnored = {
    {"Alt-Y", "\x1by"},
    {"F1 of xterm", "\x1bOP"},
    {"F1 of PuTTY", "\x1b[11~"},
    {"F1 of the Linux console", "\x1b[[A"},
    {"keypad 5", "\x1b[E"},
    {"keypad 5 in application mode", "\x1bOu"},
    {"focus report", "\x1b[I"},
};

// DV.CFG is spoilt behind the program's back once it is loaded, so that any
// write shows.
class IgnoredKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    StartProgram(t, bbs.Path());
    ASSERT_TRUE(WaitForTitle(t));
    ASSERT_TRUE(TitleToMenu(t));
    WriteFile(bbs.File("DV.CFG"), spoilt);
  }

  // Sends every key of the list and checks after each that the page is
  // still `page` and nothing was written.
  void SendEachAndExpect(const PageModel& page) {
    for (const Sent& s : kIgnored) {
      SCOPED_TRACE(s.name);
      ASSERT_TRUE(t.SendKeys(s.bytes));
      ASSERT_TRUE(t.WaitQuiet(std::chrono::milliseconds(200), kScreenTimeout));
      ASSERT_TRUE(t.Running()) << t.ScreenDump();
      EXPECT_TRUE(Shows(t, page));
      EXPECT_EQ(FileDifference(ReadFile(bbs.File("DV.CFG")), spoilt), "");
    }
  }

  void EndWithNo() {
    ASSERT_TRUE(t.SendKeys("N"));
    const auto status = WaitForEnd(t);
    ASSERT_TRUE(status) << t.ScreenDump();
    EXPECT_EQ(*status, ExitStatus::Exited(0));
    EXPECT_EQ(FileDifference(ReadFile(bbs.File("DV.CFG")), spoilt), "");
  }

  TempBbs bbs;
  PtyTerminal t;
  const std::string spoilt = std::string(3456, '\x55');
};

TEST_F(IgnoredKeys, LeaveTheMenuAsItIs) {
  ASSERT_NO_FATAL_FAILURE(SendEachAndExpect(MenuPage(1)));
  ASSERT_TRUE(MenuToSavePrompt(t));
  EndWithNo();
}

TEST_F(IgnoredKeys, LeaveTheSavePromptWaiting) {
  ASSERT_TRUE(MenuToSavePrompt(t));
  ASSERT_NO_FATAL_FAILURE(SendEachAndExpect(WithSavePrompt(MenuPage(1))));
  EndWithNo();
}

// TERM=vt100 lists no PgUp or PgDn; the emulator's ESC [ 6 ~ still pages
// the area list, and nothing of it reaches the list as keys of its own.
TEST(KeysTerminfoLacks, PgDnPagesTheAreaListUnderVt100) {
  TempBbs bbs;
  ASSERT_EQ(mkdir(bbs.File("ra").c_str(), 0755), 0);
  std::vector<std::string> names;
  for (int i = 1; i <= 25; ++i) names.push_back("Area " + std::to_string(i));
  WriteFilesRa(bbs.File("ra/FILES.RA"), names, RaLayout::k1xx);
  std::string record = DefaultConfig();
  cfg::PutString(record, cfg::kRaPath, DosPath(bbs.File("ra")));
  WriteFile(bbs.File("DV.CFG"), record);

  PtyTerminal t;
  StartProgram(t, bbs.Path(), {{"TERM", "vt100"}});
  ASSERT_TRUE(WaitForTitle(t));
  ASSERT_TRUE(TitleToMenu(t));
  // Lists Management, list 1: areas 1 to 10, numbered from column 31.
  ASSERT_TRUE(t.SendKeys("\x1b[B"));
  ASSERT_TRUE(t.WaitQuiet(std::chrono::milliseconds(100), kScreenTimeout));
  ASSERT_TRUE(t.SendKeys("\x1b[B"));
  ASSERT_TRUE(t.WaitQuiet(std::chrono::milliseconds(100), kScreenTimeout));
  ASSERT_TRUE(t.SendKeys("\r"));
  ASSERT_TRUE(t.WaitForText("Here you will choose list", kScreenTimeout)) << t.ScreenDump();
  ASSERT_TRUE(t.WaitQuiet(std::chrono::milliseconds(100), kScreenTimeout));
  ASSERT_TRUE(t.SendKeys("\r"));
  ASSERT_TRUE(t.WaitForRowContains(7, "1   Area 1 ", kScreenTimeout)) << t.ScreenDump();
  ASSERT_TRUE(t.WaitQuiet(std::chrono::milliseconds(100), kScreenTimeout));

  ASSERT_TRUE(t.SendKeys("\x1b[6~"));
  ASSERT_TRUE(t.WaitForRowContains(7, "11  Area 11 ", kScreenTimeout)) << t.ScreenDump();
  ASSERT_TRUE(t.WaitForRowContains(16, "20  Area 20 ", kScreenTimeout)) << t.ScreenDump();
  ASSERT_TRUE(t.WaitQuiet(std::chrono::milliseconds(200), kScreenTimeout));
  EXPECT_TRUE(t.ScreenContains("SPACE - Tagging/Untagging")) << "the area list closed\n" << t.ScreenDump();

  // Esc back to the menu and out; the record is written as it was.
  for (const char* where : {"Here you will choose list", "Back to DOS"}) {
    ASSERT_TRUE(t.SendKeys("\x1b"));
    ASSERT_TRUE(t.WaitForText(where, kScreenTimeout)) << t.ScreenDump();
    ASSERT_TRUE(t.WaitQuiet(std::chrono::milliseconds(100), kScreenTimeout));
  }
  ASSERT_TRUE(MenuToSavePrompt(t));
  ASSERT_TRUE(t.SendKeys("n"));
  const auto status = WaitForEnd(t);
  ASSERT_TRUE(status) << t.ScreenDump();
  EXPECT_EQ(*status, ExitStatus::Exited(0));
}

// In a field, an extended key before the first typed character keeps the
// text: Ctrl-Right sets the edited flag as on the PC, so "q" is put in at
// the cursor instead of replacing the field; as xterm sends it, and as PuTTY
// does with the cursor keys in normal mode (SS3), which a plain Right would
// have moved past the "C".
TEST(KeysInAField, CtrlRightThenALetterKeepsTheText) {
  for (const char* ctrlRight : {"\x1b[1;5C", "\x1bOC"}) {
  SCOPED_TRACE(ctrlRight + 1);
  TempBbs bbs;
  std::string record = DefaultConfig();
  cfg::PutString(record, cfg::kRaPath, "C:\\RA");
  WriteFile(bbs.File("DV.CFG"), record);

  PtyTerminal t;
  StartProgram(t, bbs.Path());
  ASSERT_TRUE(WaitForTitle(t));
  ASSERT_TRUE(TitleToMenu(t));
  ASSERT_TRUE(t.SendKeys("\r"));  // Miscellaneous
  ASSERT_TRUE(t.WaitForText("Log-File", kScreenTimeout)) << t.ScreenDump();
  ASSERT_TRUE(t.WaitQuiet(std::chrono::milliseconds(100), kScreenTimeout));
  ASSERT_TRUE(t.SendKeys("\r"));  // edit RA Path
  ASSERT_TRUE(t.WaitQuiet(std::chrono::milliseconds(100), kScreenTimeout));
  ASSERT_TRUE(t.SendKeys(ctrlRight));
  ASSERT_TRUE(t.WaitQuiet(std::chrono::milliseconds(100), kScreenTimeout));
  ASSERT_TRUE(t.SendKeys("q"));
  ASSERT_TRUE(t.WaitForText("qC:\\RA", kScreenTimeout)) << t.ScreenDump();
  ASSERT_TRUE(t.SendKeys("\r"));
  ASSERT_TRUE(t.WaitQuiet(std::chrono::milliseconds(100), kScreenTimeout));
  ASSERT_TRUE(t.SendKeys("\x1b"));  // leave Miscellaneous
  ASSERT_TRUE(t.WaitForText("Press ESC to quit", kScreenTimeout)) << t.ScreenDump();
  ASSERT_TRUE(t.WaitQuiet(std::chrono::milliseconds(100), kScreenTimeout));
  ASSERT_TRUE(MenuToSavePrompt(t));
  ASSERT_TRUE(t.SendKeys("Y"));
  const auto status = WaitForEnd(t);
  ASSERT_TRUE(status) << t.ScreenDump();
  EXPECT_EQ(*status, ExitStatus::Exited(0));
  std::string want = record;
  cfg::PutString(want, cfg::kRaPath, "qC:\\RA");
  EXPECT_TRUE(SameBytes(want, ReadFile(bbs.File("DV.CFG"))));
  }
}

}  // namespace
}  // namespace e2e
