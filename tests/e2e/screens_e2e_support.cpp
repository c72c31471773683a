/*
 * Expected screens are painted into an array of cells in memory and compared with what a terminal
 * holds. Later drawing calls cover earlier ones, so a page goes from desktop to boxes, fills and
 * texts. Cells keep code page 437 characters and PC attributes until Shows translates them for the
 * comparison. The waiting functions poll with the same checks and repeat them after a timeout to
 * get the failure text. The remaining helpers build and compare binary files.
 */
#include "screens_e2e_support.h"

#include <algorithm>
#include <sstream>

namespace e2e {

namespace {

// The range of c picks the length, so é (0xE9) becomes C3 A9. The last branch holds 16 bits: c
// must stay below 0x10000.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string Utf8(char32_t c) {
  std::string s;
  AppendUtf8(s, c);
  return s;
}

// The code points of a UTF-8 text (the tests' own literals: well formed, at
// most three bytes a character).
std::u32string Decode(std::string_view s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    char32_t c = b;
    std::size_t n = 1;
    if (b >= 0xE0) {
      c = b & 0x0F;
      n = 3;
    } else if (b >= 0xC0) {
      c = b & 0x1F;
      n = 2;
    }
    // Each further byte adds six bits: E2 96 91 gives 2, then 0x96, then 0x2591. The size check
    // stops a cut-off sequence at the end.
    for (std::size_t k = 1; k < n && i + k < s.size(); ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out += c;
    i += n;
  }
  return out;
}

// The frame pieces: horizontal, vertical, then the corners top-left,
// top-right, bottom-left, bottom-right.
struct FramePieces {
  std::uint8_t h, v, tl, tr, bl, br;
};
// Code page 437 characters in member order; a new one also needs a case in GlyphOf437.
constexpr FramePieces kSinglePieces{196, 179, 218, 191, 192, 217};
constexpr FramePieces kDoublePieces{205, 186, 201, 187, 200, 188};

}  // namespace

char32_t GlyphOf437(std::uint8_t ch) {
  if (ch >= 32 && ch < 127) return ch;
  switch (ch) {
    case 0: return U' ';
    case 130: return U'\u00E9';
    case 176: return U'\u2591';
    case 179: return U'\u2502';
    case 186: return U'\u2551';
    case 187: return U'\u2557';
    case 188: return U'\u255D';
    case 191: return U'\u2510';
    case 192: return U'\u2514';
    case 196: return U'\u2500';
    case 200: return U'\u255A';
    case 201: return U'\u2554';
    case 205: return U'\u2550';
    case 217: return U'\u2518';
    case 218: return U'\u250C';
    case 251: return U'\u221A';
    default: break;
  }
  // An unlisted character fails the running test without stopping it, once per lookup, so a
  // polling wait repeats the message.
  ADD_FAILURE() << "no glyph known for code page 437 character " << static_cast<int>(ch);
  return U'\uFFFD';
}

std::string Utf8Of437(std::string_view cp437) {
  std::string out;
  for (char c : cp437) AppendUtf8(out, GlyphOf437(static_cast<std::uint8_t>(c)));
  return out;
}

// Counting code points, not bytes, makes é one cell, which padding to a field's width relies on.
std::size_t CellCount(std::string_view utf8) { return Decode(utf8).size(); }

std::string Repeat(std::string_view s, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += s;
  return out;
}

// Text from column 80 of row 1 (index 79) goes on at column 1 of row 2 (index 80). Characters past
// the last cell are dropped.
void PageModel::Write(int col, int row, int bg, int fg, std::string_view cp437) {
  std::size_t at = Index(col, row);
  for (char c : cp437) {
    if (at >= cells_.size()) break;
    // Background takes the high four bits, foreground the low four: 4 and 15 give 79. Both must be
    // 0 to 15.
    cells_[at++] = {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(bg * 16 + fg)};
  }
}

void PageModel::Fill(int left, int top, int right, int bottom, int bg, int fg, std::uint8_t ch) {
  for (int row = top; row <= bottom; ++row)
    for (int col = left; col <= right; ++col) cells_[Index(col, row)] = {ch, static_cast<std::uint8_t>(bg * 16 + fg)};
}

void PageModel::Box(int left, int top, int right, int bottom, int bg, int fg, int style) {
  // The shadow is the box moved two columns right and one row down, clipped at the page edge. It
  // changes attributes and keeps the characters beneath. It goes first so that the frame covers
  // the overlap; the overlapped inside keeps attribute 8 until the caller fills it.
  if (style >= 2) {
    for (int row = top + 1; row <= bottom + 1 && row <= 25; ++row)
      for (int col = left + 2; col <= right + 2 && col <= 80; ++col) cells_[Index(col, row)].attr = 8;
  }
  const FramePieces& p = (style % 2 == 0) ? kSinglePieces : kDoublePieces;
  const auto attr = static_cast<std::uint8_t>(bg * 16 + fg);
  for (int col = left; col <= right; ++col) {
    cells_[Index(col, top)] = {p.h, attr};
    cells_[Index(col, bottom)] = {p.h, attr};
  }
  for (int row = top; row <= bottom; ++row) {
    cells_[Index(left, row)] = {p.v, attr};
    cells_[Index(right, row)] = {p.v, attr};
  }
  // Both loops have put edge pieces into the corners, so the corners come last.
  cells_[Index(left, top)] = {p.tl, attr};
  cells_[Index(right, top)] = {p.tr, attr};
  cells_[Index(left, bottom)] = {p.bl, attr};
  cells_[Index(right, bottom)] = {p.br, attr};
}

void PageModel::HelpBox(const std::vector<std::string>& lines) {
  Box(3, 19, 78, 24, 4, 12, kDoubleFrame);
  Fill(4, 20, 77, 23, 4, 12, ' ');
  Write(36, 19, 4, 7, "Help Box");
  // The inside holds four rows of 74 cells; more lines or longer ones would overwrite the frame.
  for (std::size_t k = 0; k < lines.size(); ++k) Write(4, 20 + static_cast<int>(k), 4, 15, lines[k]);
}

PageModel DesktopPage() {
  PageModel p;
  p.Box(1, 1, 80, 25, 7, 0, kSingleFrame);
  p.Fill(2, 2, 79, 24, 7, 0, 176);
  p.Write(30, 1, 7, 0, " Dorvandine 1.30 ");
  return p;
}

PageModel MenuPage(int highlighted) {
  static const char* const kEntries[5] = {"Miscellaneous       ", "Lists Filenames     ", "Lists Management    ",
                                          "View Designs        ", "Back to DOS         "};
  PageModel p = DesktopPage();
  p.Box(3, 3, 24, 9, 3, 11, kSingleFrameShadow);
  p.Fill(4, 4, 23, 8, 3, 11, ' ');
  p.HelpBox({" This is the Main Menu, ", " Press ESC to quit . "});
  // Entries are padded to 20 characters, the inner width, so the lit bar spans the menu. Entry 2
  // is on row 5; a number outside 1 to 5 lights none.
  for (int k = 1; k <= 5; ++k) p.Write(4, 3 + k, k == highlighted ? 0 : 3, 11, kEntries[k - 1]);
  return p;
}

// The page comes in by value, so the caller's own stays without the prompt.
PageModel WithSavePrompt(PageModel under) {
  under.Box(30, 8, 50, 10, 1, 9, kSingleFrameShadow);
  under.Fill(31, 9, 49, 9, 1, 9, ' ');
  under.Write(31, 9, 1, 7, "Save Config ? [Y/N]");
  return under;
}

::testing::AssertionResult Shows(const PtyTerminal& t, const PageModel& page) {
  std::ostringstream out;
  int count = 0;
  auto report = [&](int col, int row, const std::string& what) {
    // Differences count even when not printed: 15 give 12 lines and "... 3 more". One cell can add
    // up to four.
    if (++count <= 12) out << "(" << col << "," << row << "): " << what << "\n";
  };
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) {
      const PageModel::Cell& want = page.At(col, row);
      const char32_t glyph = GlyphOf437(want.ch);
      const int fg = VgaOf(want.attr & 15), bg = VgaOf(want.attr >> 4);
      const char32_t got = t.CellChar(col, row);
      if (got != glyph) report(col, row, std::string("'").append(Utf8(got)) + "', want '" + Utf8(glyph) + "'");
      if (glyph != U' ' && t.CellFg(col, row) != fg)
        report(col, row, "fg " + std::to_string(t.CellFg(col, row)) + ", want " + std::to_string(fg));
      if (t.CellBg(col, row) != bg)
        report(col, row, "bg " + std::to_string(t.CellBg(col, row)) + ", want " + std::to_string(bg));
      if (t.Reverse(col, row)) report(col, row, "reverse video");
    }
  }
  if (count == 0) return ::testing::AssertionSuccess();
  if (count > 12) out << "... " << count - 12 << " more\n";
  return ::testing::AssertionFailure() << out.str() << t.ScreenDump();
}

::testing::AssertionResult AwaitPage(PtyTerminal& t, const PageModel& page, std::chrono::milliseconds timeout) {
  if (t.WaitFor([&](const PtyTerminal& term) { return static_cast<bool>(Shows(term, page)); }, timeout))
    return ::testing::AssertionSuccess();
  return Shows(t, page);
}

::testing::AssertionResult RowShows(const PtyTerminal& t, int col, int row, const std::vector<Span>& spans) {
  std::ostringstream out;
  int count = 0;
  // Spans lie side by side, as col runs on from one to the next; an empty text takes no cells.
  for (const Span& span : spans) {
    for (char32_t want : Decode(span.text)) {
      const char32_t got = t.CellChar(col, row);
      std::string what;
      if (got != want) what += " '" + Utf8(got) + "', want '" + Utf8(want) + "'";
      if (want != U' ' && t.CellFg(col, row) != VgaOf(span.fg))
        what += " fg " + std::to_string(t.CellFg(col, row)) + ", want " + std::to_string(VgaOf(span.fg));
      if (t.CellBg(col, row) != VgaOf(span.bg))
        what += " bg " + std::to_string(t.CellBg(col, row)) + ", want " + std::to_string(VgaOf(span.bg));
      if (!what.empty() && ++count <= 8) out << "(" << col << "," << row << "):" << what << "\n";
      ++col;
    }
  }
  if (count == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << out.str() << t.ScreenDump();
}

::testing::AssertionResult AwaitRow(PtyTerminal& t, int col, int row, const std::vector<Span>& spans,
                                    std::chrono::milliseconds timeout) {
  if (t.WaitFor([&](const PtyTerminal& term) { return static_cast<bool>(RowShows(term, col, row, spans)); },
                timeout))
    return ::testing::AssertionSuccess();
  return RowShows(t, col, row, spans);
}

::testing::AssertionResult AwaitField(PtyTerminal& t, int col, int row, const std::vector<Span>& spans,
                                      int cursorCol, std::chrono::milliseconds timeout) {
  const CellPos cursor{cursorCol, row};
  auto ready = [&](const PtyTerminal& term) {
    // All three must hold in the same look at the terminal, as the text may match before the
    // cursor arrives. The row is compared last, once the cursor is in place.
    return term.CursorVisible() && term.CursorPos() == cursor && RowShows(term, col, row, spans);
  };
  if (t.WaitFor(ready, timeout)) return ::testing::AssertionSuccess();
  ::testing::AssertionResult shown = RowShows(t, col, row, spans);
  if (!shown) return shown;
  return ::testing::AssertionFailure() << "cursor " << (t.CursorVisible() ? "visible" : "hidden") << " at "
                                       << t.CursorPos() << ", want visible at " << cursor << "\n"
                                       << t.ScreenDump();
}

namespace cfg {

// The length byte limits the text to 255 bytes, and it must fit its field. Replacing equal counts
// keeps the record's size, so later offsets stay valid.
void PutString(std::string& record, std::size_t offset, std::string_view cp437) {
  record[offset] = static_cast<char>(cp437.size());
  record.replace(offset + 1, cp437.size(), cp437);
}

// Low byte first: 300 is stored as 44, 1.
void PutInt16(std::string& record, std::size_t offset, int value) {
  record[offset] = static_cast<char>(value & 0xFF);
  record[offset + 1] = static_cast<char>((value >> 8) & 0xFF);
}

void PutRaVersion(std::string& record, int major) {
  // The first byte is the exponent: 0x81 means 1.0 and 0x82 means 2.0 when the rest is zero. 0x83
  // would be 4.0, so major must be 1 or 2.
  const std::string real = std::string(1, static_cast<char>(0x80 + major)) + std::string(5, '\0');
  record.replace(kRaVersion, 6, real);
}

}  // namespace cfg

void WriteFilesRa(const std::string& path, const std::vector<std::string>& names, RaLayout layout) {
  const std::size_t size = layout == RaLayout::k1xx ? 126 : 168;
  const std::size_t at = layout == RaLayout::k1xx ? 0 : 4;
  std::string bytes;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Length byte and name must end inside the record: 125 characters fit the shorter layout, 163
    // the longer. One misfit leaves the whole file unwritten.
    if (names[i].size() > 255 || at + 1 + names[i].size() > size) {
      ADD_FAILURE() << "area name " << i + 1 << " does not fit its record";
      return;
    }
    std::string record(size, '\0');
    // The pattern runs from 0xA0 to 0xBF and shifts by one per record, so no filler byte is zero.
    // The name must be written after it.
    for (std::size_t k = 0; k < size; ++k) record[k] = static_cast<char>(0xA0 + (i + k) % 32);
    record[at] = static_cast<char>(names[i].size());
    record.replace(at + 1, names[i].size(), names[i]);
    bytes += record;
  }
  WriteFile(path, bytes);
}

::testing::AssertionResult SameBytes(const std::string& want, const std::optional<std::string>& got) {
  if (!got) return ::testing::AssertionFailure() << "the file cannot be read";
  std::ostringstream out;
  // A size difference fails the comparison even if the shared bytes agree, because success below
  // requires that out is empty.
  if (got->size() != want.size()) out << "size " << got->size() << ", want " << want.size() << "\n";
  int count = 0;
  for (std::size_t i = 0; i < std::min(want.size(), got->size()); ++i) {
    if (want[i] == (*got)[i]) continue;
    if (++count <= 20)
      out << "offset " << i << ": " << static_cast<int>(static_cast<unsigned char>((*got)[i])) << ", want "
          << static_cast<int>(static_cast<unsigned char>(want[i])) << "\n";
  }
  if (count > 20) out << "... " << count - 20 << " more\n";
  if (out.str().empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << out.str();
}

}  // namespace e2e
