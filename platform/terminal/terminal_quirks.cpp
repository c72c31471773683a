/*
 * Turns the facts about a terminal into its quirks by pure computation: the palette is settled
 * first and the colour flags follow from it, while the glyph flags come from the locale's code
 * set, the line-drawing string and the terminal's name.
 */
#include "platform/terminal/terminal_quirks.h"

#include "platform/page/charset.h"

namespace platform {
namespace {

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

bool PcAnsi(const TerminalFacts& facts) {
  // The horizontal and vertical lines as code page 437's 196 and 179.
  if (LineDrawingByte(facts.lineDrawing, 'q') == 196 && LineDrawingByte(facts.lineDrawing, 'x') == 179) return true;
  for (const char* family : {"pcansi", "ansi.sys", "syncterm"})
    if (StartsWith(facts.name, family)) return true;
  return false;
}

// The emulators that set these types show 256 colours whatever the entry says.
bool ShowsVgaColours(const std::string& name) { return name == "xterm" || name == "putty" || name == "mlterm"; }

Palette PaletteOf(const TerminalFacts& facts) {
  // Tested first, so that noColour wins even over 256 colours or a name such as xterm.
  if (facts.noColour || facts.colours < 8) return Palette::kNone;
  if (facts.colours >= 256 || ShowsVgaColours(facts.name)) return Palette::kVga;
  return facts.colours >= 16 ? Palette::kSixteen : Palette::kEight;
}

}  // namespace

int LineDrawingByte(std::string_view acsc, char letter) {
  // An unpaired last letter is skipped. The cast keeps byte 196 from coming out negative where
  // char is signed.
  for (std::size_t i = 0; i + 1 < acsc.size(); i += 2)
    if (acsc[i] == letter) return static_cast<unsigned char>(acsc[i + 1]);
  return -1;
}

TerminalQuirks QuirksOf(const TerminalFacts& facts) {
  TerminalQuirks q;
  q.palette = PaletteOf(facts);
  // A name of xterm with 8 colours gives true; 256 reported colours give false.
  q.ownColourCodes = q.palette == Palette::kVga && facts.colours < 256;
  q.brightAsBold = q.palette == Palette::kEight;
  q.monochrome = q.palette == Palette::kNone;
  q.lastCellScrolls = facts.autoMargins && !facts.waitsToWrap;
  const InputCharset charset = CharsetOfCodeset(facts.codeset);
  q.cp437Glyphs = charset == InputCharset::kCp437 || PcAnsi(facts);
  // Reads cp437Glyphs, so it must come after it; the two are never both set.
  q.asciiGlyphs = !q.cp437Glyphs && charset != InputCharset::kUtf8;
  q.metaSendsEscape = StartsWith(facts.name, "xterm") || StartsWith(facts.name, "mlterm");
  return q;
}

}  // namespace platform
