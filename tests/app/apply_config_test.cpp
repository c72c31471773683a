// dvcfg --apply: the real binary run without a terminal on prepared BBS
// directories. Each case checks DV.CFG byte for byte, standard error and the
// exit status; a run that must write nothing must leave every file and time
// of the directory as it was.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "config/config_record.h"
#include "harness.h"

namespace {

namespace fs = std::filesystem;
using config::ConfigRecordLayout;
using testing_support::DosPath;
using testing_support::ProgramRun;
using testing_support::ReadFileBytes;
using testing_support::RunProgram;
using testing_support::Snapshot;
using testing_support::TempBbs;
using testing_support::WriteFileBytes;

using Bytes = std::vector<unsigned char>;

Bytes BytesOf(const ConfigRecordLayout& r) {
  const auto* b = reinterpret_cast<const unsigned char*>(&r);
  return {b, b + config::kConfigRecordSize};
}

ConfigRecordLayout DefaultRecord() {
  ConfigRecordLayout r;
  const Bytes bytes = testing_support::DefaultRecordBytes();
  std::memcpy(config::RecordBytes(r), bytes.data(), bytes.size());
  return r;
}

// Works on its own copy of the bytes; the tail may hold NUL bytes, since its size and not a
// terminator ends it.
Bytes WithTail(Bytes b, const std::string& tail) {
  b.insert(b.end(), tail.begin(), tail.end());
  return b;
}

void WriteText(const std::string& path, const std::string& text) { WriteFileBytes(path, Bytes(text.begin(), text.end())); }

// A record that years of editing and a damaged disk left: texts with bytes
// behind their lengths and lengths above the capacity, numbers out of the
// screens' range, a version that is neither 1.0 nor 2.0... and the areas of
// a real FILES.RA to name.
ConfigRecordLayout WornRecord(const std::string& dir) {
  ConfigRecordLayout r = DefaultRecord();
  r.RaPath.Assign(DosPath(dir) + "\\RA\\");
  r.BannerFile.Assign("C:\\BBS\\BANNER.ANS and more");
  // Length 10 cuts the text to C:\BBS\BAN. The characters behind it stay in the record, where an
  // apply that rewrote the whole field would lose them.
  r.BannerFile.length = 10;
  std::memset(r.NewFilesList.chars, 0xFF, sizeof r.NewFilesList.chars);
  r.NewFilesList.length = 200;
  // The count of 7 is needed because the text starts with a NUL, which would otherwise end it at
  // once.
  r.MissingText.Assign(std::string("\0\x01\x1b[2J\x7f", 7));
  r.DaysBack.Set(-5);
  r.StatisticsMode.Set(300);
  for (int list = 1; list <= 10; ++list) r.ListFile(list).Assign("C:\\LISTS\\L" + std::to_string(list) + ".TXT");
  r.AreaTag(1, 1) = 1;
  // The tag bytes 9 and 0x80 count as tagged like a 1, so an apply that wrote every tag back as 1
  // would show up as a changed file.
  r.AreaTag(1, 2) = 9;
  r.AreaTag(3, 201) = 1;
  r.AreaTag(10, 255) = 0x80;
  return r;
}

// Runs once with a version that has a FILES.RA layout and once with one that has none. In the
// second run --print warns about the area names on standard error, so for the print only the
// status is checked.
TEST(ApplyRoundTrip, PrintThenApplyFromStandardInputLeavesDvCfgAsItWas) {
  for (const config::Real48& version : {config::kReal2_0, config::Real48{0x82, 0, 0, 0, 1, 0}}) {
    TempBbs bbs;
    fs::create_directory("RA");
    WriteFileBytes("RA/FILES.RA", testing_support::FilesRa(config::RaLayout::k2xx, {"Uploads", "Games \x01"}));
    ConfigRecordLayout r = WornRecord(bbs.Path());
    r.RaVersion = version;
    WriteFileBytes("DV.CFG", WithTail(BytesOf(r), std::string("tail\0\xFF", 6)));
    // The text lies outside the BBS directory so that it never enters the snapshots; the process
    // id keeps test processes running side by side apart.
    const std::string text = "/tmp/dvcfg-apply-text-" + std::to_string(getpid());
    const ProgramRun printed = RunProgram({"--print"});
    ASSERT_EQ(printed.status, 0) << printed.err;
    WriteText(text, printed.out);

    const auto before = Snapshot(bbs.Path());
    const ProgramRun applied = RunProgram({"--apply", "-"}, false, text);
    unlink(text.c_str());
    EXPECT_EQ(applied.status, 0);
    EXPECT_EQ(applied.out + applied.err, "");
    // Nothing changed, so nothing was written: the bytes and the times.
    EXPECT_EQ(Snapshot(bbs.Path()), before);
  }
}

TEST(ApplyPatch, OneLineChangesOneSettingKeepingTheTailAndTheMode) {
  TempBbs bbs;
  const Bytes old = WithTail(BytesOf(WornRecord(bbs.Path())), "TAIL");
  WriteFileBytes("DV.CFG", old);
  chmod("DV.CFG", 0640);
  WriteText("patch.txt", "[Miscellaneous]\nBanner = C:\\ANSI\n");
  const ProgramRun p = RunProgram({"--apply", "patch.txt"});
  EXPECT_EQ(p.status, 0);
  EXPECT_EQ(p.out + p.err, "");

  // The length and the six new characters over the old ones; the rest of
  // the old text stays behind them.
  Bytes want = old;
  // Byte 68 is the banner's length, which drops from 10 to 7, and its characters start at 69.
  // C:\ANSI fills 69 to 75, and from 76 on the old "BANNER.ANS and more" must still be there.
  want[68] = 7;
  for (int i = 0; i < 7; ++i) want[69 + i] = static_cast<unsigned char>("C:\\ANSI"[i]);
  EXPECT_EQ(ReadFileBytes("DV.CFG"), want);
  struct stat st;
  ASSERT_EQ(stat("DV.CFG", &st), 0);
  // The mask drops the file type and keeps the permission bits, including set-user-id,
  // set-group-id and sticky.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// The comparison covers the entire file, so it also proves that the new DV.CFG is exactly one
// record long and that the range 1-3 tagged both of its ends.
TEST(ApplyCreate, WithoutDvCfgItIsMadeWholeFromTheDefaultsAndTheText) {
  TempBbs bbs;
  WriteText("lists.txt", "[Lists Filenames]\nList 1 = C:\\LISTS\\ALLFILES.TXT\n[Lists Management]\nList 1 Areas = 1-3\n");
  const ProgramRun p = RunProgram({"--apply", "lists.txt"});
  EXPECT_EQ(p.status, 0);
  EXPECT_EQ(p.out + p.err, "");
  ConfigRecordLayout want = DefaultRecord();
  want.ListFile(1).Assign("C:\\LISTS\\ALLFILES.TXT");
  for (int area = 1; area <= 3; ++area) want.AreaTag(1, area) = 1;
  EXPECT_EQ(ReadFileBytes("DV.CFG"), BytesOf(want));
}

// One refused command line: make prepares the directory, then the run must give this status and
// exactly this text on standard error. A last argument starting with '<' is not passed on but
// names the file to use as standard input.
struct Refusal {
  const char* name;
  std::function<void()> make;  // fills the current directory
  std::vector<std::string> args;
  int status;
  std::string err;
};

// GoogleTest finds this by argument type and shows the case's name instead of a dump of the
// object's bytes.
void PrintTo(const Refusal& c, std::ostream* os) { *os << c.name; }

const std::string kBadText =
    "[Miscellaneous]\nDays Back = 7\nStatistics = Somewhere\n[Lists Management]\nList 1 Areas = 1-300\n";
std::string Faults(const std::string& file) {
  return "dvcfg: " + file + " line 3: \"Statistics\" takes Nowhere, At the END or Everywhere\n" + "dvcfg: " + file +
         " line 5: \"List 1 Areas\": area 300 is outside 1-255\n";
}

// Status 65 stands for a text at fault and 4 for a defective DV.CFG. A failed read exits with its
// error number, and a wrong command line with 2, so for status 2 only the message tells a missing
// file from wrong usage.
const std::vector<Refusal> kRefusals = {
    {"BadText",
     [] {
       WriteFileBytes("DV.CFG", testing_support::DefaultRecordBytes());
       WriteText("bad.txt", kBadText);
     },
     {"--apply", "bad.txt"}, 65, Faults("bad.txt")},
    // Nothing is created for a text at fault.
    {"BadTextNoDvCfg", [] { WriteText("bad.txt", kBadText); }, {"--apply", "bad.txt"}, 65, Faults("bad.txt")},
    {"BadTextOnStandardInput",
     [] {
       WriteFileBytes("DV.CFG", testing_support::DefaultRecordBytes());
       WriteText("bad.txt", kBadText);
     },
     {"--apply", "-", "<bad.txt"}, 65, Faults("standard input")},
    {"TooLong",
     [] {
       // Comment lines keep the text valid apart from its size. The loop stops at the first size
       // above the limit: 16 bytes of heading and 47662 lines of 22 give 1048580, four bytes too
       // many.
       std::string text = "[Miscellaneous]\n";
       while (text.size() <= (1u << 20)) text += "# a long comment line\n";
       WriteText("long.txt", text);
     },
     {"--apply", "long.txt"}, 65, "dvcfg: long.txt: longer than 1048576 bytes, which no configuration text is\n"},
    {"DefectiveDvCfg",
     [] {
       // The text beside it is valid, so the refusal can come only from the short DV.CFG.
       WriteFileBytes("DV.CFG", Bytes(100, 0));
       WriteText("ok.txt", "[Miscellaneous]\nDays Back = 7\n");
     },
     {"--apply", "ok.txt"}, 4,
     "dvcfg: DV.CFG is defective or not the current version: 100 bytes, shorter than one record of 3456\n"},
    {"NoSuchText", [] {}, {"--apply", "none.txt"}, 2,
     "dvcfg: I/O error 2 (No such file or directory) reading none.txt\n"},
    {"TextIsADirectory", [] { fs::create_directory("dir.txt"); }, {"--apply", "dir.txt"}, 21,
     "dvcfg: I/O error 21 (Is a directory) reading dir.txt\n"},
    {"NoFileName", [] {}, {"--apply"}, 2, "dvcfg: option '--apply' needs a value: FILE (try 'dvcfg --help')\n"},
    {"TwoFileNames", [] {}, {"--apply", "a", "b"}, 2, "dvcfg: unexpected argument 'b' (try 'dvcfg --help')\n"},
    {"WithPrint", [] {}, {"--print", "--apply", "a"}, 2,
     "dvcfg: --print and --apply cannot be given together (try 'dvcfg --help')\n"},
};

class ApplyRefused : public ::testing::TestWithParam<Refusal> {};

// The snapshot is taken after make has run, so the prepared files belong to the expected state and
// only what the program itself does can make a difference.
TEST_P(ApplyRefused, ReportsAndTouchesNothing) {
  const Refusal& c = GetParam();
  TempBbs bbs;
  c.make();
  const auto before = Snapshot(bbs.Path());
  std::vector<std::string> args = c.args;
  // Cases that name no input get an empty one, so a run that reads standard input meets its end
  // instead of waiting.
  std::string input = "/dev/null";
  if (!args.empty() && args.back()[0] == '<') {
    input = bbs.File(args.back().substr(1));
    args.pop_back();
  }
  const ProgramRun p = RunProgram(args, false, input);
  EXPECT_EQ(p.status, c.status);
  EXPECT_EQ(p.out, "");
  EXPECT_EQ(p.err, c.err);
  EXPECT_EQ(Snapshot(bbs.Path()), before);
}

// The case names become part of the test names, so each must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Cases, ApplyRefused, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
