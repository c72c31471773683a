#pragma once
// Pieces shared by the end-to-end tests of the menu and its screens: a model
// of the text page a screen should show, built the way the program draws it
// (boxes, fills, texts in code page 437 with PC colours), compared cell by
// cell with the terminal; spot checks of one row; the byte layout of DV.CFG;
// and the FILES.RA of a Remote-Access set-up.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "e2e_support.h"
#include "pty_terminal.h"
#include "tests/dos_path.h"

namespace e2e {

// Generous: a loaded two-core machine running a sanitizer build.
inline constexpr std::chrono::milliseconds kScreenTimeout{10000};

// The code point a terminal shows for a code page 437 character.
char32_t GlyphOf437(std::uint8_t ch);

// Frame styles as the program's boxes have them.
inline constexpr int kSingleFrame = 0;
inline constexpr int kDoubleFrame = 1;
inline constexpr int kSingleFrameShadow = 2;

// The 80 x 25 text page a screen is expected to show. The drawing calls take
// their arguments in the program's order: background, then foreground.
class PageModel {
 public:
  struct Cell {
    std::uint8_t ch = ' ';
    std::uint8_t attr = 0x07;
  };

  PageModel() = default;
  const Cell& At(int col, int row) const { return cells_[Index(col, row)]; }
  // Consecutive cells from (col, row) on, running into the next row.
  void Write(int col, int row, int bg, int fg, std::string_view cp437);
  void Fill(int left, int top, int right, int bottom, int bg, int fg, std::uint8_t ch);
  // Frame (and shadow for style 2) as the box routine draws it; the inside
  // is left alone.
  void Box(int left, int top, int right, int bottom, int bg, int fg, int style);
  // The help box along the bottom with its lines, as every screen opens it.
  void HelpBox(const std::vector<std::string>& lines);

 private:
  static std::size_t Index(int col, int row) { return static_cast<std::size_t>((row - 1) * 80 + (col - 1)); }
  std::array<Cell, 2000> cells_{};
};

// The desktop that lies under every screen.
PageModel DesktopPage();
// The main menu over the desktop with entry `highlighted` (1 to 5) lit.
PageModel MenuPage(int highlighted);
// The save prompt drawn over whatever `under` shows.
PageModel WithSavePrompt(PageModel under);

// Every cell of the page: glyph, background and (where there is a glyph to
// see) foreground, no reverse video. A failure lists the differences.
::testing::AssertionResult Shows(const PtyTerminal& t, const PageModel& page);
// Waits until the terminal shows the page; on timeout the differences.
::testing::AssertionResult AwaitPage(PtyTerminal& t, const PageModel& page,
                                     std::chrono::milliseconds timeout = kScreenTimeout);

// A run of cells on one row: the text as the terminal shows it (UTF-8) in
// PC colours; the foreground of blanks is not looked at.
struct Span {
  std::string text;
  int fg;
  int bg;
};
::testing::AssertionResult RowShows(const PtyTerminal& t, int col, int row, const std::vector<Span>& spans);
::testing::AssertionResult AwaitRow(PtyTerminal& t, int col, int row, const std::vector<Span>& spans,
                                    std::chrono::milliseconds timeout = kScreenTimeout);
// Like AwaitRow, and the cursor visible at (cursorCol, row): a field that
// waits for its next key.
::testing::AssertionResult AwaitField(PtyTerminal& t, int col, int row, const std::vector<Span>& spans,
                                      int cursorCol, std::chrono::milliseconds timeout = kScreenTimeout);

// `n` copies of a UTF-8 text.
std::string Repeat(std::string_view s, std::size_t n);
// The number of cells a UTF-8 text takes (one per character).
std::size_t CellCount(std::string_view utf8);
// A code page 437 text as the terminal shows it.
std::string Utf8Of437(std::string_view cp437);

// DV.CFG: offsets of its fields and helpers to set them.
namespace cfg {
inline constexpr std::size_t kRaVersion = 6;
inline constexpr std::size_t kRaPath = 12;
inline constexpr std::size_t kBannerFile = 68;
inline constexpr std::size_t kAreaTags = 124;
inline constexpr std::size_t kListFiles = 2674;
inline constexpr std::size_t kNewFilesList = 3284;
inline constexpr std::size_t kDaysBack = 3340;
inline constexpr std::size_t kMissingText = 3342;
inline constexpr std::size_t kStatisticsMode = 3398;
inline constexpr std::size_t kLogFile = 3400;
inline constexpr std::size_t kRecordSize = 3456;

constexpr std::size_t TagOffset(int list, int area) { return kAreaTags + 255 * (list - 1) + (area - 1); }
constexpr std::size_t ListFileOffset(int list) { return kListFiles + 61 * (list - 1); }
// Length byte and characters; the bytes behind the new length stay.
void PutString(std::string& record, std::size_t offset, std::string_view cp437);
void PutInt16(std::string& record, std::size_t offset, int value);
// Remote-Access version 1.0 or 2.0 as six-byte reals.
void PutRaVersion(std::string& record, int major);
}  // namespace cfg

using test_paths::DosPath;

// A FILES.RA of Remote-Access 1.xx (126-byte records, the name's length byte
// at offset 0) or 2.xx (168 bytes, at offset 4); the other bytes of each
// record are filled with a pattern, as a real file has other fields there.
enum class RaLayout { k1xx, k2xx };
void WriteFilesRa(const std::string& path, const std::vector<std::string>& names, RaLayout layout);

// Which bytes differ, for a readable failure.
::testing::AssertionResult SameBytes(const std::string& want, const std::optional<std::string>& got);

}  // namespace e2e
