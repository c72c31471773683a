#pragma once
// Code page 437, the character set of the PC text page, and its Unicode glyphs.
#include <cstdint>
#include <string>

namespace platform {

// The glyph the PC shows for a character byte: 1 to 31 and 127 as their
// pictures (smileys, card suits, arrows, house), 0 and 255 as a blank.
char32_t Cp437ToUnicode(std::uint8_t code);

// The code page 437 byte whose glyph is the code point, or -1 when code page
// 437 has no such character. Plain ASCII maps to itself (controls included);
// the line-drawing, Greek and accented letters map back to their bytes.
int UnicodeToCp437(char32_t cp);

// The closest plain ASCII character to a glyph, for terminals whose locale
// cannot show Unicode: frames become + - |, shades #, accented letters their
// base letter, anything else '?'. Never a control character.
char Cp437ToAscii(std::uint8_t code);

// The byte that shows a character on a code page 437 terminal (a PC-ANSI
// one): the character itself, but 0 to 31 and 127, which such a terminal
// takes as controls, as their closest printable stand-in (a blank for 0).
std::uint8_t Cp437TerminalByte(std::uint8_t code);

// The VT100 line-drawing letter whose glyph stands in for a frame, tee,
// cross, shade or block character (l k m j q x t u w v n a 0), or 0 for a
// character that has none.
char LineDrawingLetter(std::uint8_t code);

void AppendUtf8(std::string& out, char32_t cp);

// The PC's upper case: a to z as A to Z, every other byte as it is (the
// accented letters of code page 437 too). DOS names, the answers of the
// prompts and the design codes are compared in it.
constexpr std::uint8_t UpCase(std::uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<std::uint8_t>(c - 32) : c; }

}  // namespace platform
