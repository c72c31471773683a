#include "ui/design_render.h"

#include <string>

#include "platform/console.h"
#include "platform/dos_files.h"
#include "platform/program_end.h"
#include "screen/text_helpers.h"
#include "ui/lifecycle.h"

namespace ui {

DesignLinesState DesignLines{};
std::uint8_t DesignLineCount = 0;
base::Text255 PreviewLine{};

namespace {

// A design line is read up to this many characters; the rest is skipped.
constexpr std::size_t kReadWidth = 255;
// Stored lines are brought to at least this length before they are shown.
constexpr std::size_t kShownWidth = 79;

// The sample values the codes are filled in with.
constexpr std::string_view kSampleAreaName = "[30 Chars area Name............]";
constexpr std::int32_t kSampleSize = 1024;  // kilobytes
constexpr std::int16_t kSampleFileCount = 1;
constexpr std::int16_t kSampleNumber = 1;
constexpr std::string_view kSampleText = "All Files";
constexpr std::string_view kSampleUnitWord = "File/s";
static_assert(kSampleAreaName.size() == 32);

// The code letters each kind knows, in the order they are tested.
std::string_view CodeLettersOf(DesignKind kind) { return kind == DesignKind::kStat ? "NKMFT#" : "N#"; }

std::uint8_t UpperCase(std::uint8_t c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }

// Whether position pos of PreviewLine holds a "%"; position 0 holds nothing.
bool PercentAt(std::size_t pos) {
  return pos >= 1 && pos <= base::Text255::kCapacity && PreviewLine.At(pos) == '%';
}

void Put(std::size_t pos, char c) {
  if (pos <= base::Text255::kCapacity) PreviewLine.At(pos) = static_cast<std::uint8_t>(c);
}

// A value that must not destroy a code standing inside its span: the "%" and
// its letter are skipped over (their value characters dropped), so that the
// scan still finds that code and fills it in over this value.
void GuardedCopy(std::size_t p, std::string_view value) {
  Put(p, ' ');
  for (std::size_t k = 1; k <= value.size(); ++k) {
    const std::size_t pos = p + k - 1;
    if (PercentAt(pos) || PercentAt(pos - 1)) continue;
    Put(pos, value[k - 1]);
  }
}

// A value written over whatever stands there, after the code and the
// character behind it have been blanked.
void StraightCopy(std::size_t p, std::string_view value) {
  for (std::size_t pos = p; pos <= p + 2; ++pos) Put(pos, ' ');
  for (std::size_t k = 0; k < value.size(); ++k) Put(p + k, value[k]);
}

void FillIn(std::size_t p, char letter) {
  switch (letter) {
    case 'N': GuardedCopy(p, kSampleAreaName); break;
    case 'K': StraightCopy(p, screen::IntToText(static_cast<std::int16_t>(kSampleSize)) + "KB"); break;
    case 'M': StraightCopy(p, screen::IntToText(static_cast<std::int16_t>(kSampleSize / 1024)) + "MB"); break;
    case 'F': StraightCopy(p, screen::IntToText(kSampleFileCount) + " " + std::string(kSampleUnitWord)); break;
    case 'T': GuardedCopy(p, kSampleText); break;
    case '#': StraightCopy(p, screen::IntToText(kSampleNumber)); break;
  }
}

// The "%" at p: each letter of the kind is compared in turn with what stands
// at p + 1 at that moment, so a later test sees what an earlier one wrote.
void TestCodesAt(std::size_t p, std::string_view letters) {
  for (char letter : letters)
    if (UpperCase(PreviewLine.At(p + 1)) == static_cast<std::uint8_t>(letter)) FillIn(p, letter);
}

}  // namespace

void LoadDesign(std::string_view fileName) {
  DesignLineCount = 0;
  platform::TextFile file;
  if (file.Open(fileName) != 0) ShowErrorScreen(9);
  std::string line;
  // Lines past the room of DesignLines are ignored.
  while (!file.AtEnd() && DesignLineCount < kDesignLineRoom) {
    platform::IoCheck(file.ReadLine(line, kReadWidth), "reading", fileName);
    if (!line.empty() && line[0] == ';') continue;
    ++DesignLineCount;
    DesignLines[DesignLineCount].Assign(line);
  }
  platform::IoCheck(file.Close(), "closing", fileName);
}

void RenderDesign(DesignKind kind) {
  for (int n = 1; n <= DesignLineCount; ++n) {
    auto& stored = DesignLines[n];
    while (stored.Length() < kShownWidth) {
      stored.At(stored.Length() + 1) = ' ';
      ++stored.length;
    }
  }
  const std::string_view letters = CodeLettersOf(kind);
  for (int n = 1; n <= DesignLineCount; ++n) {
    PreviewLine.Assign(DesignLines[n].View());
    const std::size_t length = PreviewLine.Length();
    for (std::size_t p = 1; p + 1 <= length; ++p)
      if (PreviewLine.At(p) == '%') TestCodesAt(p, letters);
    platform::ConsoleWrite(PreviewLine.View());
    platform::ConsoleLineEnd();
  }
}

}  // namespace ui
