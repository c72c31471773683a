/*
 * Turns the differences between the text page and shown_, the picture the terminal is taken to
 * have, into output bytes. Update passes each changed cell to Put, which moves the cursor, sets
 * the look and character set and writes the glyph, sending only what differs from the remembered
 * terminal state. That memory holds only if the appended bytes reach the terminal in order; after
 * output from elsewhere, Assume or Forget must come before the next Update.
 */
#include "platform/terminal/cell_writer.h"

#include <algorithm>
#include <utility>

#include "platform/page/cp437.h"
#include "platform/terminal/terminal_quirks.h"

namespace platform {
namespace {

// CellOffset counted from 0 and with the row first: Offset(1, 0) is 160, the same byte as
// CellOffset(1, 2).
std::size_t Offset(int row, int column) { return static_cast<std::size_t>(row * kColumns + column) * 2; }

}  // namespace

CellWriter::CellWriter(TerminalCodes codes, std::function<CellLook(std::uint8_t attr)> look, GlyphBytes glyphs,
                       bool marginScrolls)
    : codes_(std::move(codes)), look_(std::move(look)), glyphs_(glyphs), marginScrolls_(marginScrolls) {}

void CellWriter::Assume(const TextPageBytes& shown) {
  shown_ = shown;
  forgotten_ = false;
  // The unknown values match no real state, so the next Put sends a full move and an attribute
  // reset.
  row_ = column_ = -1;
  current_.reset();
  lineDrawing_ = -1;
  cursorVisible_ = -1;
}

void CellWriter::Forget() {
  Assume(shown_);
  // Set after Assume, which clears it.
  forgotten_ = true;
}

void CellWriter::SetTerminalSize(int columns, int rows) {
  columns_ = columns;
  rows_ = rows;
}

void CellWriter::SetTopRow(int top) {
  if (top == top_) return;
  top_ = top;
  // row_ is a page row, so a new top_ would make it name another terminal row; Forget drops it
  // along with the picture.
  Forget();
}

std::string CellWriter::Glyph(std::uint8_t c, int* lineDrawing) const {
  *lineDrawing = 0;
  switch (glyphs_) {
    case GlyphBytes::kCp437: return std::string(1, static_cast<char>(Cp437TerminalByte(c)));
    case GlyphBytes::kAscii: {
      if (const char letter = LineDrawingLetter(c); letter != 0 && !codes_.lineDrawingOn.empty()) {
        if (const int byte = LineDrawingByte(codes_.lineDrawing, letter); byte >= 0) {
          *lineDrawing = 1;
          return std::string(1, static_cast<char>(byte));
        }
      }
      return std::string(1, Cp437ToAscii(c));
    }
    case GlyphBytes::kUtf8: break;
  }
  std::string g;
  AppendUtf8(g, Cp437ToUnicode(c));
  return g;
}

bool CellWriter::Changed(const TextPageBytes& page, int row, int column) const {
  const std::size_t at = Offset(row, column);
  // While forgotten_ is set every cell counts as changed, which also keeps MoveTo from rewriting
  // cells it cannot vouch for.
  return forgotten_ || page.bytes[at] != shown_.bytes[at] || page.bytes[at + 1] != shown_.bytes[at + 1];
}

// Appends the shortest of the moves that apply; on a tie the earlier candidate stays, the absolute
// move first.
void CellWriter::MoveTo(const TextPageBytes& page, int row, int column, std::string& out) {
  if (row == row_ && column == column_) return;
  std::string best = codes_.moveTo(TerminalRow(row), column);
  if (row == row_ && column_ >= 0) {
    if (codes_.toColumn) {
      std::string s = codes_.toColumn(column);
      if (s.size() < best.size()) best = std::move(s);
    }
    // Forward over cells the terminal already shows in the attributes and
    // the character set in force: writing them again may be shorter than
    // any move.
    if (column > column_ && current_) {
      std::string again;
      bool usable = true;
      // Stops as soon as the rewrite is no shorter than the best move. Going from column 10 to 12
      // over two ASCII characters costs 2 bytes.
      for (int c = column_; c < column && usable && again.size() < best.size(); ++c) {
        const std::size_t at = Offset(row, c);
        int lineDrawing = 0;
        again += Glyph(page.bytes[at], &lineDrawing);
        usable = !Changed(page, row, c) && look_(page.bytes[at + 1]) == *current_ && lineDrawing == lineDrawing_;
      }
      if (usable && again.size() < best.size()) best = std::move(again);
    }
  } else if (column == column_ && row_ >= 0 && codes_.toRow) {
    std::string s = codes_.toRow(TerminalRow(row));
    if (s.size() < best.size()) best = std::move(s);
  }
  out += best;
  row_ = row;
  column_ = column;
}

// After a reset everything wanted is sent again: from bold 7 on 4 to plain 7 on 4 goes the reset,
// then both colours.
void CellWriter::SetLook(const CellLook& look, std::string& out) {
  if (current_ && *current_ == look) return;
  // Bold and reverse cannot be switched off alone, nor a colour put back to
  // the terminal's default: a reset clears them all, colours included.
  if (!current_ || (current_->bold && !look.bold) || (current_->reverse && !look.reverse) ||
      (look.foreground == kDefaultColour && current_->foreground != kDefaultColour) ||
      (look.background == kDefaultColour && current_->background != kDefaultColour)) {
    out += codes_.resetAttributes;
    current_ = CellLook{};
    lineDrawing_ = -1;  // some resets switch the character set back, others not
  }
  if (look.bold && !current_->bold) out += codes_.bold;
  if (look.reverse && !current_->reverse) out += codes_.reverse;
  // A wanted default colour already equals current_ here, thanks to the reset above, so the colour
  // functions are never called with kDefaultColour.
  if (current_->foreground != look.foreground) out += codes_.foreground(look.foreground);
  if (current_->background != look.background) out += codes_.background(look.background);
  current_ = look;
}

// An unknown set (-1) differs from both 0 and 1, so the first glyph after a reset names its set
// again.
void CellWriter::SetCharacterSet(int lineDrawing, std::string& out) {
  if (glyphs_ != GlyphBytes::kAscii || lineDrawing == lineDrawing_) return;
  out += lineDrawing ? codes_.lineDrawingOn : codes_.lineDrawingOff;
  lineDrawing_ = lineDrawing;
}

bool CellWriter::Put(int row, int column, const CellLook& look, std::uint8_t c, std::string& out) {
  if (TerminalRow(row) < 0 || TerminalRow(row) >= rows_) return false;
  const bool lastCell = marginScrolls_ && TerminalRow(row) == rows_ - 1 && column == columns_ - 1;
  // Refused before anything is appended, so the remembered state stays true.
  if (lastCell && (codes_.wrapOff.empty() || codes_.wrapOn.empty())) return false;
  int lineDrawing = 0;
  const std::string glyph = Glyph(c, &lineDrawing);
  if (row != row_ || column != column_) {
    if (row < kRows && column < kColumns) {
      // What the terminal shows so far stands in for the page in moves
      // over unchanged cells.
      MoveTo(shown_, row, column, out);
    } else {
      // shown_ has no bytes for these cells, so MoveTo, which may read it, is not used.
      out += codes_.moveTo(TerminalRow(row), column);  // beyond the page
      row_ = row;
      column_ = column;
    }
  }
  SetLook(look, out);
  SetCharacterSet(lineDrawing, out);
  // Wrapping is off for this one glyph only, so that writing it does not scroll the screen.
  if (lastCell) out += codes_.wrapOff;
  out += glyph;
  if (lastCell) out += codes_.wrapOn;
  ++column_;
  // After the terminal's last column it waits to wrap (or, with the margins
  // off, stays): where its cursor counts as standing differs between
  // terminals.
  if (column_ >= columns_) row_ = column_ = -1;
  return true;
}

void CellWriter::Update(const TextPageBytes& page, bool cursorVisible, int cursorRow, int cursorColumn,
                        std::string& out) {
  // Hidden before the cells are written, so it is not seen running across them; an unknown state
  // (-1) is hidden too.
  if (!cursorVisible && cursorVisible_ != 0) {
    out += codes_.hideCursor;
    cursorVisible_ = 0;
  }
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      if (!Changed(page, row, column)) continue;
      const std::size_t at = Offset(row, column);
      if (!Put(row, column, look_(page.bytes[at + 1]), page.bytes[at], out)) continue;
      // Recorded only once Put has written the cell, since later moves in this loop read shown_ as
      // what the terminal shows.
      shown_.bytes[at] = page.bytes[at];
      shown_.bytes[at + 1] = page.bytes[at + 1];
    }
  }
  forgotten_ = false;
  if (cursorVisible) {
    // The last page row in view: with 24 rows it is 23 when top_ is 0 and 24 when top_ is 1.
    const int lastRow = std::min(kRows, top_ + rows_) - 1;
    if (cursorRow < top_) cursorRow = top_;
    if (cursorRow > lastRow) cursorRow = lastRow;
    if (cursorColumn < 0) cursorColumn = 0;
    if (cursorColumn >= kColumns) cursorColumn = kColumns - 1;
    MoveTo(page, cursorRow, cursorColumn, out);
    if (cursorVisible_ != 1) {
      out += codes_.showCursor;
      cursorVisible_ = 1;
    }
  }
}

void CellWriter::BlankBeyondPage(std::string& out) {
  const CellLook plain = look_(0x07);
  // Rows count as page rows. At 100 x 30 with top_ 0, rows 0 to 24 get columns 80 to 99 and rows
  // 25 to 29 all 100.
  for (int row = top_; row < top_ + rows_; ++row)
    for (int column = row < kRows ? kColumns : 0; column < columns_; ++column) Put(row, column, plain, ' ', out);
}

}  // namespace platform
