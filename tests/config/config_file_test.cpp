/*
 * Runs the editor against a DV.CFG in a temporary directory, then checks the file's bytes, the
 * page text, the exit code or the loaded record. A run is driven either by scripted keys through
 * the whole program or by a body that calls load and save directly. config::ConfigRecord is global
 * and outlives the run, so a case can compare the value in use with the bytes stored. Bodies that
 * load set the defaults first, so nothing from an earlier case carries over.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "config/config_file.h"
#include "config/config_record.h"
#include "harness.h"
#include "ui/lifecycle.h"
#include "platform/headless/headless_backend.h"

using namespace testing_support;
namespace keys = platform::keys;

namespace {

// Title key, then the save prompt's answer (the menu is left with Esc).

std::vector<platform::KeyEvent> AnswerAfterTitle(char answer) {
  return keys::Seq({{keys::Char(' ')}, {keys::Esc}, {keys::Char(static_cast<unsigned char>(answer))}});
}

TEST(ConfigFile, MissingFileIsCreatedWithTheDefaultsByteForByte) {
  TempBbs bbs;
  const RunResult r = RunHeadless(AnswerAfterTitle('n'));
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(ReadFileBytes(bbs.File("DV.CFG")), DefaultRecordBytes());
}

TEST(ConfigFile, SavingReplacesOnlyTheFirstRecordAndKeepsTheBytesBehindLengths) {
  TempBbs bbs;
  std::vector<unsigned char> bytes = DefaultRecordBytes();
  // Junk behind the length of RaPath and of list 3's name, a foreign stamp,
  // and a tail behind the record.
  bytes[12] = 2;
  bytes[13] = 'C';
  bytes[14] = ':';
  for (int i = 15; i < 68; ++i) bytes[i] = static_cast<unsigned char>(i);
  bytes[2674 + 61 * 2 + 30] = 0xEE;
  bytes[0] = 0x82;
  // The products wrap modulo 256, so the tail is a varied pattern in which a shifted or shortened
  // copy would show.
  for (int i = 0; i < 1000; ++i) bytes.push_back(static_cast<unsigned char>(i * 7));
  WriteFileBytes(bbs.File("DV.CFG"), bytes);

  const RunResult r = RunHeadless(AnswerAfterTitle('Y'));
  EXPECT_EQ(r.exitCode, 0);
  // No setting was edited, so the save has to give back all 4456 bytes: the 3456 of the record and
  // the 1000 behind it.
  EXPECT_EQ(ReadFileBytes(bbs.File("DV.CFG")), bytes);
}

TEST(ConfigFile, ALengthByteAboveTheCapacityIsClampedInUseAndKeptInTheFile) {
  TempBbs bbs;
  std::vector<unsigned char> bytes = DefaultRecordBytes();
  // The length byte sits at 12 and the characters at 13 to 67, so a length of 200 taken literally
  // would reach far into the fields that follow.
  bytes[12] = 200;  // RaPath holds at most 55 characters
  WriteFileBytes(bbs.File("DV.CFG"), bytes);
  RunHeadless(AnswerAfterTitle('y'));
  EXPECT_EQ(config::ConfigRecord.RaPath.View().size(), 55u);
  EXPECT_EQ(ReadFileBytes(bbs.File("DV.CFG")), bytes);
}

TEST(ConfigFile, FilesThatCannotBeReadAsARecordGiveErrorOneAndStayUntouched) {
  struct Case {
    const char* name;
    std::vector<unsigned char> bytes;
  };
  const Case cases[] = {
      {"empty", {}},
      {"one byte short", std::vector<unsigned char>(3455, 0x41)},
      {"a few bytes", {1, 2, 3}},
  };
  for (const Case& c : cases) {
    TempBbs bbs;
    WriteFileBytes(bbs.File("DV.CFG"), c.bytes);
    const RunResult r = RunHeadless({keys::Char('a')});
    EXPECT_EQ(r.exitCode, 0) << c.name;
    // The single scripted key has to be enough to end the run; waiting for a second one would
    // exhaust the script.
    EXPECT_FALSE(r.scriptRanOut) << c.name;
    EXPECT_EQ(PageText(10, 7, 17), " CONFIG file is D") << c.name;
    EXPECT_EQ(ReadFileBytes(bbs.File("DV.CFG")), c.bytes) << c.name;
  }
}

TEST(ConfigFile, ADirectoryNamedDvCfgGivesErrorOne) {
  TempBbs bbs;
  std::filesystem::create_directory(bbs.File("DV.CFG"));
  const RunResult r = RunHeadless({keys::Char('a')});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(PageText(10, 8, 20), " Try Running CFGUPGR");
  EXPECT_TRUE(std::filesystem::is_directory(bbs.File("DV.CFG")));
}

TEST(ConfigFile, AnUnreadableFileGivesErrorOne) {
  TempBbs bbs;
  WriteFileBytes(bbs.File("DV.CFG"), DefaultRecordBytes());
  chmod(bbs.File("DV.CFG").c_str(), 0);
  // Mode 0 does not stop root from reading, so the run needs an ordinary user. Both conditions are
  // folded into one status, 0 only if the two hold.
  const int status = RunAsOrdinaryUser([] {
    const RunResult r = RunHeadless({keys::Char('a')});
    return r.exitCode == 0 && PageText(10, 7, 8) == " CONFIG " ? 0 : 1;
  });
  EXPECT_EQ(status, 0);
}

TEST(ConfigFile, ANameInAnotherCaseIsFound) {
  TempBbs bbs;
  std::vector<unsigned char> bytes = DefaultRecordBytes();
  // Low byte of the 16-bit DaysBack, which is stored low byte first at 3340 and 3341.
  bytes[3340] = 7;
  WriteFileBytes(bbs.File("dv.cfg"), bytes);
  RunHeadless(AnswerAfterTitle('y'));
  EXPECT_EQ(config::ConfigRecord.DaysBack.Get(), 7);
  // The save goes back to the name that was found, without a second file in capitals beside it.
  EXPECT_FALSE(std::filesystem::exists(bbs.File("DV.CFG")));
}

TEST(ConfigFile, AFileRemovedWhileTheEditorRunsIsWrittenAgainOnSave) {
  TempBbs bbs;
  const RunResult r = RunHeadless({}, [&] {
    config::SetDefaultConfig();
    ui::EndOnReadFailure(config::LoadConfig());
    std::filesystem::remove(bbs.File("DV.CFG"));
    config::ConfigRecord.DaysBack.Set(12);
    config::SaveConfig();
    throw platform::ProgramEnd{0, {}, false};
  });
  EXPECT_EQ(r.exitCode, 0);
  std::vector<unsigned char> expected = DefaultRecordBytes();
  expected[3340] = 12;
  EXPECT_EQ(ReadFileBytes(bbs.File("DV.CFG")), expected);
}

TEST(ConfigFile, ASaveThatCannotCreateTheFileEndsThroughTheIoCheck) {
  TempBbs bbs;
  const std::string gone = bbs.File("gone");
  std::filesystem::create_directory(gone);
  const RunResult r = RunHeadless({}, [&] {
    // With the working directory itself deleted, creating a file by relative name fails with
    // ENOENT, even for root.
    std::filesystem::current_path(gone);
    std::filesystem::remove(gone);
    config::SaveConfig();
  });
  EXPECT_EQ(r.exitCode, ENOENT);
  EXPECT_EQ(r.report, "dvcfg: I/O error 2 (No such file or directory) opening DV.CFG");
}

TEST(ConfigFile, TagOfArea3InList2IsOffset381) {
  TempBbs bbs;
  RunHeadless({}, [] {
    config::SetDefaultConfig();
    ui::EndOnReadFailure(config::LoadConfig());
    config::ConfigRecord.AreaTag(2, 3) = 1;
    config::ConfigRecord.ListFile(10).Assign("LAST.TXT");
    config::SaveConfig();
    throw platform::ProgramEnd{};
  });
  const std::vector<unsigned char> bytes = ReadFileBytes(bbs.File("DV.CFG"));
  ASSERT_EQ(bytes.size(), 3456u);
  // Tags start at 124 with 255 bytes per list: 124 + 255 * 1 + 2 = 381 for list 2, area 3.
  EXPECT_EQ(bytes[381], 1);
  // List names take 61 bytes each, a length byte and 60 characters, so list 10 starts at 2674 +
  // 549 = 3223 with the 8 of LAST.TXT.
  EXPECT_EQ(bytes[2674 + 61 * 9], 8);
  EXPECT_EQ(bytes[2674 + 61 * 9 + 1], 'L');
}

}  // namespace
