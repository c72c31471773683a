#include "platform/cell_writer.h"

#include <algorithm>
#include <utility>

#include "platform/cp437.h"

namespace platform {
namespace {

std::size_t Offset(int row, int column) { return static_cast<std::size_t>(row * kColumns + column) * 2; }

std::string Glyph(std::uint8_t c) {
  std::string g;
  AppendUtf8(g, Cp437ToUnicode(c));
  return g;
}

bool SameCell(const TextPageBytes& page, int row, int a, int b) {
  const std::size_t x = Offset(row, a), y = Offset(row, b);
  return page.bytes[x] == page.bytes[y] && page.bytes[x + 1] == page.bytes[y + 1];
}

}  // namespace

CellWriter::CellWriter(TerminalCodes codes, std::function<CellLook(std::uint8_t attr)> look)
    : codes_(std::move(codes)), look_(std::move(look)) {}

void CellWriter::Assume(const TextPageBytes& shown) {
  shown_ = shown;
  row_ = column_ = -1;
  current_.reset();
  cursorVisible_ = -1;
}

bool CellWriter::Changed(const TextPageBytes& page, int row, int column) const {
  const std::size_t at = Offset(row, column);
  return page.bytes[at] != shown_.bytes[at] || page.bytes[at + 1] != shown_.bytes[at + 1];
}

void CellWriter::MoveTo(const TextPageBytes& page, int row, int column, std::string& out) {
  if (row == row_ && column == column_) return;
  std::string best = codes_.moveTo(row, column);
  if (row == row_ && column_ >= 0) {
    if (codes_.toColumn) {
      std::string s = codes_.toColumn(column);
      if (s.size() < best.size()) best = std::move(s);
    }
    // Forward over cells the terminal already shows in the attributes in
    // force: writing them again may be shorter than any move.
    if (column > column_ && current_) {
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
  // Bold cannot be switched off alone: a reset clears it with the colours.
  if (!current_ || (current_->bold && !look.bold)) {
    out += codes_.resetAttributes;
    current_.reset();
  }
  if (look.bold && (!current_ || !current_->bold)) out += codes_.bold;
  if (!current_ || current_->foreground != look.foreground) out += codes_.foreground(look.foreground);
  if (!current_ || current_->background != look.background) out += codes_.background(look.background);
  current_ = look;
}

// Writes the changed cell at (row, column) and the cells behind it that are
// the same glyph in the same colours, as far as the last changed one of them;
// with a repeat, through unchanged ones too, which costs nothing extra.
void CellWriter::WriteRun(const TextPageBytes& page, int row, int column, std::string& out, int* written) {
  int end = column + 1, lastChanged = column;
  while (end < kColumns && SameCell(page, row, column, end)) {
    const bool changed = Changed(page, row, end);
    if (!changed && !codes_.repeat) break;
    if (changed) lastChanged = end;
    ++end;
  }
  const int n = lastChanged - column + 1;
  const std::size_t at = Offset(row, column);
  MoveTo(page, row, column, out);
  SetLook(look_(page.bytes[at + 1]), out);
  const std::string glyph = Glyph(page.bytes[at]);
  out += glyph;
  if (n > 1) {
    // A repeat stops short of the last two columns: libvterm counts one that
    // ends next to the last column as having filled it, and wraps the next
    // glyph. The glyphs there are written out.
    const int literal = std::min(n - 1, std::max(0, column + n - (kColumns - 2)));
    const int repeated = n - 1 - literal;
    std::string repeat = codes_.repeat && repeated > 1 ? codes_.repeat(repeated) : std::string();
    if (!repeat.empty() && repeat.size() < glyph.size() * static_cast<std::size_t>(repeated)) {
      out += repeat;
    } else {
      for (int k = 0; k < repeated; ++k) out += glyph;
    }
    for (int k = 0; k < literal; ++k) out += glyph;
  }
  for (int k = 0; k < n; ++k) {
    const std::size_t cell = Offset(row, column + k);
    shown_.bytes[cell] = page.bytes[cell];
    shown_.bytes[cell + 1] = page.bytes[cell + 1];
  }
  column_ = column + n;
  // After the last column the terminal waits to wrap: where its cursor
  // counts as standing differs between terminals.
  if (column_ >= kColumns) row_ = column_ = -1;
  *written = n;
}

void CellWriter::Update(const TextPageBytes& page, bool cursorVisible, int cursorRow, int cursorColumn,
                        std::string& out) {
  if (!cursorVisible && cursorVisible_ != 0) {
    out += codes_.hideCursor;
    cursorVisible_ = 0;
  }
  for (int row = 0; row < kRows; ++row) {
    int column = 0;
    while (column < kColumns) {
      if (!Changed(page, row, column)) {
        ++column;
        continue;
      }
      int written = 1;
      WriteRun(page, row, column, out, &written);
      column += written;
    }
  }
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

void CellWriter::Finish(std::string& out) {
  out += codes_.resetAttributes;
  current_.reset();
}

}  // namespace platform
