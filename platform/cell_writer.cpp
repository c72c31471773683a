/*
 * Compares a wanted page with the picture the terminal is believed to show and appends the bytes
 * that turn one into the other. Update passes each changed cell to WriteCell, which moves the
 * cursor, sets the attributes, writes the glyph and records the cell as shown. That belief carries
 * over from one Update to the next, so the output must reach the terminal complete and in order,
 * and Assume must be called after anything else has painted there.
 */
#include "platform/cell_writer.h"

#include <utility>

#include "platform/cp437.h"

namespace platform {
namespace {

// A cell is two bytes, character then attribute: with 80 columns, row 1, column 2 starts at (80 +
// 2) * 2 = 164.
std::size_t Offset(int row, int column) { return static_cast<std::size_t>(row * kColumns + column) * 2; }

}  // namespace

CellWriter::CellWriter(TerminalCodes codes, std::function<CellLook(std::uint8_t attr)> look, GlyphBytes glyphs,
                       bool lastCellScrolls)
    : codes_(std::move(codes)), look_(std::move(look)), glyphs_(glyphs), lastCellScrolls_(lastCellScrolls) {}

void CellWriter::Assume(const TextPageBytes& shown, std::optional<CellLook> attributes) {
  shown_ = shown;
  // An unknown position makes the next MoveTo use the full address, and an unknown visibility
  // makes the next Update send its hide or show code.
  row_ = column_ = -1;
  current_ = attributes;
  cursorVisible_ = -1;
}

std::string CellWriter::Glyph(std::uint8_t c) const {
  if (glyphs_ == GlyphBytes::kCp437) return std::string(1, static_cast<char>(Cp437TerminalByte(c)));
  std::string g;
  AppendUtf8(g, Cp437ToUnicode(c));
  return g;
}

bool CellWriter::Changed(const TextPageBytes& page, int row, int column) const {
  const std::size_t at = Offset(row, column);
  return page.bytes[at] != shown_.bytes[at] || page.bytes[at + 1] != shown_.bytes[at + 1];
}

void CellWriter::MoveTo(const TextPageBytes& page, int row, int column, std::string& out) {
  if (row == row_ && column == column_) return;
  // The full address works from anywhere; the shorter candidates below rely on a known row or
  // column and replace it only when strictly shorter.
  std::string best = codes_.moveTo(row, column);
  if (row == row_ && column_ >= 0) {
    if (codes_.toColumn) {
      std::string s = codes_.toColumn(column);
      if (s.size() < best.size()) best = std::move(s);
    }
    // Forward over cells the terminal already shows in the attributes in
    // force: writing them again may be shorter than any move.
    if (column > column_ && current_) {
      // From column 10 to 12, two ASCII glyphs cost 2 bytes where ESC[5;13H costs 7. A changed
      // cell, or one with another look, rules this way out.
      std::string again;
      bool usable = true;
      for (int c = column_; c < column && usable && again.size() < best.size(); ++c) {
        const std::size_t at = Offset(row, c);
        usable = !Changed(page, row, c) && look_(page.bytes[at + 1]) == *current_;
        again += Glyph(page.bytes[at]);
      }
      if (usable && again.size() < best.size()) best = std::move(again);
    }
  } else if (column == column_ && row_ >= 0 && codes_.toRow) {
    std::string s = codes_.toRow(row);
    if (s.size() < best.size()) best = std::move(s);
  }
  out += best;
  row_ = row;
  column_ = column;
}

void CellWriter::SetLook(const CellLook& look, std::string& out) {
  if (current_ && *current_ == look) return;
  // Bold and reverse cannot be switched off alone, nor a colour put back to
  // the terminal's default: a reset clears them all, colours included.
  if (!current_ || (current_->bold && !look.bold) || (current_->reverse && !look.reverse) ||
      (look.foreground == kDefaultColour && current_->foreground != kDefaultColour) ||
      (look.background == kDefaultColour && current_->background != kDefaultColour)) {
    out += codes_.resetAttributes;
    // Starting again from a plain look makes the tests below resend whatever is still wanted.
    current_ = CellLook{};
  }
  if (look.bold && !current_->bold) out += codes_.bold;
  if (look.reverse && !current_->reverse) out += codes_.reverse;
  if (current_->foreground != look.foreground) out += codes_.foreground(look.foreground);
  if (current_->background != look.background) out += codes_.background(look.background);
  current_ = look;
}

void CellWriter::WriteCell(const TextPageBytes& page, int row, int column, std::string& out) {
  const std::size_t at = Offset(row, column);
  const bool lastCell = row == kRows - 1 && column == kColumns - 1;
  // Returning before shown_ is updated keeps the cell counted as changed, so it is written once
  // SetLastCellScrolls(false) allows it.
  if (lastCell && lastCellScrolls_ && (codes_.wrapOff.empty() || codes_.wrapOn.empty())) return;
  // The move comes before the new look because MoveTo may rewrite cells in the attributes still in
  // force.
  MoveTo(page, row, column, out);
  SetLook(look_(page.bytes[at + 1]), out);
  const bool wrapOff = lastCell && lastCellScrolls_;
  if (wrapOff) out += codes_.wrapOff;
  out += Glyph(page.bytes[at]);
  if (wrapOff) out += codes_.wrapOn;
  shown_.bytes[at] = page.bytes[at];
  shown_.bytes[at + 1] = page.bytes[at + 1];
  column_ = column + 1;
  // After the last column the terminal waits to wrap (or, with the margins
  // off, stays): where its cursor counts as standing differs between
  // terminals.
  if (column_ >= kColumns) row_ = column_ = -1;
}

void CellWriter::Update(const TextPageBytes& page, bool cursorVisible, int cursorRow, int cursorColumn,
                        std::string& out) {
  // A cursor to be hidden goes before any cell is painted; a hidden one reappears only after the
  // final move below.
  if (!cursorVisible && cursorVisible_ != 0) {
    out += codes_.hideCursor;
    cursorVisible_ = 0;
  }
  for (int row = 0; row < kRows; ++row)
    for (int column = 0; column < kColumns; ++column)
      if (Changed(page, row, column)) WriteCell(page, row, column, out);
  if (cursorVisible) {
    if (cursorRow < 0) cursorRow = 0;
    if (cursorRow >= kRows) cursorRow = kRows - 1;
    if (cursorColumn < 0) cursorColumn = 0;
    if (cursorColumn >= kColumns) cursorColumn = kColumns - 1;
    MoveTo(page, cursorRow, cursorColumn, out);
    if (cursorVisible_ != 1) {
      out += codes_.showCursor;
      cursorVisible_ = 1;
    }
  }
}

}  // namespace platform
