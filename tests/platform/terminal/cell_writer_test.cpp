// The cell writer's output, played on a small model of an xterm-like
// terminal that takes only what every common emulator shows alike (no REP,
// no erase, no control byte): whatever the pages, the looks and the state the
// terminal was left in, the terminal must end up showing the page, and the
// common steps must cost no more than their cells, one move per stretch and
// one code per colour change.
#include "platform/terminal/cell_writer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/page/cp437.h"

namespace {

using platform::CellLook;
using platform::CellWriter;
using platform::GlyphBytes;
using platform::kColumns;
using platform::kRows;
using platform::LookOf;
using platform::TerminalCodes;
using platform::TextPageBytes;

std::string Csi(int n, char final) { return "\x1b[" + std::to_string(n) + final; }

// As xterm-256color's setaf and setab give them.
std::string Sgr(int colour, bool fg) {
  if (colour < 8) return Csi((fg ? 30 : 40) + colour, 'm');
  if (colour < 16) return Csi((fg ? 90 : 100) + colour - 8, 'm');
  return std::string(fg ? "\x1b[38;5;" : "\x1b[48;5;") + std::to_string(colour) + "m";
}

TerminalCodes XtermCodes() {
  TerminalCodes c;
  c.moveTo = [](int row, int col) { return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H"; };
  c.toColumn = [](int col) { return Csi(col + 1, 'G'); };
  c.toRow = [](int row) { return Csi(row + 1, 'd'); };
  c.foreground = [](int colour) { return Sgr(colour, true); };
  c.background = [](int colour) { return Sgr(colour, false); };
  c.resetAttributes = "\x1b(B\x1b[m";
  c.bold = "\x1b[1m";
  c.reverse = "\x1b[7m";
  c.wrapOff = "\x1b[?7l";
  c.wrapOn = "\x1b[?7h";
  c.lineDrawingOn = "\x1b(0";
  c.lineDrawingOff = "\x1b(B";
  c.lineDrawing = "llkkmmjjqqxxnnttuuwwvvaa00";
  c.hideCursor = "\x1b[?25l";
  c.showCursor = "\x1b[?25h";
  return c;
}

CellLook VgaColours(std::uint8_t attr) { return LookOf(attr, platform::Palette::kVga); }
CellLook SixteenColours(std::uint8_t attr) { return LookOf(attr, platform::Palette::kSixteen); }
CellLook EightColours(std::uint8_t attr) { return LookOf(attr, platform::Palette::kEight); }
CellLook Monochrome(std::uint8_t attr) { return LookOf(attr, platform::Palette::kNone); }

// What a terminal does with the codes above: cursor moves, colours, bold,
// reverse, cursor visibility, glyphs (UTF-8, or one byte each on a code page
// 437 terminal), automatic margins off and on, and the wait to wrap after
// the last column; with lastCellScrolls, a glyph in the bottom-right cell
// with the margins on scrolls it. Anything else is a failure: a repeat, an
// erase, a control byte.
struct ModelTerminal {
  struct Cell {
    char32_t ch = U' ';
    int fg = -1, bg = -1;
    bool bold = false;
    bool reverse = false;
  };
  explicit ModelTerminal(GlyphBytes glyphs = GlyphBytes::kUtf8, bool lastCellScrolls = false)
      : glyphs(glyphs), lastCellScrolls(lastCellScrolls) {}
  GlyphBytes glyphs;
  bool lastCellScrolls;
  Cell cells[kRows][kColumns];
  int row = 0, col = 0;
  bool wrapPending = false;
  bool autoWrap = true;
  int fg = -1, bg = -1;
  bool bold = false;
  bool reverse = false;
  bool cursorShown = true;
  bool lineDrawing = false;  // the VT100 line-drawing set is in force

  // The glyph the model holds for a page character (a line-drawing letter
  // marked as such).
  char32_t Expected(std::uint8_t c) const {
    switch (glyphs) {
      case GlyphBytes::kCp437: return platform::Cp437TerminalByte(c);
      case GlyphBytes::kAscii:
        if (const char letter = platform::LineDrawingLetter(c)) return kLineDrawing | static_cast<char32_t>(letter);
        return static_cast<char32_t>(platform::Cp437ToAscii(c));
      case GlyphBytes::kUtf8: break;
    }
    return platform::Cp437ToUnicode(c);
  }
  static constexpr char32_t kLineDrawing = 0x10000;

  void Put(char32_t ch) {
    if (wrapPending) {
      ADD_FAILURE() << "wrote past the last column of row " << row;
      return;
    }
    ASSERT_TRUE(row >= 0 && row < kRows && col >= 0 && col < kColumns);
    if (lastCellScrolls && autoWrap && row == kRows - 1 && col == kColumns - 1)
      ADD_FAILURE() << "the bottom-right cell written with the margins on: the screen scrolls";
    cells[row][col] = {ch, fg, bg, bold, reverse};
    if (col == kColumns - 1) wrapPending = autoWrap;
    else ++col;
  }

  void Sgr(const std::vector<int>& params) {
    for (std::size_t k = 0; k < params.size(); ++k) {
      const int p = params[k];
      if ((p == 38 || p == 48) && k + 2 < params.size() && params[k + 1] == 5) {
        (p == 38 ? fg : bg) = params[k + 2];
        k += 2;
      } else if (p == 0) {
        fg = bg = -1;
        bold = reverse = false;
      } else if (p == 1) {
        bold = true;
      } else if (p == 7) {
        reverse = true;
      } else if (p >= 30 && p <= 37) {
        fg = p - 30;
      } else if (p >= 40 && p <= 47) {
        bg = p - 40;
      } else if (p >= 90 && p <= 97) {
        fg = p - 90 + 8;
      } else if (p >= 100 && p <= 107) {
        bg = p - 100 + 8;
      } else {
        ADD_FAILURE() << "SGR " << p;
      }
    }
  }

  void Feed(const std::string& bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
      const unsigned char c = static_cast<unsigned char>(bytes[i]);
      if (c == 0x1b && i + 2 < bytes.size() && bytes[i + 1] == '(' && (bytes[i + 2] == 'B' || bytes[i + 2] == '0')) {
        lineDrawing = bytes[i + 2] == '0';
        i += 3;
      } else if (c == 0x1b && i + 1 < bytes.size() && bytes[i + 1] == '[') {
        i += 2;
        const bool priv = i < bytes.size() && bytes[i] == '?';
        if (priv) ++i;
        std::vector<int> params;
        int n = -1;
        while (i < bytes.size() && (std::isdigit(static_cast<unsigned char>(bytes[i])) || bytes[i] == ';')) {
          if (bytes[i] == ';') {
            params.push_back(n < 0 ? 0 : n);
            n = -1;
          } else {
            n = (n < 0 ? 0 : n) * 10 + (bytes[i] - '0');
          }
          ++i;
        }
        params.push_back(n < 0 ? 0 : n);
        ASSERT_LT(i, bytes.size()) << "cut sequence";
        const char final = bytes[i++];
        if (priv && params == std::vector<int>{25} && (final == 'l' || final == 'h')) {
          cursorShown = final == 'h';
        } else if (priv && params == std::vector<int>{7} && (final == 'l' || final == 'h')) {
          autoWrap = final == 'h';
        } else if (final == 'H' && params.size() == 2) {
          row = params[0] - 1;
          col = params[1] - 1;
          wrapPending = false;
        } else if (final == 'G') {
          col = params[0] - 1;
          wrapPending = false;
        } else if (final == 'd') {
          row = params[0] - 1;
          wrapPending = false;
        } else if (final == 'm') {
          Sgr(params);
        } else {
          ADD_FAILURE() << "unknown sequence ending in " << final;
        }
      } else if (c < 0x20 || c == 0x7f) {
        ADD_FAILURE() << "control byte " << int(c);
        ++i;
      } else if (glyphs == GlyphBytes::kCp437) {
        Put(c);
        ++i;
      } else if (glyphs == GlyphBytes::kAscii) {
        if (c >= 0x80) ADD_FAILURE() << "byte " << int(c) << " beyond ASCII";
        Put(lineDrawing ? kLineDrawing | c : c);
        ++i;
      } else {
        // UTF-8.
        char32_t cp = c;
        int more = c >= 0xf0 ? 3 : c >= 0xe0 ? 2 : c >= 0xc0 ? 1 : 0;
        if (more) cp = c & (0x3f >> more);
        ++i;
        for (; more > 0 && i < bytes.size(); --more, ++i) cp = (cp << 6) | (bytes[i] & 0x3f);
        Put(cp);
      }
    }
  }

  // Shows the page as the writer's look makes it appear.
  void Load(const TextPageBytes& page, CellLook (*look)(std::uint8_t)) {
    for (int r = 0; r < kRows; ++r) {
      for (int c = 0; c < kColumns; ++c) {
        const std::size_t at = static_cast<std::size_t>(r * kColumns + c) * 2;
        const CellLook l = look(page.bytes[at + 1]);
        cells[r][c] = {Expected(page.bytes[at]), l.foreground, l.background, l.bold, l.reverse};
      }
    }
  }

  // The first cell that differs from the page, or "" when none does.
  std::string Mismatch(const TextPageBytes& page, CellLook (*look)(std::uint8_t)) const {
    for (int r = 0; r < kRows; ++r) {
      for (int c = 0; c < kColumns; ++c) {
        const std::size_t at = static_cast<std::size_t>(r * kColumns + c) * 2;
        const CellLook l = look(page.bytes[at + 1]);
        const Cell& cell = cells[r][c];
        if (cell.ch != Expected(page.bytes[at]) || cell.fg != l.foreground || cell.bg != l.background ||
            cell.bold != l.bold || cell.reverse != l.reverse)
          return "row " + std::to_string(r) + " column " + std::to_string(c);
      }
    }
    return "";
  }
};

void SetCell(TextPageBytes& page, int row, int col, std::uint8_t ch, std::uint8_t attr) {
  const std::size_t at = static_cast<std::size_t>(row * kColumns + col) * 2;
  page.bytes[at] = ch;
  page.bytes[at + 1] = attr;
}

void Fill(TextPageBytes& page, std::uint8_t ch, std::uint8_t attr) {
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kColumns; ++c) SetCell(page, r, c, ch, attr);
}

void WriteText(TextPageBytes& page, int row, int col, const std::string& text, std::uint8_t attr) {
  for (std::size_t k = 0; k < text.size(); ++k)
    SetCell(page, row, col + static_cast<int>(k), static_cast<std::uint8_t>(text[k]), attr);
}

// Pages like the editor's: stretches of one glyph and colour (shades, frames,
// blanks, text) and now and then a single odd cell.
void Scribble(TextPageBytes& page, std::mt19937& rng, int stretches) {
  const std::uint8_t glyphs[] = {' ', 176, 196, 179, 'A', 'x', 251, 0, 255, 1};
  const std::uint8_t attrs[] = {0x07, 0x70, 0x1F, 0x19, 0x3B, 0x0B, 0x4C, 0x8F, 0x17};
  for (int s = 0; s < stretches; ++s) {
    const int row = static_cast<int>(rng() % kRows);
    const int col = static_cast<int>(rng() % kColumns);
    const int len = 1 + static_cast<int>(rng() % (kColumns - col));
    const std::uint8_t g = glyphs[rng() % std::size(glyphs)];
    const std::uint8_t a = attrs[rng() % std::size(attrs)];
    const bool mixed = rng() % 4 == 0;
    for (int k = 0; k < len; ++k)
      SetCell(page, row, col + k, mixed ? glyphs[rng() % std::size(glyphs)] : g, a);
  }
}

struct Variant {
  const char* name;
  CellLook (*look)(std::uint8_t);
  GlyphBytes glyphs;
  bool lastCellScrolls;
};

TEST(CellWriter, TheTerminalEndsUpShowingEveryPage) {
  for (const Variant v : {Variant{"vga", VgaColours, GlyphBytes::kUtf8, false},
                          Variant{"sixteen", SixteenColours, GlyphBytes::kUtf8, false},
                          Variant{"eight", EightColours, GlyphBytes::kUtf8, false},
                          Variant{"mono", Monochrome, GlyphBytes::kUtf8, false},
                          Variant{"cp437 eight, last cell scrolls", EightColours, GlyphBytes::kCp437, true},
                          Variant{"cp437 mono", Monochrome, GlyphBytes::kCp437, false},
                          Variant{"line drawing, eight", EightColours, GlyphBytes::kAscii, false}}) {
    SCOPED_TRACE(v.name);
    for (unsigned seed = 1; seed <= 60; ++seed) {
      std::mt19937 rng(seed);
      TextPageBytes page;
      Fill(page, 176, 0x70);
      Scribble(page, rng, 30);
      CellWriter writer(XtermCodes(), v.look, v.glyphs, v.lastCellScrolls);
      writer.Assume(page);
      ModelTerminal term(v.glyphs, v.lastCellScrolls);
      term.Load(page, v.look);
      // Left bold, reverse and in odd colours by whoever wrote before.
      term.fg = 5, term.bg = 2, term.bold = term.reverse = true;
      for (int step = 0; step < 6; ++step) {
        Scribble(page, rng, 1 + static_cast<int>(rng() % 8));
        const bool visible = rng() % 2 == 0;
        const int cr = static_cast<int>(rng() % kRows), cc = static_cast<int>(rng() % kColumns);
        std::string out;
        writer.Update(page, visible, cr, cc, out);
        term.Feed(out);
        ASSERT_EQ(term.Mismatch(page, v.look), "") << "seed " << seed << " step " << step;
        ASSERT_EQ(term.cursorShown, visible);
        ASSERT_TRUE(term.autoWrap);
        if (visible) {
          EXPECT_EQ(term.row, cr);
          EXPECT_EQ(term.col, cc);
          EXPECT_FALSE(term.wrapPending);
        }
        // Nothing changed: nothing to send, not even a colour.
        std::string again;
        writer.Update(page, visible, cr, cc, again);
        EXPECT_EQ(again, "");
      }
    }
  }
}

// The main menu: entries of 20 cells, light cyan on cyan, the highlighted
// one on black.
TextPageBytes MenuAt(int entry) {
  TextPageBytes page;
  Fill(page, 176, 0x70);
  const char* entries[] = {"Miscellaneous       ", "Lists Filenames     ", "Lists Management    ",
                           "View Designs        ", "Back to DOS         "};
  for (int k = 1; k <= 5; ++k) WriteText(page, 2 + k, 3, entries[k - 1], k == entry ? 0x0B : 0x3B);
  return page;
}

TEST(CellWriter, CommonStepsCostTheirCellsAMoveAndAColourEach) {
  CellWriter writer(XtermCodes(), SixteenColours);
  writer.Assume(MenuAt(1));
  std::string out;
  writer.Update(MenuAt(2), false, 0, 0, out);

  // A highlight move: two rows of 20 cells, one move and one background each.
  out.clear();
  writer.Update(MenuAt(3), false, 0, 0, out);
  EXPECT_EQ(out, "\x1b[4G\x1b[46mLists Filenames     \x1b[6;4H\x1b[40mLists Management    ");

  // Typing into a field with the cursor behind the text: the glyph alone.
  TextPageBytes page = MenuAt(3);
  WriteText(page, 9, 16, "N", 0x71);
  out.clear();
  writer.Update(page, true, 9, 17, out);
  WriteText(page, 9, 17, "o", 0x71);
  out.clear();
  writer.Update(page, true, 9, 18, out);
  EXPECT_EQ(out, "o");

  // A row of shade put back: every glyph written out, never repeated.
  for (int c = 1; c < 79; ++c) SetCell(page, 12, c, 'x', 0x1F);
  writer.Update(page, false, 0, 0, out);
  for (int c = 1; c < 79; ++c) SetCell(page, 12, c, 176, 0x70);
  out.clear();
  writer.Update(page, false, 0, 0, out);
  std::string shade;
  for (int c = 1; c < 79; ++c) shade += "\u2591";
  EXPECT_EQ(out, "\x1b[2G\x1b[30m\x1b[47m" + shade);
}

// Every character a file can put on the page, on a code page 437 terminal:
// its own byte, but 0 to 31 and 127 as printable stand-ins; and in UTF-8 its
// glyph. No control byte reaches the terminal either way.
TEST(CellWriter, EveryCharacterAsItsGlyphAndNeverAControl) {
  for (const GlyphBytes glyphs : {GlyphBytes::kCp437, GlyphBytes::kUtf8}) {
    TextPageBytes blank, page;
    Fill(blank, ' ', 0x07);
    page = blank;
    for (int b = 0; b < 256; ++b) SetCell(page, 2 + b / 64, 8 + b % 64, static_cast<std::uint8_t>(b), 0x17);
    CellWriter writer(XtermCodes(), SixteenColours, glyphs);
    writer.Assume(blank);
    ModelTerminal term(glyphs);
    term.Load(blank, SixteenColours);
    std::string out;
    writer.Update(page, false, 0, 0, out);
    term.Feed(out);
    EXPECT_EQ(term.Mismatch(page, SixteenColours), "");
    if (glyphs == GlyphBytes::kCp437) {
      for (int b = 0; b < 256; ++b) {
        const std::uint8_t sent = platform::Cp437TerminalByte(static_cast<std::uint8_t>(b));
        if (b >= 32 && b != 127) EXPECT_EQ(sent, b);
        else EXPECT_TRUE(sent >= 32 && sent != 127) << b;
      }
    }
  }
}

// The bottom frame line of the page written in one stretch up to its
// corner: the corner must not wrap onto a new line; where writing it would
// scroll the terminal, it goes out with the margins off, or not at all when
// the terminal cannot switch them off (as ncurses leaves it).
TEST(CellWriter, TheBottomRightCell) {
  TextPageBytes blank;
  Fill(blank, ' ', 0x07);
  TextPageBytes page = blank;
  SetCell(page, 24, 0, 192, 0x70);
  for (int c = 1; c < 79; ++c) SetCell(page, 24, c, 196, 0x70);
  SetCell(page, 24, 79, 217, 0x70);
  for (const bool scrolls : {false, true}) {
    for (const bool marginCodes : {true, false}) {
      SCOPED_TRACE(std::string(scrolls ? "scrolls" : "waits to wrap") + (marginCodes ? "" : ", no margin codes"));
      TerminalCodes codes = XtermCodes();
      if (!marginCodes) codes.wrapOff = codes.wrapOn = "";
      CellWriter writer(codes, SixteenColours, GlyphBytes::kUtf8, scrolls);
      writer.Assume(blank);
      ModelTerminal term(GlyphBytes::kUtf8, scrolls);
      term.Load(blank, SixteenColours);
      std::string out;
      writer.Update(page, false, 0, 0, out);
      term.Feed(out);
      if (scrolls && !marginCodes) {
        EXPECT_EQ(term.Mismatch(page, SixteenColours), "row 24 column 79");
        TextPageBytes without = page;
        SetCell(without, 24, 79, ' ', 0x07);
        EXPECT_EQ(term.Mismatch(without, SixteenColours), "");
      } else {
        EXPECT_EQ(term.Mismatch(page, SixteenColours), "");
      }
      EXPECT_TRUE(term.autoWrap);
      std::string again;
      writer.Update(page, false, 0, 0, again);
      EXPECT_EQ(again, "");
    }
  }
}

// A full repaint: every cell written whatever the terminal showed, and the
// cells of a larger terminal beyond the page blanked by writing blanks, the
// terminal's own bottom-right cell with the margins off.
TEST(CellWriter, WholePageAndTheCellsBeyondIt) {
  TextPageBytes page = MenuAt(1);
  CellWriter writer(XtermCodes(), SixteenColours, GlyphBytes::kUtf8, true);
  writer.Assume(page);
  writer.Forget();
  ModelTerminal term;
  std::string out;
  writer.Update(page, false, 0, 0, out);
  term.Feed(out);
  EXPECT_EQ(term.Mismatch(page, SixteenColours), "");
  // The first move after it knows the attributes it left: no reset, no
  // colour sent twice.
  out.clear();
  writer.Update(MenuAt(2), false, 0, 0, out);
  EXPECT_EQ(out, "\x1b[4;4H\x1b[96m\x1b[46mMiscellaneous       \x1b[5;4H\x1b[40mLists Filenames     ");

  writer.SetTerminalSize(81, 26);
  writer.Forget();
  out.clear();
  writer.BlankBeyondPage(out);
  std::string want = "\x1b[1;81H\x1b(B\x1b[m\x1b[37m\x1b[40m ";
  for (int row = 2; row <= 25; ++row) want += "\x1b[" + std::to_string(row) + ";81H ";
  want += "\x1b[26;1H" + std::string(80, ' ') + "\x1b[?7l \x1b[?7h";
  EXPECT_EQ(out, want);
}

// What a changed cell's colours cost at each depth, from attributes not known:
// the reset, then bold and reverse where the look has them, then the colours.
TEST(CellWriter, ColoursAtEachDepth) {
  struct Row {
    const char* depth;
    CellLook (*look)(std::uint8_t);
    std::uint8_t attr;
    std::string codes;
  };
  const Row rows[] = {
      {"256: yellow on blue", VgaColours, 0x1E, "\x1b[38;5;227m\x1b[48;5;19m"},
      {"256: black on light grey", VgaColours, 0x70, "\x1b[38;5;16m\x1b[48;5;248m"},
      {"256: shadow, dark grey on black", VgaColours, 0x08, "\x1b[38;5;240m\x1b[48;5;16m"},
      {"256: light cyan on cyan", VgaColours, 0x3B, "\x1b[38;5;87m\x1b[48;5;37m"},
      {"16: yellow on blue", SixteenColours, 0x1E, "\x1b[93m\x1b[44m"},
      {"16: light cyan on cyan", SixteenColours, 0x3B, "\x1b[96m\x1b[46m"},
      {"8: yellow on blue", EightColours, 0x1E, "\x1b[1m\x1b[33m\x1b[44m"},
      {"8: white on light blue", EightColours, 0x9F, "\x1b[1m\x1b[37m\x1b[44m"},
      {"mono: yellow on blue", Monochrome, 0x1E, "\x1b[1m\x1b[7m"},
      {"mono: light grey on black", Monochrome, 0x07, ""},
  };
  TextPageBytes blank;
  Fill(blank, ' ', 0x07);
  for (const Row& r : rows) {
    TextPageBytes page = blank;
    SetCell(page, 0, 0, 'A', r.attr);
    CellWriter writer(XtermCodes(), r.look);
    writer.Assume(blank);
    std::string out;
    writer.Update(page, false, 0, 0, out);
    EXPECT_EQ(out, "\x1b[?25l\x1b[1;1H\x1b(B\x1b[m" + r.codes + "A") << r.depth;
  }
}

// On a terminal of 24 rows the page shows rows 1 to 24, or 2 to 25 when the
// view is moved down: every cell in view written where it shows, none out
// of it, the cursor kept in view, and a move of the view writes them all
// again.
TEST(CellWriter, TwentyFourRowsAndTheViewMoved) {
  std::mt19937 rng(7);
  TextPageBytes page;
  Fill(page, 176, 0x70);
  Scribble(page, rng, 30);
  for (const int top : {0, 1}) {
    SCOPED_TRACE(top);
    CellWriter writer(XtermCodes(), SixteenColours, GlyphBytes::kUtf8, true);
    writer.SetTerminalSize(80, 24);
    writer.SetTopRow(top);
    writer.Forget();
    ModelTerminal term(GlyphBytes::kUtf8, false);
    std::string out;
    writer.Update(page, true, 24, 10, out);
    term.Feed(out);
    EXPECT_EQ(term.row, 23) << "the cursor kept in view";
    // The model's rows 0 to 23 hold page rows top to top + 23; its row 24
    // is never written.
    TextPageBytes shown = page;
    for (int r = 0; r < 24; ++r)
      for (int c = 0; c < kColumns; ++c) {
        const std::size_t to = static_cast<std::size_t>(r * kColumns + c) * 2, from = to + (top ? kColumns * 2 : 0);
        shown.bytes[to] = page.bytes[from];
        shown.bytes[to + 1] = page.bytes[from + 1];
      }
    for (int c = 0; c < kColumns; ++c) SetCell(shown, 24, c, ' ', 0x07);
    EXPECT_EQ(term.Mismatch(shown, SixteenColours), "row 24 column 0") << "row 24 is out of view";
    std::string again;
    writer.Update(page, true, 24, 10, again);
    EXPECT_EQ(again, "");
    writer.SetTopRow(1 - top);
    writer.Update(page, true, 24, 10, again);
    EXPECT_GT(again.size(), 24u * 80u) << "every cell again after the view moved";
  }
}

}  // namespace
