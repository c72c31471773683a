// AREA.CFG or STAT.CFG with arbitrary contents: LoadDesign, then
// RenderDesign of the kind, once over the whole file as the preview does it
// and once per stored line against a plain model of the code filling.
//
// Input: one byte of choices, then the file's bytes.
//   bit 0  kind: 0 = AREA.CFG, 1 = STAT.CFG
//   bit 1  the file is named in upper case on the disk (it is opened as
//          "area.cfg" / "stat.cfg")
//
// Invariants: the stored lines are those of a DOS text reader (CR, CR LF or
// LF end a line, character 26 ends the text, comment lines dropped, 255
// characters read and 80 kept, at most 30 lines); after rendering every
// stored line is 79 or 80 characters, its text followed by blanks; each
// printed line keeps its length and is the model's, and it reaches the page.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "platform/files/startup_directory.h"
#include "platform/page/console.h"
#include "platform/headless/headless_backend.h"
#include "platform/page/text_page.h"
#include "ui/design_render.h"
#include "ui/lifecycle.h"

using fuzzing::Require;

namespace {

// The lines a DOS text reader stores from the bytes.
std::vector<std::string> ExpectedLines(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < size && data[pos] != 26 && lines.size() < 30) {
    std::string line;
    while (pos < size && data[pos] != 13 && data[pos] != 10 && data[pos] != 26) {
      if (line.size() < 255) line += static_cast<char>(data[pos]);
      ++pos;
    }
    if (pos < size && data[pos] == 13) {
      ++pos;
      if (pos < size && data[pos] == 10) ++pos;
    } else if (pos < size && data[pos] == 10) {
      ++pos;
    }
    if (!line.empty() && line[0] == ';') continue;
    lines.push_back(line.substr(0, 80));
  }
  return lines;
}

// The filling of codes, written out plainly over a 1-based line.
std::string ModelRender(const std::string& stored, bool stat) {
  std::uint8_t s[256] = {};
  const std::size_t length = stored.size();
  for (std::size_t i = 0; i < length; ++i) s[i + 1] = static_cast<std::uint8_t>(stored[i]);
  auto guarded = [&](std::size_t p, std::string_view v) {
    s[p] = ' ';
    for (std::size_t k = 1; k <= v.size(); ++k) {
      const std::size_t at = p + k - 1;
      if (s[at] == '%' || (at > 1 && s[at - 1] == '%')) continue;
      s[at] = static_cast<std::uint8_t>(v[k - 1]);
    }
  };
  auto straight = [&](std::size_t p, std::string_view v) {
    s[p] = s[p + 1] = s[p + 2] = ' ';
    for (std::size_t k = 0; k < v.size(); ++k) s[p + k] = static_cast<std::uint8_t>(v[k]);
  };
  const std::string_view letters = stat ? "NKMFT#" : "N#";
  for (std::size_t p = 1; p + 1 <= length; ++p) {
    if (s[p] != '%') continue;
    for (char letter : letters) {
      std::uint8_t next = s[p + 1];
      if (next >= 'a' && next <= 'z') next = static_cast<std::uint8_t>(next - 32);
      if (next != static_cast<std::uint8_t>(letter)) continue;
      switch (letter) {
        case 'N': guarded(p, "[30 Chars area Name............]"); break;
        case 'K': straight(p, "1024KB"); break;
        case 'M': straight(p, "1MB"); break;
        case 'F': straight(p, "1 File/s"); break;
        case 'T': guarded(p, "All Files"); break;
        case '#': straight(p, "1"); break;
      }
    }
  }
  return std::string(reinterpret_cast<const char*>(s + 1), length);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool stat = (data[0] & 1) != 0;
  const bool upperOnDisk = (data[0] & 2) != 0;
  const std::string onDisk = stat ? (upperOnDisk ? "STAT.CFG" : "stat.cfg") : (upperOnDisk ? "AREA.CFG" : "area.cfg");
  const std::string opened = stat ? "stat.cfg" : "area.cfg";
  const ui::DesignKind kind = stat ? ui::DesignKind::kStat : ui::DesignKind::kArea;

  const fuzzing::WorkspaceScope inWorkspace;
  for (const char* name : {"area.cfg", "AREA.CFG", "stat.cfg", "STAT.CFG"}) fuzzing::RemovePath(name);
  fuzzing::WriteFile(onDisk, data + 1, size - 1);
  const std::vector<std::string> expected = ExpectedLines(data + 1, size - 1);

  platform::HeadlessBackend backend;
  const fuzzing::RunOutcome run = fuzzing::RunProgram(backend, [&] {
    platform::StartupDirectory.Take(fuzzing::Workspace());
    ui::LoadDesign(opened);
    Require(ui::DesignLineCount == expected.size(), "DesignLineCount is not the number of lines stored");
    for (std::size_t n = 1; n <= expected.size(); ++n)
      Require(ui::DesignLines[static_cast<int>(n)].View() == expected[n - 1], "a stored line differs");

    platform::ClearConsoleWindow();
    ui::RenderDesign(kind);
    Require(platform::Console.y <= platform::Console.bottom, "the console cursor left the window");
    std::vector<std::string> padded;
    for (std::size_t n = 1; n <= expected.size(); ++n) {
      std::string line = expected[n - 1];
      if (line.size() < 79) line.append(79 - line.size(), ' ');
      Require(ui::DesignLines[static_cast<int>(n)].View() == line, "a stored line was not brought to length");
      padded.push_back(line);
    }

    // One line at a time: what is printed is the model's, on row 1.
    for (const std::string& line : padded) {
      ui::DesignLines[1].Assign(line);
      ui::DesignLineCount = 1;
      platform::ConsoleGotoXY(1, 1);
      ui::RenderDesign(kind);
      const std::string model = ModelRender(line, stat);
      Require(ui::FilledLine(line, kind).View() == model, "a line was filled in otherwise than the model fills it");
      for (std::size_t i = 0; i < model.size(); ++i)
        Require(platform::CellChar(static_cast<int>(i) + 1, 1) == static_cast<std::uint8_t>(model[i]),
                "the printed line is not on the page");
    }
  });
  Require(run.returned, "a readable design ended the program");
  return 0;
}
