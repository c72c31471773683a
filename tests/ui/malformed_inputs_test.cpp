// Malformed files of every kind the editor reads, each through a whole
// headless session: its outcome (an ordinary end, an error screen, or the
// screen it shows) and, for every file in the BBS directory, whether it may
// change. Only DV.CFG is ever written, and only as the case says.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "config/area_reader.h"
#include "config/config_record.h"
#include "harness.h"
#include "platform/headless/headless_backend.h"
#include "ui/design_render.h"

using namespace testing_support;
namespace keys = platform::keys;
namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;
using Keys = std::vector<platform::KeyEvent>;

namespace {

// How the session ended, as the screen tells it.
enum class Outcome { kEnds, kError1, kError2, kError3, kError8, kError9, kWaits, kIoFailure, kUnknown };

const char* NameOf(Outcome o) {
  switch (o) {
    case Outcome::kEnds: return "ordinary end";
    case Outcome::kError1: return "error 1";
    case Outcome::kError2: return "error 2";
    case Outcome::kError3: return "error 3";
    case Outcome::kError8: return "error 8";
    case Outcome::kError9: return "error 9";
    case Outcome::kWaits: return "waits for a key";
    case Outcome::kIoFailure: return "I/O failure";
    default: return "unknown";
  }
}

// The order of the tests decides: running out of keys counts as waiting whatever is on the page,
// then a non-zero exit code counts as an I/O failure, and only a session that ended with code 0 is
// told apart by its screen. A page that fits nothing gives kUnknown, which no case expects, so it
// fails.
Outcome Observe(const RunResult& r) {
  if (r.scriptRanOut) return Outcome::kWaits;
  if (r.exitCode != 0) return Outcome::kIoFailure;
  if (PageText(20, 4, 31) == " Dorvandine 1.30 Error-handler ") {
    // Twenty-four characters are just enough for the longest beginning, the one with FILES.RA.
    // Three of the messages start with the same words, so each beginning has to reach as far as
    // the word that differs.
    const std::string row7 = PageText(10, 7, 24);
    if (row7.starts_with(" CONFIG file")) return Outcome::kError1;
    if (row7.starts_with(" Unable to access")) return Outcome::kError2;
    if (row7.starts_with(" Unable to read FILES.RA")) return Outcome::kError3;
    if (row7.starts_with(" Error in reading")) return Outcome::kError8;
    if (row7.starts_with(" Unable to read Design")) return Outcome::kError9;
    return Outcome::kUnknown;
  }
  return PageRowTrimmed(1) == "Thank you for using Dorvandine 1.30 !" ? Outcome::kEnds : Outcome::kUnknown;
}

// Every entry under the directory: a file's bytes, or nothing for a directory.
std::map<std::string, std::optional<Bytes>> Snapshot(const std::string& root) {
  std::map<std::string, std::optional<Bytes>> entries;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    const std::string name = fs::relative(e.path(), root).string();
    // An absent value keeps a directory distinct from an empty file, so replacing one by the other
    // shows as a change.
    if (e.is_directory())
      entries[name] = std::nullopt;
    else
      entries[name] = ReadFileBytes(e.path().string());
  }
  return entries;
}

// Turns /tmp/x/RA into C:\tmp\x\RA, the form stored in the record. The path must be absolute,
// since C: goes straight in front of it.
std::string DosPath(const std::string& linuxPath) {
  std::string dos = "C:" + linuxPath;
  std::replace(dos.begin(), dos.end(), '/', '\\');
  return dos;
}

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Deterministic noise.
Bytes Noise(std::size_t size, std::uint32_t seed) {
  Bytes b(size);
  for (auto& c : b) {
    // Unsigned arithmetic wraps at 32 bits, so a size and seed give the same bytes on each call.
    // The checks depend on it: they call Noise again with the same arguments to learn what was
    // written to the file.
    seed = seed * 1103515245u + 12345u;
    c = static_cast<unsigned char>(seed >> 16);
  }
  return b;
}

// A FILES.RA of the layout, one record per name, the other bytes 0xA5.
Bytes FilesRa(bool layout2, const std::vector<Bytes>& names) {
  // A 1.xx record has 126 bytes with the name's length byte first; a 2.xx record has 168 with it
  // at offset 4.
  const std::size_t size = layout2 ? 168 : 126, at = layout2 ? 4 : 0;
  Bytes bytes(size * names.size(), 0xA5);
  for (std::size_t i = 0; i < names.size(); ++i) {
    bytes[i * size + at] = static_cast<unsigned char>(names[i].size());
    std::copy(names[i].begin(), names[i].end(), bytes.begin() + static_cast<long>(i * size + at + 1));
  }
  return bytes;
}

std::vector<Bytes> Named(int count) {
  std::vector<Bytes> names;
  for (int i = 1; i <= count; ++i) names.push_back(Text("Area " + std::to_string(i)));
  return names;
}

// Bytes 0 to 255 in order, as names of 40 characters.
std::vector<Bytes> EveryByteAsNames() {
  std::vector<Bytes> names;
  // Steps 0, 40 and so on to 240 give seven names, the last with only the 16 values 240 to 255.
  // Seven areas fit on one page of the list, so all can be checked on screen.
  for (int first = 0; first < 256; first += 40) {
    Bytes name;
    for (int c = first; c < first + 40 && c < 256; ++c) name.push_back(static_cast<unsigned char>(c));
    names.push_back(name);
  }
  return names;
}

// The BBS directory of one case.
struct Bbs {
  TempBbs& dir;
  void Write(const std::string& name, const Bytes& bytes) const { WriteFileBytes(dir.File(name), bytes); }
  void Directory(const std::string& name) const { fs::create_directories(dir.File(name)); }
  void Mode(const std::string& name, mode_t mode) const { chmod(dir.File(name).c_str(), mode); }
  // A DV.CFG whose Remote-Access directory is RA in this directory.
  Bytes RecordForRa(const config::Real48& version) const {
    // Starts from the default record and replaces the path (length at 12, text from 13) and the
    // six version bytes at 6 to 11; the bytes behind the path keep their defaults.
    Bytes b = DefaultRecordBytes();
    const std::string path = DosPath(dir.File("RA"));
    b[12] = static_cast<unsigned char>(path.size());
    std::copy(path.begin(), path.end(), b.begin() + 13);
    std::copy(version.begin(), version.end(), b.begin() + 6);
    return b;
  }
  // Sets up both files a reading needs. The directory has to exist before the file is written into
  // it; cases about a missing or replaced FILES.RA call this first and then remove the file.
  void FilesRaIn(const Bytes& bytes, const config::Real48& version) const {
    Write("DV.CFG", RecordForRa(version));
    Directory("RA");
    Write("RA/FILES.RA", bytes);
  }
};

const platform::KeyEvent kTitle = keys::Space;
// Every screen opened and left, then the save prompt answered.
Keys WalkAllScreens(unsigned char answer) {
  // The menu returns on the entry just left, so one Down leads to the next of the four. Each
  // screen is left from its first list, so neither FILES.RA nor a design file is read and the
  // cases need not supply them. The last Esc leaves the menu and brings up the prompt.
  return {kTitle,      keys::Enter, keys::Esc,  keys::Down, keys::Enter, keys::Esc, keys::Down, keys::Enter,
          keys::Esc,   keys::Down,  keys::Enter, keys::Esc, keys::Esc,   keys::Char(answer)};
}
// List 1's area list, where the script ends.
const Keys kOpenAreas = {kTitle, keys::Down, keys::Down, keys::Enter, keys::Enter};
Keys TagFirstAreaAndSave() {
  // List 1 opens on area 1, which Space tags; the three Escs leave the area list, the chooser and
  // the menu. With no areas at all Space has nothing to tag and the record is saved as it was.
  return keys::Seq({kOpenAreas, {keys::Space, keys::Esc, keys::Esc, keys::Esc, keys::Char('Y')}});
}
// The preview of AREA.CFG or STAT.CFG, where the script ends.
const Keys kPreviewArea = {kTitle, keys::Down, keys::Down, keys::Down, keys::Enter, keys::Enter};
const Keys kPreviewStat = {kTitle, keys::Down, keys::Down, keys::Down, keys::Enter, keys::Down, keys::Enter};

using Expect = std::function<Bytes(const Bytes&)>;  // DV.CFG after, from DV.CFG before
// An empty function, which the test reads as a flag: DV.CFG must keep its bytes and must not
// appear if it was absent.
const Expect kUnchanged = nullptr;

struct Case {
  const char* name;
  std::function<void(const Bbs&)> prepare;
  Keys keys;
  Outcome outcome;
  Expect dvCfg = kUnchanged;
  bool asOrdinaryUser = false;  // a permission test that root would not feel
  // Runs right after the session and reads the page and the config and ui globals it left. It is
  // skipped when the outcome is already wrong and for the ordinary-user cases, from which only a
  // status number comes back.
  std::function<void()> check = nullptr;
};

Bytes WithListOneNamed(Bytes b, const std::string& name) {
  b[2674] = static_cast<unsigned char>(name.size());
  std::copy(name.begin(), name.end(), b.begin() + 2675);
  return b;
}
// Down leads to Lists Filenames, the next two Enters open the screen and list 1's field, and Enter
// after the text stores it. Two Escs leave the screen and the menu, and Y saves.
const Keys kRenameListOneAndSave = keys::Seq(
    {{kTitle, keys::Down, keys::Enter, keys::Enter}, keys::Text("NEW.TXT"), {keys::Enter, keys::Esc, keys::Esc},
     {keys::Char('Y')}});

std::vector<Case> Cases() {
  using config::kReal1_0;
  using config::kReal2_0;
  std::vector<Case> c;

  // ---- DV.CFG ----
  c.push_back({"DV.CFG empty", [](const Bbs& b) { b.Write("DV.CFG", {}); }, {kTitle}, Outcome::kError1});
  c.push_back({"DV.CFG one byte short of a record",
               [](const Bbs& b) {
                 Bytes bytes = DefaultRecordBytes();
                 bytes.pop_back();
                 b.Write("DV.CFG", bytes);
               },
               {kTitle}, Outcome::kError1});
  c.push_back({"DV.CFG of one byte", [](const Bbs& b) { b.Write("DV.CFG", {0x81}); }, {kTitle}, Outcome::kError1});
  c.push_back({"DV.CFG longer than a record: only the record is replaced",
               [](const Bbs& b) {
                 Bytes bytes = DefaultRecordBytes();
                 // The save must write over the first 3456 bytes without shortening the file: the
                 // expected result is the old content, all 8456 bytes, with only the name changed.
                 const Bytes tail = Noise(5000, 1);
                 bytes.insert(bytes.end(), tail.begin(), tail.end());
                 b.Write("DV.CFG", bytes);
               },
               kRenameListOneAndSave, Outcome::kEnds, [](const Bytes& before) { return WithListOneNamed(before, "NEW.TXT"); }});
  c.push_back({"DV.CFG of one and a half records",
               [](const Bbs& b) {
                 Bytes bytes = DefaultRecordBytes();
                 // Half a record of 0x5A follows the first. A length that is no multiple of the
                 // record size is accepted here, while a FILES.RA with a partial record ends in
                 // error 8.
                 bytes.resize(3456 + 1728, 0x5A);
                 b.Write("DV.CFG", bytes);
               },
               kRenameListOneAndSave, Outcome::kEnds, [](const Bytes& before) { return WithListOneNamed(before, "NEW.TXT"); }});
  c.push_back({"DV.CFG with every length byte 255, every screen shown, saved as it was",
               [](const Bbs& b) {
                 Bytes bytes = DefaultRecordBytes();
                 for (std::size_t at : {12, 68, 3284, 3342, 3400}) bytes[at] = 255;
                 // The ten names lie 61 bytes apart and end at 3283, just before the length byte
                 // at 3284. Showing them cuts 255 to the field's 60, but no field is entered, so
                 // 255 itself has to be saved again.
                 for (int i = 0; i < 10; ++i) bytes[2674 + 61 * i] = 255;
                 b.Write("DV.CFG", bytes);
               },
               WalkAllScreens('Y'), Outcome::kEnds, [](const Bytes& before) { return before; }});
  c.push_back({"DV.CFG names with every byte value 0 to 255 are shown as they are",
               [](const Bbs& b) {
                 Bytes bytes = DefaultRecordBytes();
                 for (int list = 0; list < 10; ++list) {
                   bytes[2674 + 61 * list] = 60;
                   // The cast keeps the low eight bits: list index 4 starts with 240 to 255 and
                   // goes on with 0 at k = 16. The 600 characters thus run through the 256 values
                   // more than twice.
                   for (int k = 0; k < 60; ++k) bytes[2675 + 61 * list + k] = static_cast<unsigned char>(list * 60 + k);
                 }
                 b.Write("DV.CFG", bytes);
               },
               {kTitle, keys::Down, keys::Enter}, Outcome::kWaits, kUnchanged, false, [] {
                 for (int list = 0; list < 10; ++list) {
                   std::string expected;
                   for (int k = 0; k < 60; ++k) expected += static_cast<char>(list * 60 + k);
                   EXPECT_EQ(PageText(9, 7 + list, 60), expected) << "list " << list + 1;
                 }
               }});
  c.push_back({"DV.CFG of binary noise, every screen shown, saved as it was",
               [](const Bbs& b) { b.Write("DV.CFG", Noise(3456, 7)); }, WalkAllScreens('y'), Outcome::kEnds,
               [](const Bytes& before) { return before; }});
  c.push_back({"DV.CFG a directory", [](const Bbs& b) { b.Directory("DV.CFG"); }, {kTitle}, Outcome::kError1});
  c.push_back({"DV.CFG unreadable",
               [](const Bbs& b) {
                 b.Write("DV.CFG", DefaultRecordBytes());
                 // Mode 0 is set only after writing, and the session runs as an ordinary user
                 // because root could read the file all the same.
                 b.Mode("DV.CFG", 0);
               },
               {kTitle}, Outcome::kError1, kUnchanged, true});
  // Readable but not writable: a sound file, so not the screen that
  // advises deleting it, but the I/O report (opening for writing, EACCES).
  c.push_back({"DV.CFG read-only (it is opened for writing as well)",
               [](const Bbs& b) {
                 b.Write("DV.CFG", DefaultRecordBytes());
                 b.Mode("DV.CFG", 0444);
               },
               {kTitle}, Outcome::kIoFailure, kUnchanged, true});

  // ---- FILES.RA ----
  c.push_back({"FILES.RA empty: no areas", [](const Bbs& b) { b.FilesRaIn({}, kReal1_0); }, TagFirstAreaAndSave(),
               Outcome::kEnds, [](const Bytes& before) { return before; }, false,
               [] { EXPECT_EQ(config::AreaCount, 0); }});
  c.push_back({"FILES.RA shorter than one record", [](const Bbs& b) { b.FilesRaIn(Noise(100, 2), kReal1_0); },
               kOpenAreas, Outcome::kError8, [](const Bytes& before) { return before; }});
  c.push_back({"FILES.RA with a partial record behind three whole ones",
               [](const Bbs& b) {
                 Bytes bytes = FilesRa(true, Named(3));
                 // The count ends at 4, not 3: the partial record is already counted when its
                 // reading fails.
                 bytes.resize(bytes.size() + 100, 0);
                 b.FilesRaIn(bytes, kReal2_0);
               },
               kOpenAreas, Outcome::kError8, [](const Bytes& before) { return before; }, false,
               [] { EXPECT_EQ(config::AreaCount, 4); }});
  // The one record of 168 bytes gives a whole 1.xx record of 126 and 42 bytes left over, so the
  // reading stops with error 8. Three such records would make 504 bytes, exactly four of 126, and
  // would be read without an error.
  c.push_back({"FILES.RA of the 2.xx layout read as 1.xx", [](const Bbs& b) { b.FilesRaIn(FilesRa(true, Named(1)), kReal1_0); },
               kOpenAreas, Outcome::kError8, [](const Bytes& before) { return before; }});
  c.push_back({"FILES.RA of 250 records: 200 areas, a tag saved",
               [](const Bbs& b) { b.FilesRaIn(FilesRa(false, Named(250)), kReal1_0); }, TagFirstAreaAndSave(),
               Outcome::kEnds,
               [](Bytes before) {
                 // Offset 124 is the tag of list 1, area 1. The function changes its own copy of
                 // the old record.
                 before[124] = 1;
                 return before;
               },
               false,
               [] {
                 EXPECT_EQ(config::AreaCount, 200);
                 EXPECT_EQ(config::AreaTable[200].View(), "Area 200");
               }});
  c.push_back({"FILES.RA (2.xx) with name length bytes of 255",
               [](const Bbs& b) {
                 Bytes bytes = Noise(168 * 2, 3);
                 bytes[4] = 255;
                 bytes[168 + 4] = 255;
                 b.FilesRaIn(bytes, kReal2_0);
               },
               kOpenAreas, Outcome::kWaits, kUnchanged, false, [] {
                 ASSERT_EQ(config::AreaCount, 2);
                 // The same noise again. It differs from the file only in the length bytes at 4
                 // and 172, which lie outside the ranges compared: 255 is cut to 40, so the names
                 // are bytes 5 to 44 and 173 to 212.
                 const Bytes noise = Noise(168 * 2, 3);
                 EXPECT_EQ(config::AreaTable[1].View(), std::string(noise.begin() + 5, noise.begin() + 45));
                 EXPECT_EQ(config::AreaTable[2].View(), std::string(noise.begin() + 173, noise.begin() + 213));
               }});
  c.push_back({"FILES.RA (1.xx) with a length byte of 255 in a 126-byte record",
               [](const Bbs& b) {
                 Bytes bytes = Noise(126, 4);
                 bytes[0] = 255;
                 b.FilesRaIn(bytes, kReal1_0);
               },
               kOpenAreas, Outcome::kWaits, kUnchanged, false, [] {
                 const Bytes noise = Noise(126, 4);
                 EXPECT_EQ(config::AreaTable[1].View(), std::string(noise.begin() + 1, noise.begin() + 41));
               }});
  c.push_back({"FILES.RA names with every byte value 0 to 255 are shown as they are",
               [](const Bbs& b) { b.FilesRaIn(FilesRa(true, EveryByteAsNames()), kReal2_0); }, kOpenAreas,
               Outcome::kWaits, kUnchanged, false, [] {
                 const std::vector<Bytes> names = EveryByteAsNames();
                 ASSERT_EQ(config::AreaCount, static_cast<int>(names.size()));
                 for (std::size_t i = 0; i < names.size(); ++i) {
                   const std::string name(names[i].begin(), names[i].end());
                   EXPECT_EQ(config::AreaTable[static_cast<int>(i) + 1].View(), name);
                   EXPECT_EQ(PageText(35, 7 + static_cast<int>(i), static_cast<int>(name.size())), name) << "area " << i + 1;
                 }
               }});
  c.push_back({"FILES.RA of binary noise: whatever the names, they are read",
               [](const Bbs& b) { b.FilesRaIn(Noise(168 * 5, 5), kReal2_0); }, TagFirstAreaAndSave(), Outcome::kEnds,
               [](Bytes before) {
                 before[124] = 1;
                 return before;
               },
               false, [] { EXPECT_EQ(config::AreaCount, 5); }});
  c.push_back({"FILES.RA a directory",
               [](const Bbs& b) {
                 b.FilesRaIn({}, kReal1_0);
                 fs::remove(b.dir.File("RA/FILES.RA"));
                 b.Directory("RA/FILES.RA");
               },
               kOpenAreas, Outcome::kError3, [](const Bytes& before) { return before; }});
  c.push_back({"FILES.RA unreadable",
               [](const Bbs& b) {
                 b.FilesRaIn(FilesRa(false, Named(3)), kReal1_0);
                 b.Mode("RA/FILES.RA", 0);
                 // DV.CFG must be writable for the ordinary user; otherwise the session would end
                 // with the I/O failure before it reached FILES.RA.
                 b.Mode("DV.CFG", 0666);
               },
               kOpenAreas, Outcome::kError3, [](const Bytes& before) { return before; }, true});
  c.push_back({"FILES.RA missing", [](const Bbs& b) {
                 b.FilesRaIn({}, kReal1_0);
                 // The directory stays, which makes this error 3 and not the error 2 of a missing
                 // directory.
                 fs::remove(b.dir.File("RA/FILES.RA"));
               },
               kOpenAreas, Outcome::kError3, [](const Bytes& before) { return before; }});
  c.push_back({"the Remote-Access directory missing", [](const Bbs& b) { b.Write("DV.CFG", b.RecordForRa(kReal2_0)); },
               kOpenAreas, Outcome::kError2, [](const Bytes& before) { return before; }});
  c.push_back({"the Remote-Access directory a file", [](const Bbs& b) {
                 b.Write("DV.CFG", b.RecordForRa(kReal2_0));
                 b.Write("RA", FilesRa(true, Named(2)));
               },
               kOpenAreas, Outcome::kError2, [](const Bytes& before) { return before; }});

  // ---- AREA.CFG and STAT.CFG ----
  const auto design = [](const char* name, Bytes bytes) {
    // Captures by copy: the returned function runs later, when the arguments of this call no
    // longer exist.
    return [name, bytes](const Bbs& b) {
      b.Write("DV.CFG", DefaultRecordBytes());
      b.Write(name, bytes);
    };
  };
  // With no lines the first row stays blank and the prompt stands on row 2, as it follows the last
  // line after one blank row; two lines put it on row 4.
  const auto showsNoLines = [] {
    EXPECT_EQ(ui::DesignLineCount, 0);
    EXPECT_EQ(PageRowTrimmed(1), "");
    EXPECT_EQ(PageRowTrimmed(2), "Press any key to return Dorvandine Configuration...");
  };
  c.push_back({"AREA.CFG empty", design("AREA.CFG", {}), kPreviewArea, Outcome::kWaits, kUnchanged, false, showsNoLines});
  c.push_back({"STAT.CFG of comment lines only", design("STAT.CFG", Text(";one\r\n;two\r\n;%N")), kPreviewStat,
               Outcome::kWaits, kUnchanged, false, showsNoLines});
  c.push_back({"AREA.CFG one line of 300 characters without a line end",
               design("AREA.CFG", Bytes(300, 'x')), kPreviewArea, Outcome::kWaits, kUnchanged, false, [] {
                 ASSERT_EQ(ui::DesignLineCount, 1);
                 EXPECT_EQ(ui::DesignLines[1].View(), std::string(80, 'x'));
                 EXPECT_EQ(PageRow(1), std::string(80, 'x'));
               }});
  c.push_back({"STAT.CFG of 40 lines: 30 are kept",
               [](const Bbs& b) {
                 std::string text;
                 for (int i = 1; i <= 40; ++i) text += "line " + std::to_string(i) + "\n";
                 b.Write("DV.CFG", DefaultRecordBytes());
                 b.Write("STAT.CFG", Text(text));
               },
               kPreviewStat, Outcome::kWaits, kUnchanged, false, [] {
                 ASSERT_EQ(ui::DesignLineCount, 30);
                 EXPECT_EQ(ui::DesignLines[30].View().substr(0, 8), "line 30 ");
               }});
  c.push_back({"STAT.CFG with every byte value 0 to 255 but the line ends and 26",
               [](const Bbs& b) {
                 Bytes text;
                 for (int v = 0; v < 256; ++v) {
                   if (v == 10 || v == 13 || v == 26) continue;
                   text.push_back(static_cast<unsigned char>(v));
                   // A line end after every 60 characters: sizes 60 and 121 both leave 60 when
                   // divided by 61. The 253 values then make four full lines and one of 13. The
                   // semicolon falls inside the first line, so none of them is taken for a
                   // comment.
                   if (text.size() % 61 == 60) text.push_back('\n');
                 }
                 b.Write("DV.CFG", DefaultRecordBytes());
                 b.Write("STAT.CFG", text);
               },
               kPreviewStat, Outcome::kWaits, kUnchanged, false, [] {
                 std::string all;
                 for (int v = 0; v < 256; ++v)
                   if (v != 10 && v != 13 && v != 26) all += static_cast<char>(v);
                 std::string stored, shown;
                 for (int n = 1; n <= ui::DesignLineCount; ++n) {
                   const std::string line(ui::DesignLines[n].View());
                   // Strips the padding. No line of the file ends in a blank, so nothing of its
                   // own text is lost; a line of blanks alone would give 0, as npos + 1 wraps
                   // round.
                   const std::size_t end = line.find_last_not_of(' ') + 1;
                   stored += line.substr(0, end);
                   shown += PageText(1, n, static_cast<int>(end));
                 }
                 EXPECT_EQ(ui::DesignLineCount, 5);
                 EXPECT_EQ(stored, all);
                 EXPECT_EQ(shown, stored) << "no code among the bytes: shown as they are";
               }});
  c.push_back({"AREA.CFG with character 26 in the middle: the text ends there",
               design("AREA.CFG", Text("first\r\nsec\x1aond\r\nthird\r\n")), kPreviewArea, Outcome::kWaits, kUnchanged,
               false, [] {
                 // The text sec counts as a line although no line end follows it, and third is not
                 // read at all.
                 ASSERT_EQ(ui::DesignLineCount, 2);
                 EXPECT_EQ(PageRowTrimmed(1), "first");
                 EXPECT_EQ(PageRowTrimmed(2), "sec");
                 EXPECT_EQ(PageRowTrimmed(4), "Press any key to return Dorvandine Configuration...");
               }});
  c.push_back({"AREA.CFG with CR, LF and CR LF line ends mixed",
               design("AREA.CFG", Text("a\rb\nc\r\n\n\rd")), kPreviewArea, Outcome::kWaits, kUnchanged, false, [] {
                 // CR LF is one line end, but LF followed by CR is two. So c ends with CR LF, the
                 // LF and the CR after it each give an empty line, and d makes six.
                 ASSERT_EQ(ui::DesignLineCount, 6);
                 const char* rows[] = {"a", "b", "c", "", "", "d"};
                 for (int n = 1; n <= 6; ++n) EXPECT_EQ(PageRowTrimmed(n), rows[n - 1]) << n;
               }});
  c.push_back({"AREA.CFG a directory", [](const Bbs& b) {
                 b.Write("DV.CFG", DefaultRecordBytes());
                 b.Directory("AREA.CFG");
               },
               kPreviewArea, Outcome::kError9, [](const Bytes& before) { return before; }});
  c.push_back({"STAT.CFG unreadable",
               [](const Bbs& b) {
                 b.Write("DV.CFG", DefaultRecordBytes());
                 b.Mode("DV.CFG", 0666);
                 b.Write("STAT.CFG", Text("%N\r\n"));
                 b.Mode("STAT.CFG", 0);
               },
               kPreviewStat, Outcome::kError9, [](const Bytes& before) { return before; }, true});
  c.push_back({"STAT.CFG missing", design("AREA.CFG", Text("%N\r\n")), kPreviewStat, Outcome::kError9,
               [](const Bytes& before) { return before; }});
  return c;
}

TEST(MalformedInputs, EachEndsAsItShouldAndChangesOnlyWhatItMay) {
  const std::vector<Case> cases = Cases();
  ASSERT_GE(cases.size(), 25u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempBbs dir;
    c.prepare(Bbs{dir});
    // Taken after prepare, so that the case's own files count as the state before the session.
    const auto before = Snapshot(dir.Path());

    Outcome outcome;
    if (c.asOrdinaryUser) {
      const int status = RunAsOrdinaryUser([&] { return static_cast<int>(Observe(RunHeadless(c.keys))); });
      outcome = static_cast<Outcome>(status);
    } else {
      outcome = Observe(RunHeadless(c.keys));
      // If the session ended elsewhere, the page and the tables belong to another screen and the
      // check would only add misleading failures.
      if (outcome == c.outcome && c.check) c.check();
    }
    EXPECT_EQ(outcome, c.outcome) << NameOf(outcome) << " instead of " << NameOf(c.outcome);

    const auto after = Snapshot(dir.Path());
    for (const auto& [name, bytes] : before) {
      // A DV.CFG the case lets change is compared further down. One that was a directory has no
      // bytes and is still compared here.
      if (name == "DV.CFG" && bytes && c.dvCfg) continue;
      ASSERT_TRUE(after.count(name)) << name << " is gone";
      EXPECT_TRUE(after.at(name) == bytes) << name << " was changed";
    }
    for (const auto& [name, bytes] : after) {
      if (before.count(name)) continue;
      EXPECT_EQ(name, "DV.CFG") << name << " appeared";
      if (name == "DV.CFG") {
        EXPECT_TRUE(c.dvCfg) << "DV.CFG was created";
      }
    }
    if (c.dvCfg && after.count("DV.CFG")) {
      const Bytes previous = before.count("DV.CFG") && before.at("DV.CFG") ? *before.at("DV.CFG") : Bytes{};
      EXPECT_TRUE(after.at("DV.CFG") == c.dvCfg(previous)) << "DV.CFG is not as the case expects";
    }
  }
}

}  // namespace
