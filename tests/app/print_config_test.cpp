// dvcfg --print: the real binary run without a terminal on prepared BBS
// directories. Each case checks the exact text, standard error, the exit
// status, and that no file was created, changed or touched.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "config/config_record.h"
#include "config/config_text.h"
#include "harness.h"
#include "tests/other_users.h"

namespace {

namespace fs = std::filesystem;
using config::ConfigRecordLayout;
using config::RaLayout;
using testing_support::DosPath;
using testing_support::TempBbs;

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

using Printed = testing_support::ProgramRun;

Printed RunPrint(bool asOrdinaryUser = false, const std::vector<std::string>& args = {"--print"}) {
  return testing_support::RunProgram(args, asOrdinaryUser);
}

using testing_support::Snapshot;

ConfigRecordLayout DefaultRecord() {
  ConfigRecordLayout r;
  const std::vector<unsigned char> bytes = testing_support::DefaultRecordBytes();
  std::memcpy(config::RecordBytes(r), bytes.data(), bytes.size());
  return r;
}

void WriteRecord(const ConfigRecordLayout& r, const std::string& name = "DV.CFG") {
  const auto* b = reinterpret_cast<const unsigned char*>(&r);
  testing_support::WriteFileBytes(name, {b, b + config::kConfigRecordSize});
}

void WriteFilesRa(const std::string& dir, RaLayout layout, const std::vector<std::string>& names) {
  fs::create_directories(dir);
  testing_support::WriteFileBytes(dir + "/FILES.RA", testing_support::FilesRa(layout, names));
}

// Replaces every "@DIR@" by the DOS form of the BBS directory, every "@REL@"
// by that form without "C:\\", a path from the root, and every "@CWD@" by
// the directory itself.
std::string WithDir(std::string text, const std::string& dir) {
  const std::string dos = DosPath(dir);
  for (const auto& [mark, path] : {std::pair{"@DIR@", dos}, std::pair{"@REL@", dos.substr(3)}, std::pair{"@CWD@", dir}})
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + path.size()))
      text.replace(at, 5, path);
  return text;
}

// The text of a record whose only change from the defaults is in the lists:
// the common middle and end of most expected texts.
std::string ListsFilenames(const std::vector<std::string>& names) {
  std::string s = "[Lists Filenames]\n";
  for (int i = 1; i <= 10; ++i) {
    const std::string& n = i <= static_cast<int>(names.size()) ? names[i - 1] : "";
    s += "List " + std::to_string(i) + " =" + (n.empty() ? "" : " " + n) + "\n";
  }
  return s;
}

const std::string kDefaultMiscellaneous =
    "Banner =\n"
    "New Files =\n"
    "Days Back = 30\n"
    "Missing =  -=[ This File Can Be ReQuested From The SysOp ! =- \n"
    "Statistics = Everywhere\n";

std::string NumbersOnly(const std::string& list1) {
  std::string s = "[Lists Management]\nList 1 Areas =" + (list1.empty() ? "" : " " + list1) + "\n";
  for (int i = 2; i <= 10; ++i) s += "List " + std::to_string(i) + " Areas =\n";
  return s;
}

struct PrintCase {
  const char* name;
  std::function<void(const std::string& dir)> make;  // fills the current directory
  int status;
  std::string out, err;  // "@DIR@" stands for the directory's DOS path
};

void PrintTo(const PrintCase& c, std::ostream* os) { *os << c.name; }

std::vector<std::string> Numbered(const char* stem, int count) {
  std::vector<std::string> names;
  for (int i = 1; i <= count; ++i) names.push_back(stem + std::to_string(i));
  return names;
}

// Bytes 0 to 31, 127, 255 and an accented letter: what a string may hold
// that must never reach a terminal raw.
const std::string kControls = [] {
  std::string s;
  for (int c = 0; c < 32; ++c) s += static_cast<char>(c);
  return s + "\x7F\xFF\x82";
}();
const std::string kControlGlyphs =
    " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼⌂ é";

const std::vector<PrintCase> kCases = {
    // The sample drive, printed from its C:\BBS with no drive mapped: C:\RA
    // is found beside it.
    {"Sample",
     [](const std::string& dir) {
       ASSERT_EQ(std::system((std::string(DVCFG_SAMPLE_MAKER) + " " + dir + " >/dev/null").c_str()), 0);
       fs::current_path(dir + "/BBS");
       std::vector<unsigned char> b = testing_support::ReadFileBytes("DV.CFG");
       for (int area : {1, 2, 3, 4, 7, 12}) b[124 + area - 1] = 1;
       for (int area : {36, 37}) b[124 + 255 + area - 1] = 1;  // 37: no such area
       testing_support::WriteFileBytes("DV.CFG", b);
     },
     0,
     "[Miscellaneous]\n"
     "RA Path = C:\\RA\n" +
         kDefaultMiscellaneous +
         "RA Version = 2.xx\n"
         "Log-File = DV.LOG\n\n" +
         ListsFilenames({"C:\\BBS\\LISTS\\ALLFILES.TXT", "C:\\BBS\\LISTS\\PROGRAMS.TXT", "GAMES.TXT"}) +
         "\n[Lists Management]\n"
         "List 1 Areas = 1-4, 7, 12\n"
         "List 1 Area 1 = BBS Software & Utilities\n"
         "List 1 Area 2 = Remote-Access Add-Ons\n"
         "List 1 Area 3 = Mailers & Front Ends\n"
         "List 1 Area 4 = Echomail Processors\n"
         "List 1 Area 7 = Communication Programs\n"
         "List 1 Area 12 = Programming: Pascal\n"
         "List 2 Areas = 36-37\n"
         "List 2 Area 36 = Local Uploads (Unchecked)\n"
         "List 3 Areas =\nList 4 Areas =\nList 5 Areas =\nList 6 Areas =\nList 7 Areas =\n"
         "List 8 Areas =\nList 9 Areas =\nList 10 Areas =\n",
     ""},

    // Every setting off its default, RaPath with the trailing backslash that
    // the area reader turns into a blank, a 1.xx FILES.RA of 210 areas of
    // which only 200 are read, a name cut to 40 characters, a tag byte of 2.
    {"EveryField1xx",
     [](const std::string& dir) {
       WriteFilesRa(dir + "/RA1", RaLayout::k1xx, [] {
         std::vector<std::string> names = Numbered("Area ", 210);
         names[0] = "A name of fifty characters, ten more than are kept";
         return names;
       }());
       ConfigRecordLayout r = DefaultRecord();
       r.RaPath.Assign(DosPath(dir) + "\\RA1\\");
       r.BannerFile.Assign("C:\\BBS\\BANNER.ANS");
       r.NewFilesList.Assign("C:\\BBS\\LISTS\\NEWFILES.TXT");
       r.DaysBack.Set(7);
       r.MissingText.Assign("-- ask the SysOp --");
       r.StatisticsMode.Set(1);
       r.RaVersion = config::kReal1_0;
       r.LogFile.Assign("C:\\LOGS\\DV.LOG");
       for (int list = 1; list <= 10; ++list) {
         r.ListFile(list).Assign("C:\\LISTS\\LIST" + std::to_string(list) + ".TXT");
         r.AreaTag(list, list) = 1;
       }
       r.AreaTag(3, 4) = 2;
       for (int area : {199, 200, 201, 255}) r.AreaTag(10, area) = 1;
       WriteRecord(r);
     },
     0,
     "[Miscellaneous]\n"
     "RA Path = @DIR@\\RA1\\\n"
     "Banner = C:\\BBS\\BANNER.ANS\n"
     "New Files = C:\\BBS\\LISTS\\NEWFILES.TXT\n"
     "Days Back = 7\n"
     "Missing = -- ask the SysOp --\n"
     "Statistics = At the END\n"
     "RA Version = 1.xx\n"
     "Log-File = C:\\LOGS\\DV.LOG\n\n" +
         ListsFilenames({"C:\\LISTS\\LIST1.TXT", "C:\\LISTS\\LIST2.TXT", "C:\\LISTS\\LIST3.TXT",
                         "C:\\LISTS\\LIST4.TXT", "C:\\LISTS\\LIST5.TXT", "C:\\LISTS\\LIST6.TXT",
                         "C:\\LISTS\\LIST7.TXT", "C:\\LISTS\\LIST8.TXT", "C:\\LISTS\\LIST9.TXT",
                         "C:\\LISTS\\LIST10.TXT"}) +
         "\n[Lists Management]\n"
         "List 1 Areas = 1\nList 1 Area 1 = A name of fifty characters, ten more tha\n"
         "List 2 Areas = 2\nList 2 Area 2 = Area 2\n"
         "List 3 Areas = 3-4\nList 3 Area 3 = Area 3\nList 3 Area 4 = Area 4\n"
         "List 4 Areas = 4\nList 4 Area 4 = Area 4\n"
         "List 5 Areas = 5\nList 5 Area 5 = Area 5\n"
         "List 6 Areas = 6\nList 6 Area 6 = Area 6\n"
         "List 7 Areas = 7\nList 7 Area 7 = Area 7\n"
         "List 8 Areas = 8\nList 8 Area 8 = Area 8\n"
         "List 9 Areas = 9\nList 9 Area 9 = Area 9\n"
         "List 10 Areas = 10, 199-201, 255\nList 10 Area 10 = Area 10\n"
         "List 10 Area 199 = Area 199\nList 10 Area 200 = Area 200\n",
     ""},

    // Length bytes of 255 are held to each capacity; a statistics mode with
    // no text shows its number, a negative days back its sign, and a version
    // that is neither 1.0 nor 2.0 shows as 2.xx, as on the screen, and reads
    // no areas, as the Lists Management screen reads none.
    {"DamagedLengths",
     [](const std::string&) {
       ConfigRecordLayout r = DefaultRecord();
       auto fill = [](auto& s, char c) {
         s.length = 255;
         std::memset(s.chars, c, sizeof s.chars);
       };
       fill(r.RaPath, 'r');
       fill(r.BannerFile, 'b');
       fill(r.NewFilesList, 'n');
       fill(r.MissingText, 'm');
       fill(r.LogFile, 'l');
       for (int list = 1; list <= 10; ++list) fill(r.ListFile(list), static_cast<char>('0' + list % 10));
       r.DaysBack.Set(-5);
       r.StatisticsMode.Set(7);
       r.RaVersion = {0x81, 0, 0, 0, 0, 1};
       r.AreaTag(1, 3) = 1;
       WriteRecord(r);
     },
     0,
     "[Miscellaneous]\n"
     "RA Path = " + std::string(55, 'r') + "\n"
     "Banner = " + std::string(55, 'b') + "\n"
     "New Files = " + std::string(55, 'n') + "\n"
     "Days Back = -5\n"
     "Missing = " + std::string(55, 'm') + "\n"
     "Statistics = 7\n"
     "RA Version = 2.xx\n"
     "Log-File = " + std::string(55, 'l') + "\n\n"
     "[Lists Filenames]\n"
     "List 1 = " + std::string(60, '1') + "\nList 2 = " + std::string(60, '2') + "\n"
     "List 3 = " + std::string(60, '3') + "\nList 4 = " + std::string(60, '4') + "\n"
     "List 5 = " + std::string(60, '5') + "\nList 6 = " + std::string(60, '6') + "\n"
     "List 7 = " + std::string(60, '7') + "\nList 8 = " + std::string(60, '8') + "\n"
     "List 9 = " + std::string(60, '9') + "\nList 10 = " + std::string(60, '0') + "\n\n" +
         NumbersOnly("3"),
     "dvcfg: warning: RA Version is neither 1.xx nor 2.xx, so no FILES.RA layout applies; "
     "the areas are shown as numbers only\n"},

    // Control bytes in every string and in an area name come out as their
    // glyphs.
    {"ControlBytes",
     [](const std::string& dir) {
       WriteFilesRa(dir + "/RA", RaLayout::k2xx, {"Tab\tand" + kControls});
       ConfigRecordLayout r = DefaultRecord();
       r.RaPath.Assign(DosPath(dir) + "\\RA");
       r.BannerFile.Assign(kControls);
       r.NewFilesList.Assign(kControls);
       r.MissingText.Assign(kControls);
       r.LogFile.Assign(kControls);
       for (int list = 1; list <= 10; ++list) r.ListFile(list).Assign(kControls);
       r.RaVersion = config::kReal2_0;
       r.AreaTag(1, 1) = 1;
       WriteRecord(r);
     },
     0,
     "[Miscellaneous]\n"
     "RA Path = @DIR@\\RA\n"
     "Banner = " + kControlGlyphs + "\n"
     "New Files = " + kControlGlyphs + "\n"
     "Days Back = 30\n"
     "Missing = " + kControlGlyphs + "\n"
     "Statistics = Everywhere\n"
     "RA Version = 2.xx\n"
     "Log-File = " + kControlGlyphs + "\n\n" +
         ListsFilenames(std::vector<std::string>(10, kControlGlyphs)) +
         // The area name of 42 bytes keeps its first 40.
         "\n[Lists Management]\nList 1 Areas = 1\nList 1 Area 1 = Tab○and" +
         kControlGlyphs.substr(0, kControlGlyphs.size() - std::string(" é").size()) + "\n" +
         NumbersOnly("").substr(std::string("[Lists Management]\nList 1 Areas =\n").size()),
     ""},

    {"NoFilesRa",
     [](const std::string& dir) {
       fs::create_directory(dir + "/RA");
       ConfigRecordLayout r = DefaultRecord();
       r.RaPath.Assign(DosPath(dir) + "\\RA");
       r.AreaTags[0][0] = r.AreaTags[0][1] = 1;
       WriteRecord(r);
     },
     0,
     "[Miscellaneous]\nRA Path = @DIR@\\RA\n" + kDefaultMiscellaneous +
         "RA Version = 1.xx\nLog-File = DV.LOG\n\n" + ListsFilenames({}) + "\n" + NumbersOnly("1-2"),
     "dvcfg: warning: FILES.RA cannot be read in \"@DIR@\\RA\" (No such file or directory); "
     "the areas are shown as numbers only\n"
     "dvcfg: @DIR@\\RA is @CWD@/RA here (drive C: is /, as neither @CWD@ nor a directory above it holds "
     "\\@REL@\\RA\\FILES.RA); map drives with --drive X=DIR or DVCFG_DRIVES\n"},

    // The warning names RaPath as stored; the line of where it led names it
    // as the area lists' reader entered it, its trailing backslash made a
    // blank that is no part of the name.
    {"NoRaDirectory",
     [](const std::string& dir) {
       ConfigRecordLayout r = DefaultRecord();
       r.RaPath.Assign(DosPath(dir) + "\\GONE\\");
       r.AreaTags[0][4] = 1;
       WriteRecord(r);
     },
     0,
     "[Miscellaneous]\nRA Path = @DIR@\\GONE\\\n" + kDefaultMiscellaneous +
         "RA Version = 1.xx\nLog-File = DV.LOG\n\n" + ListsFilenames({}) + "\n" + NumbersOnly("5"),
     "dvcfg: warning: the Remote-Access directory \"@DIR@\\GONE\\\" cannot be reached (No such file or "
     "directory); the areas are shown as numbers only\n"
     "dvcfg: @DIR@\\GONE is @CWD@/GONE here (drive C: is /, as neither @CWD@ nor a directory above it holds "
     "\\@REL@\\GONE\\FILES.RA); map drives with --drive X=DIR or DVCFG_DRIVES\n"},

    // A 2.xx file of two records read with the 1.xx layout: 336 bytes are
    // two whole records of 126 and a partial third, as the reader finds. The
    // path without a drive is taken from the root directory, and "RA" finds
    // the directory "ra".
    {"PartialRecord",
     [](const std::string& dir) {
       WriteFilesRa(dir + "/ra", RaLayout::k2xx, {"One", "Two"});
       ConfigRecordLayout r = DefaultRecord();
       r.RaPath.Assign(DosPath(dir).substr(3) + "\\RA");
       r.AreaTags[0][0] = 1;
       WriteRecord(r);
     },
     0,
     "[Miscellaneous]\nRA Path = @REL@\\RA\n" + kDefaultMiscellaneous +
         "RA Version = 1.xx\nLog-File = DV.LOG\n\n" + ListsFilenames({}) + "\n" + NumbersOnly("1"),
     "dvcfg: warning: FILES.RA ends in a partial record (area 3); the areas are shown as numbers only\n"},

    // No tag at all: FILES.RA is not needed, so its absence is no warning;
    // a longer file and a name in lower case are accepted as at start-up.
    {"LongerLowerCase",
     [](const std::string&) {
       ConfigRecordLayout r = DefaultRecord();
       r.RaPath.Assign("C:\\NOWHERE");
       WriteRecord(r, "dv.cfg");
       std::ofstream("dv.cfg", std::ios::app) << "tail";
     },
     0,
     "[Miscellaneous]\nRA Path = C:\\NOWHERE\n" + kDefaultMiscellaneous +
         "RA Version = 1.xx\nLog-File = DV.LOG\n\n" + ListsFilenames({}) + "\n" + NumbersOnly(""),
     ""},

    {"NoConfig", [](const std::string&) {}, 3, "",
     "dvcfg: there is no DV.CFG in @CWD@; nothing to print (cd to the BBS directory first, or start dvcfg to "
     "create one there)\n"},
    {"EmptyConfig", [](const std::string&) { testing_support::WriteFileBytes("DV.CFG", {}); }, 4, "",
     "dvcfg: DV.CFG is defective or not the current version: 0 bytes, shorter than one record of 3456\n"},
    {"ShortConfig",
     [](const std::string&) {
       std::vector<unsigned char> b = testing_support::DefaultRecordBytes();
       b.pop_back();
       testing_support::WriteFileBytes("DV.CFG", b);
     },
     4, "",
     "dvcfg: DV.CFG is defective or not the current version: 3455 bytes, shorter than one record of 3456\n"},
    {"DirectoryConfig", [](const std::string&) { fs::create_directory("DV.CFG"); }, 4, "",
     "dvcfg: DV.CFG is defective or not the current version: not a regular file\n"},
    // A FIFO is refused without waiting for a writer.
    {"FifoConfig", [](const std::string&) { mkfifo("DV.CFG", 0666); }, 4, "",
     "dvcfg: DV.CFG is defective or not the current version: not a regular file\n"},
};

class Print : public ::testing::TestWithParam<PrintCase> {};

TEST_P(Print, ExactTextAndNothingTouched) {
  const PrintCase& c = GetParam();
  TempBbs bbs;
  c.make(bbs.Path());
  const auto before = Snapshot(bbs.Path());
  const Printed p = RunPrint();
  EXPECT_EQ(p.status, c.status);
  EXPECT_EQ(p.out, WithDir(c.out, bbs.Path()));
  EXPECT_EQ(p.err, WithDir(c.err, bbs.Path()));
  EXPECT_EQ(Snapshot(bbs.Path()), before);
  // Nothing a terminal would take as a control: only the line ends, and no
  // C1 control (U+0080 to U+009F is C2 80 to C2 9F in UTF-8).
  for (std::size_t i = 0; i < p.out.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(p.out[i]);
    EXPECT_TRUE(b == '\n' || (b >= 0x20 && b != 0x7F)) << "byte " << int(b) << " at " << i;
    if (b == 0xC2 && i + 1 < p.out.size()) {
      EXPECT_GT(static_cast<unsigned char>(p.out[i + 1]), 0x9F) << "C1 control at " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Directories, Print, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Root reads any file; the unreadable case needs an ordinary user.
TEST(PrintErrors, UnreadableConfig) {
  TempBbs bbs;
  WriteRecord(DefaultRecord());
  chmod("DV.CFG", 0);
  const Printed p = RunPrint(/*asOrdinaryUser=*/true);
  EXPECT_EQ(p.status, 4);
  EXPECT_EQ(p.out, "");
  EXPECT_EQ(p.err, "dvcfg: DV.CFG is defective or not the current version: Permission denied\n");
}

// A FILES.RA that Remote-Access 2.xx wrote (DVCFG_REAL_FIXTURES, set by
// CI): the names are those the area reader reads from it, an empty one gives
// a line without a value, and area 200 is the last one read.
TEST(PrintReal, RemoteAccess2File) {
  const char* dir = std::getenv("DVCFG_REAL_FIXTURES");
  if (dir == nullptr) GTEST_SKIP() << testing_support::kNoRealFixtures;
  TempBbs bbs;
  fs::create_directory("RA");
  fs::copy_file(fs::path(dir) / "ra2-real/FILES.RA", "RA/FILES.RA");
  ConfigRecordLayout r = DefaultRecord();
  r.RaPath.Assign(DosPath(bbs.File("RA")));
  r.RaVersion = config::kReal2_0;
  for (int area : {1, 4, 5, 14, 50, 200, 201}) r.AreaTag(1, area) = 1;
  WriteRecord(r);
  const Printed p = RunPrint();
  EXPECT_EQ(p.status, 0);
  EXPECT_EQ(p.err, "");
  const std::string from = "List 1 Areas", to = "List 2 Areas";
  const std::size_t at = p.out.find(from);
  ASSERT_NE(at, std::string::npos) << p.out;
  EXPECT_EQ(p.out.substr(at, p.out.find(to) - at),
            "List 1 Areas = 1, 4-5, 14, 50, 200-201\n"
            "List 1 Area 1 = ProBoard BBS Software\n"
            "List 1 Area 4 = Archivers / Compression Utilit\n"
            "List 1 Area 5 = Modem setup help files \n"
            "List 1 Area 14 =\n"
            "List 1 Area 50 = Uploads\n"
            "List 1 Area 200 = " +
                [&] {
                  // The 200th record's name as the file holds it.
                  const std::string ra = Slurp("RA/FILES.RA");
                  const std::size_t rec = 199 * 168 + 4;
                  const std::size_t n = std::min<std::size_t>({static_cast<unsigned char>(ra[rec]), 40, 163});
                  return config::GlyphText(std::string_view(ra).substr(rec + 1, n));
                }() +
                "\n");
}

// A full disk behind standard output is an I/O failure like any other.
TEST(PrintErrors, StandardOutputCannotBeWritten) {
  TempBbs bbs;
  WriteRecord(DefaultRecord());
  const std::string err = "/tmp/dvcfg-print-full-" + std::to_string(getpid());
  const int status = std::system((std::string(DVCFG_BINARY) + " --print </dev/null >/dev/full 2>" + err).c_str());
  EXPECT_EQ(WEXITSTATUS(status), ENOSPC);
  EXPECT_EQ(Slurp(err), "dvcfg: I/O error 28 (No space left on device) writing standard output\n");
  unlink(err.c_str());
}

}  // namespace
