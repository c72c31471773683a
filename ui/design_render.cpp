#include "ui/design_render.h"

#include <string>

#include "platform/page/console.h"
#include "platform/files/text_file.h"
#include "platform/page/cp437.h"
#include "platform/program_end.h"
#include "screen/text_helpers.h"
#include "ui/lifecycle.h"

namespace ui {

DesignLinesState DesignLines{};
std::uint8_t DesignLineCount = 0;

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

using base::Text255;

// Whether position pos of the line holds a "%"; position 0 holds nothing.
bool PercentAt(const Text255& line, std::size_t pos) {
  return pos >= 1 && pos <= Text255::kCapacity && line.At(pos) == '%';
}

void Put(Text255& line, std::size_t pos, char c) {
  if (pos <= Text255::kCapacity) line.At(pos) = static_cast<std::uint8_t>(c);
}

// A value that must not destroy a code standing inside its span: the "%" and
// its letter are skipped over (their value characters dropped), so that the
// scan still finds that code and fills it in over this value.
void GuardedCopy(Text255& line, std::size_t p, std::string_view value) {
  Put(line, p, ' ');
  for (std::size_t k = 1; k <= value.size(); ++k) {
    const std::size_t pos = p + k - 1;
    if (PercentAt(line, pos) || PercentAt(line, pos - 1)) continue;
    Put(line, pos, value[k - 1]);
  }
}

// A value written over whatever stands there, after the code and the
// character behind it have been blanked.
void StraightCopy(Text255& line, std::size_t p, std::string_view value) {
  for (std::size_t pos = p; pos <= p + 2; ++pos) Put(line, pos, ' ');
  for (std::size_t k = 0; k < value.size(); ++k) Put(line, p + k, value[k]);
}

void FillIn(Text255& line, std::size_t p, char letter) {
  using screen::IntToText;
  switch (letter) {
    case 'N': GuardedCopy(line, p, kSampleAreaName); break;
    case 'K': StraightCopy(line, p, IntToText(static_cast<std::int16_t>(kSampleSize)) + "KB"); break;
    case 'M': StraightCopy(line, p, IntToText(static_cast<std::int16_t>(kSampleSize / 1024)) + "MB"); break;
    case 'F': StraightCopy(line, p, IntToText(kSampleFileCount) + " " + std::string(kSampleUnitWord)); break;
    case 'T': GuardedCopy(line, p, kSampleText); break;
    case '#': StraightCopy(line, p, IntToText(kSampleNumber)); break;
  }
}

// The "%" at p: each letter of the kind is compared in turn with what stands
// at p + 1 at that moment, so a later test sees what an earlier one wrote.
void TestCodesAt(Text255& line, std::size_t p, std::string_view letters) {
  for (char letter : letters)
    if (platform::UpCase(line.At(p + 1)) == static_cast<std::uint8_t>(letter)) FillIn(line, p, letter);
}

}  // namespace

void LoadDesign(std::string_view fileName) {
  DesignLineCount = 0;
  platform::TextFile file;
  if (file.Open(fileName) != 0) ShowErrorScreen(9);
  std::string line;
  // Lines past the room of DesignLines are ignored. Comment lines (";"
  // first) are never stored nor counted, so they are skipped unread: a file
  // of nothing but comments is passed at memory speed.
  while (!file.AtEnd() && DesignLineCount < kDesignLineRoom) {
    const bool comment = file.NextIs(';');
    platform::IoCheck(file.ReadLine(line, comment ? 0 : kReadWidth), "reading", fileName);
    if (comment) continue;
    ++DesignLineCount;
    DesignLines[DesignLineCount].Assign(line);
  }
  platform::IoCheck(file.Close(), "closing", fileName);
}

Text255 FilledLine(std::string_view stored, DesignKind kind) {
  Text255 line{};
  line.Assign(stored);
  const std::string_view letters = CodeLettersOf(kind);
  const std::size_t length = line.Length();
  for (std::size_t p = 1; p + 1 <= length; ++p)
    if (line.At(p) == '%') TestCodesAt(line, p, letters);
  return line;
}

void RenderDesign(DesignKind kind) {
  for (int n = 1; n <= DesignLineCount; ++n) {
    auto& stored = DesignLines[n];
    while (stored.Length() < kShownWidth) {
      stored.At(stored.Length() + 1) = ' ';
      ++stored.length;
    }
  }
  for (int n = 1; n <= DesignLineCount; ++n) {
    platform::ConsoleWrite(FilledLine(DesignLines[n].View(), kind).View());
    platform::ConsoleLineEnd();
  }
}

}  // namespace ui
