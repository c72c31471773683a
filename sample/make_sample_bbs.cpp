// Lays out the sample BBS in a directory (made when missing) as a DOS drive,
// the way it lies under DOSBox (mount c DIR) or dosemu: DIR is drive C:.
// Installed as dvcfg-sample.
//
//   make-sample-bbs DIR
//
// DIR/BBS/AREA.CFG, DIR/BBS/STAT.CFG  C:\BBS: the sample designs; designs
//                   already there are kept
// DIR/BBS/DV.CFG    RaPath "C:\RA", RaVersion 2.0; an existing DV.CFG keeps
//                   everything else, a new one gets the defaults and three
//                   list file names
// DIR/RA/FILES.RA   C:\RA, 36 areas in the 2.xx layout (168-byte records)
// DIR/RA1/FILES.RA  C:\RA1, 24 areas in the 1.xx layout (126-byte records)
//
// Started in DIR/BBS with no drive mapped, the editor finds DIR as the root
// of C: because C:\RA leads there to a FILES.RA.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "config/config_file.h"
#include "config/area_record.h"
#include "config/config_record.h"
#include "sample/sample_designs.h"

namespace fs = std::filesystem;

namespace {

const std::vector<std::string> kAreas2xx = {
    "BBS Software & Utilities",
    "Remote-Access Add-Ons",
    "Mailers & Front Ends",
    "Echomail Processors",
    "Nodelists & Nodediffs",
    "Archivers & Compression",
    "Communication Programs",
    "Door Games",
    "DOS Utilities",
    "Disk & File Utilities",
    "Anti-Virus Programs",
    "Programming: Pascal",
    "Programming: C and C++",
    "Programming: Assembler",
    "Text Editors",
    "Word Processing",
    "Spreadsheets & Databases",
    "Graphics & Paint Programs",
    "GIF & PCX Pictures",
    "Sound Blaster & Music",
    "Educational Software",
    "Science & Mathematics",
    "Ham Radio",
    "Home & Personal Finance",
    "Business Programs",
    "Arcade Games",
    "Adventure & Role Playing Games",
    "Strategy & Board Games",
    "Windows 3.1 Utilities",
    "Windows 3.1 Games",
    "OS/2 Programs",
    "Printer Utilities & Fonts",
    "Electronic Magazines & Texts",
    "FidoNet Policy & Information",
    "SysOp Only: New Uploads",
    "Local Uploads (Unchecked)",
};

const std::vector<std::string> kAreas1xx = {
    "General Uploads",
    "BBS Utilities",
    "RA 1.xx Add-Ons",
    "Mailers",
    "Nodelists",
    "Archivers",
    "Comm Programs",
    "Door Games",
    "DOS Utilities",
    "Disk Utilities",
    "Virus Scanners",
    "Turbo Pascal",
    "C Programming",
    "Editors",
    "Word Processors",
    "Databases",
    "Graphics",
    "Music & Sound",
    "Education",
    "Ham Radio",
    "Finance",
    "Games",
    "Windows",
    "Text Files",
};

// One record per name, every other byte zero (the editor reads nothing else).
bool WriteFilesRa(const fs::path& dir, config::RaLayout layout, const std::vector<std::string>& names) {
  fs::create_directories(dir);
  const std::vector<unsigned char> bytes = config::EncodeAreaRecords(layout, names);
  std::ofstream out(dir / "FILES.RA", std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// The designs that dir lacks; one it has already is the user's and stays.
bool WriteDesigns(const fs::path& dir) {
  for (const SampleDesign& design : kSampleDesigns) {
    if (fs::exists(dir / design.name)) continue;
    std::ofstream out(dir / design.name, std::ios::binary);
    out.write(design.bytes.data(), static_cast<std::streamsize>(design.bytes.size()));
    if (!out) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string program = fs::path(argc > 0 ? argv[0] : "make-sample-bbs").filename().string();
  const std::string usage = "Usage: " + program + " DIR\nLays out the sample BBS in DIR (made when missing) as drive C:, the BBS in DIR/BBS.\n";
  if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
    std::fputs(usage.c_str(), stdout);
    return 0;
  }
  if (argc != 2 || argv[1][0] == '-') {
    std::fputs(usage.c_str(), stderr);
    return 2;
  }
  std::error_code ec;
  fs::create_directories(argv[1], ec);
  const fs::path dir = fs::canonical(argv[1], ec);
  if (ec) {
    std::fprintf(stderr, "%s: %s: %s\n", program.c_str(), argv[1], ec.message().c_str());
    return 1;
  }
  const fs::path bbs = dir / "BBS";
  fs::create_directories(bbs, ec);
  if (ec || !WriteDesigns(bbs)) {
    std::fprintf(stderr, "%s: cannot write the designs in %s\n", program.c_str(), bbs.c_str());
    return 1;
  }

  if (!WriteFilesRa(dir / "RA", config::RaLayout::k2xx, kAreas2xx) ||
      !WriteFilesRa(dir / "RA1", config::RaLayout::k1xx, kAreas1xx)) {
    std::fprintf(stderr, "%s: cannot write FILES.RA under %s\n", program.c_str(), dir.c_str());
    return 1;
  }

  const std::string raPath = "C:\\RA";

  // Keep a DV.CFG that the sample brings (and whatever follows its record).
  const fs::path cfgPath = bbs / config::kConfigFileName;
  std::vector<char> bytes;
  {
    std::ifstream in(cfgPath, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  auto* record = reinterpret_cast<char*>(config::RecordBytes(config::ConfigRecord));
  if (bytes.size() >= config::kConfigRecordSize) {
    std::copy(bytes.begin(), bytes.begin() + config::kConfigRecordSize, record);
  } else {
    config::SetDefaultConfig();
    config::ConfigRecord.ListFile(1).Assign("C:\\BBS\\LISTS\\ALLFILES.TXT");
    config::ConfigRecord.ListFile(2).Assign("C:\\BBS\\LISTS\\PROGRAMS.TXT");
    config::ConfigRecord.ListFile(3).Assign("GAMES.TXT");
    bytes.assign(config::kConfigRecordSize, 0);
  }
  config::ConfigRecord.RaPath.Assign(raPath);
  config::ConfigRecord.RaVersion = config::kReal2_0;
  std::copy(record, record + config::kConfigRecordSize, bytes.begin());

  std::ofstream out(cfgPath, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "%s: cannot write %s\n", program.c_str(), cfgPath.c_str());
    return 1;
  }
  std::printf("Drive C: is %s; the BBS is C:\\BBS (%s)\n", dir.c_str(), bbs.c_str());
  std::printf("Remote-Access 2.xx areas: %s (set in DV.CFG)\n", raPath.c_str());
  std::printf("Remote-Access 1.xx areas: C:\\RA1\n");
  return 0;
}
