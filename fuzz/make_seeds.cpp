// Writes the seed corpora of the fuzz targets, made with the editor's own
// code: the default DV.CFG, FILES.RA in both layouts, the sample designs,
// and sessions that walk through every screen.
//
//   make-fuzz-seeds OUT_DIR SAMPLE_BBS_DIR
//
// OUT_DIR/config, OUT_DIR/text, OUT_DIR/area, OUT_DIR/design,
// OUT_DIR/session and OUT_DIR/keys get one file per seed.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "config/config_file.h"
#include "config/config_record.h"
#include "config/config_text.h"
#include "platform/headless/headless_backend.h"
#include "session_input.h"

namespace fs = std::filesystem;
namespace keys = platform::keys;
using Bytes = std::vector<std::uint8_t>;
using Keys = std::vector<platform::KeyEvent>;

namespace {

// Set by main before the first Seed call, which builds its paths from it.
fs::path outDir;
int written = 0;

void Seed(const std::string& corpus, const std::string& name, const Bytes& bytes) {
  fs::create_directories(outDir / corpus);
  std::ofstream out(outDir / corpus / name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  ++written;
}

// Copies the global record, so a seed taken here keeps its bytes when the next builder resets
// ConfigRecord.
Bytes RecordBytes() {
  const std::uint8_t* b = config::RecordBytes(config::ConfigRecord);
  return Bytes(b, b + config::kConfigRecordSize);
}

Bytes DefaultRecord() {
  // Emptied before the defaults go in, so nothing set by an earlier builder carries over into this
  // seed.
  config::ConfigRecord = {};
  config::SetDefaultConfig();
  return RecordBytes();
}

// A record as a SysOp leaves it: list names, a banner, a few tags.
Bytes FilledRecord() {
  config::ConfigRecord = {};
  config::SetDefaultConfig();
  config::ConfigRecord.BannerFile.Assign("C:\\BBS\\BANNER.ANS");
  config::ConfigRecord.NewFilesList.Assign("C:\\BBS\\LISTS\\NEWFILES.TXT");
  config::ConfigRecord.ListFile(1).Assign("C:\\BBS\\LISTS\\ALLFILES.TXT");
  config::ConfigRecord.ListFile(2).Assign("C:\\BBS\\LISTS\\UTILS.TXT");
  config::ConfigRecord.ListFile(10).Assign("GAMES.TXT");
  config::ConfigRecord.AreaTag(1, 1) = 1;
  config::ConfigRecord.AreaTag(2, 3) = 1;
  config::ConfigRecord.StatisticsMode.Set(1);
  config::ConfigRecord.RaVersion = config::kReal2_0;
  return RecordBytes();
}

// ConfigText takes a record, not bytes. The input must hold at least kConfigRecordSize bytes, as
// the copy does not check its length.
config::ConfigRecordLayout AsRecord(const Bytes& bytes) {
  config::ConfigRecordLayout r;
  std::memcpy(config::RecordBytes(r), bytes.data(), config::kConfigRecordSize);
  return r;
}

// Builds count records of 168 bytes (layout2) or 126 bytes, zero but for a name stored as a length
// byte and its characters, at offset 4 or 0. Every seventh name is long: area 7 gets 11 + 42 = 53
// characters, so its length byte is 53.
Bytes FilesRa(bool layout2, int count) {
  const std::size_t size = layout2 ? 168 : 126, at = layout2 ? 4 : 0;
  Bytes bytes;
  for (int i = 1; i <= count; ++i) {
    Bytes record(size, 0);
    const std::string name = "File Area " + std::to_string(i) + (i % 7 == 0 ? " with a name of more than forty characters" : "");
    record[at] = static_cast<std::uint8_t>(name.size());
    std::copy(name.begin(), name.end(), record.begin() + static_cast<long>(at) + 1);
    bytes.insert(bytes.end(), record.begin(), record.end());
  }
  return bytes;
}

// A file that cannot be opened gives an empty result, which main treats the same as an empty file.
Bytes ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes Text(std::string_view s) { return Bytes(s.begin(), s.end()); }

// Puts the choices byte in front, where the targets expect it. The braces make a vector of one
// element with that value, not a vector of that size.
Bytes Prefixed(std::uint8_t choices, const Bytes& rest) {
  Bytes b{choices};
  b.insert(b.end(), rest.begin(), rest.end());
  return b;
}

Keys Times(int n, platform::KeyEvent key) { return Keys(static_cast<std::size_t>(n), key); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make-fuzz-seeds OUT_DIR SAMPLE_BBS_DIR\n");
    return 2;
  }
  outDir = argv[1];
  const fs::path sample = argv[2];
  const Bytes areaCfg = ReadAll(sample / "AREA.CFG");
  const Bytes statCfg = ReadAll(sample / "STAT.CFG");
  // Checked before any seed is written, so a wrong sample directory leaves no partial corpus
  // behind.
  if (areaCfg.empty() || statCfg.empty()) {
    std::fprintf(stderr, "make-fuzz-seeds: no AREA.CFG / STAT.CFG in %s\n", sample.c_str());
    return 1;
  }
  const Bytes defaults = DefaultRecord();
  const Bytes filled = FilledRecord();

  // DV.CFG.
  Seed("config", "default", defaults);
  Seed("config", "filled", filled);
  Bytes longer = filled;
  // A hundred bytes, 0 to 99, behind the record: a save has to leave this tail as it was.
  for (int i = 0; i < 100; ++i) longer.push_back(static_cast<std::uint8_t>(i));
  Seed("config", "filled-with-tail", longer);
  // 100 bytes are less than one record, so the load must refuse the file.
  Seed("config", "short", Bytes(defaults.begin(), defaults.begin() + 100));

  // The configuration text: over the defaults, and over the record it
  // came from; a patch of one line each; lines at fault.
  Seed("text", "default", Prefixed(0, Text(config::ConfigText(AsRecord(defaults), nullptr))));
  // Bit 0 of the choices says that a whole record follows, so the order must be choices, record,
  // text; the text then applies to the record it was printed from.
  Bytes filledText = Prefixed(1, filled);
  const std::string printed = config::ConfigText(AsRecord(filled), nullptr);
  filledText.insert(filledText.end(), printed.begin(), printed.end());
  Seed("text", "filled-over-itself", filledText);
  // Mixes CR LF and LF line ends, and puts a three-byte UTF-8 character into a file name.
  Seed("text", "patch", Prefixed(0, Text("# one line each\r\n[Miscellaneous]\r\nDays Back = 7\r\n[Lists Management]\n"
                                         "List 3 Areas = 1-4, 7\n[Lists Filenames]\nList 10 = C:\\LISTS\\\xE2\x94\x80.TXT\n")));
  // Among these lines are a setting ahead of any section, a line with no equals sign, Statistics
  // given twice, a list number above ten and a range that runs backwards.
  Seed("text", "faults", Prefixed(0, Text("RA Path = x\n[Misc]\nx\n[Miscellaneous]\nStatistics = 7\nStatistics = 1\n"
                                          "[Lists Management]\nList 11 Areas = 256\nList 1 Areas = 9-3, 300\n")));

  // FILES.RA: both layouts, every way of naming the directory.
  for (int form = 0; form < 8; ++form) {
    // The form sits above bit 0, which stays clear for the 126-byte layout and is set in the next
    // seed for the 168-byte one: form 5 gives 10 here and 11 there.
    Seed("area", "1xx-form" + std::to_string(form), Prefixed(static_cast<std::uint8_t>(form << 1), FilesRa(false, 5)));
    Seed("area", "2xx-form" + std::to_string(form),
         Prefixed(static_cast<std::uint8_t>(1 | form << 1), FilesRa(true, 5)));
  }
  Seed("area", "1xx-empty", Prefixed(0, {}));
  Seed("area", "2xx-201-areas-lower-case", Prefixed(0x41, FilesRa(true, 201)));
  // One 168-byte record with bit 0 clear: taken as 126-byte records it makes one whole record and
  // 42 bytes over.
  Seed("area", "2xx-read-as-1xx", Prefixed(0, FilesRa(true, 1)));
  Seed("area", "missing", Prefixed(0x10, {}));
  Seed("area", "directory", Prefixed(0x20, {}));

  // Designs.
  Seed("design", "sample-area", Prefixed(0, areaCfg));
  Seed("design", "sample-stat", Prefixed(1, statCfg));
  // Choice 2 keeps the area kind and stores the file under its upper-case name. The area kind
  // fills only the N and # codes, so the other codes of the statistics design stay as text.
  Seed("design", "sample-stat-as-area", Prefixed(2, statCfg));
  // Five lines should be stored: the two with codes, the one where a blank precedes the semicolon,
  // the empty one and the last up to character 26. The comment line is dropped, and the line ends
  // cover CR, LF and CR LF.
  Seed("design", "codes", Prefixed(3, Text("%N        %# here\r\n%K%# %k %m %f %t %n\n; comment\r"
                                             " ;kept\r\n\r\n%%N%T%\x1a after the end")));

  // Sessions: the sample BBS with a FILES.RA of the record's layout.
  const auto session = [&](const std::string& name, Keys k, auto&& adjust) {
    fuzzing::SessionInput in;
    in.dvCfg = fuzzing::FileKind::kBytes;
    in.dvCfgBytes = filled;
    in.pointRaPathHere = true;
    // The version and the layout of filesRaBytes belong together; a session that changes one has
    // to change the other, as lists-management-1xx does.
    in.raVersion = 2;
    in.filesRaBytes = FilesRa(true, 24);
    in.areaCfgBytes = areaCfg;
    in.statCfgBytes = statCfg;
    in.keys = std::move(k);
    // Runs after the common values are set and before encoding, so a session states only what
    // differs.
    adjust(in);
    Seed("session", name, fuzzing::EncodeSession(in));
  };
  const auto as_is = [](fuzzing::SessionInput&) {};
  // Each session begins with this key. The number of Downs after it then picks the menu entry:
  // none for misc, one for the file names, two for lists management, three for the designs.
  const platform::KeyEvent title = keys::Space;
  session("leave-and-save", {title, keys::Esc, keys::Char('Y')}, as_is);
  // Seq joins groups of keys, needed because Text yields a whole run of keys and not a single one.
  session("misc", keys::Seq({{title, keys::Enter, keys::Enter}, keys::Text("C:\\RA"), {keys::Enter},
                             {keys::Down, keys::Enter, keys::Home, keys::Del, keys::Ins, keys::Char('x'), keys::Enter},
                             {keys::Down, keys::Down, keys::Enter}, keys::Text("7"), {keys::Enter},
                             {keys::Down, keys::Down, keys::Enter, keys::Down, keys::Enter, keys::End, keys::Enter,
                              keys::Backspace, keys::Enter, keys::Esc, keys::Esc, keys::Char('y')}}),
          as_is);
  session("lists-filenames",
          keys::Seq({{title, keys::Down, keys::Enter, keys::Enter}, keys::Text("ALL.TXT"), {keys::Enter, keys::Down,
                     keys::Enter, keys::Right, keys::Char('Z'), keys::Esc, keys::End, keys::Enter, keys::Esc},
                     keys::Text("LAST.TXT"), {keys::Enter, keys::Esc, keys::Esc, keys::Char('n')}}),
          as_is);
  session("lists-management",
          keys::Seq({{title, keys::Down, keys::Down, keys::Enter, keys::Down, keys::Enter, keys::Space, keys::Down,
                      keys::Space, keys::PgDn, keys::Space, keys::End, keys::Space, keys::PgUp, keys::Home, keys::Esc,
                      keys::End, keys::Enter},
                     Times(12, keys::Down), {keys::Space, keys::Enter, keys::Esc, keys::Esc, keys::Char('Y')}}),
          as_is);
  session("lists-management-1xx",
          {title, keys::Down, keys::Down, keys::Enter, keys::Enter, keys::Space, keys::Esc, keys::Esc, keys::Esc,
           keys::Char('Y')},
          [](fuzzing::SessionInput& in) {
            in.raVersion = 1;
            in.filesRaBytes = FilesRa(false, 30);
          });
  session("view-designs",
          {title, keys::Down, keys::Down, keys::Down, keys::Enter, keys::Enter, keys::Space, keys::Enter, keys::Down,
           keys::Enter, keys::Up, keys::Esc, keys::Char('n')},
          as_is);
  session("missing-files-ra", {title, keys::Down, keys::Down, keys::Enter, keys::Enter},
          [](fuzzing::SessionInput& in) { in.filesRa = fuzzing::FileKind::kMissing; });
  // 24 records of 168 bytes are 4032 bytes; cut to 1000 they leave five whole records and 160
  // bytes of the sixth.
  session("partial-files-ra", {title, keys::Down, keys::Down, keys::Enter, keys::Enter},
          [](fuzzing::SessionInput& in) { in.filesRaBytes.resize(1000); });
  // Only STAT.CFG is missing, so the keys move down once in the designs' chooser before Enter.
  session("missing-design", {title, keys::Down, keys::Down, keys::Down, keys::Enter, keys::Down, keys::Enter},
          [](fuzzing::SessionInput& in) { in.statCfg = fuzzing::FileKind::kMissing; });
  session("new-dv-cfg", {title, keys::Enter, keys::Esc, keys::Esc, keys::Char('Y')},
          [](fuzzing::SessionInput& in) { in.dvCfg = fuzzing::FileKind::kMissing; });
  // 200 bytes are short of one record, so the load fails and the script needs no keys for the
  // menus.
  session("short-dv-cfg", {title}, [](fuzzing::SessionInput& in) { in.dvCfgBytes.resize(200); });

  // Terminal input: the choices byte (charset), then what a terminal sends.
  auto keysSeed = [](const std::string& name, std::uint8_t choices, std::string_view bytes) {
    Bytes b{choices};
    b.insert(b.end(), bytes.begin(), bytes.end());
    Seed("keys", name, b);
  };
  // The low two bits of the choices pick the charset and the rest seed the piece sizes. Here both
  // are 0; the 4 of the next seed is still UTF-8 but has piece seed 1, giving sizes 2, 9, 8 and so
  // on.
  keysSeed("xterm", 0, "\x1b[A\x1bOB\x1b[1;5C\x1b[15;2~\x1bOP\x1b[Z");
  keysSeed("vt-linux-rxvt", 4, "\x1b[11~\x1b[[A\x1b[5^\x1b[2$\x1bOd\x1b\x1b[A");
  // The literal is split before the 1 because a hex escape takes every hex digit that follows. The
  // bytes end in an unfinished sequence, Esc and O.
  keysSeed("alt-and-esc", 8, "\x1by\x1b" "1\x1b-\x1b\x1b\x1bO");
  // Sequences a terminal sends without a key press: focus, two mouse forms, the brackets around a
  // paste, and two strings, one ended by BEL and one by Esc and a backslash.
  keysSeed("reports", 12, "\x1b[I\x1b[M !!\x1b[<0;1;1m\x1b[200~x\x1b[201~\x1b]0;t\x07\x1bP1$r\x1b\\");
  // Characters of one, two, three and four bytes, then a lone lead byte whose rest never comes;
  // the decoder may keep that one pending.
  keysSeed("utf8", 16, "a\xc3\xa9\xe2\x94\x80\xf0\x9f\x98\x80\xc3");
  keysSeed("latin1", 1, "\xe9\xfc\x80");
  keysSeed("cp437", 2, "\xb0\xdb");

  std::printf("make-fuzz-seeds: %d seeds in %s\n", written, outDir.c_str());
  return 0;
}
