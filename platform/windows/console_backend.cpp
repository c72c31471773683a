#include "platform/windows/console_backend.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/keys/console_keys.h"
#include "platform/page/console.h"
#include "platform/page/cp437.h"
#include "platform/windows/console_signals.h"

namespace platform {

namespace {

// The share of the character cell that a cursor of those scan lines fills:
// a cell of 8 lines (CGA) for shapes within lines 0 to 7, of 16 (VGA)
// beyond. The PC's start-up shape 6, 7 is a quarter, as Windows' own.
DWORD CursorPercent(const CursorShapeState& shape) {
  const int lines = shape.end < 8 ? 8 : 16;
  const int filled = std::min<int>(shape.end, lines - 1) - shape.start + 1;
  return static_cast<DWORD>(std::clamp(filled * 100 / lines, 1, 100));
}

}  // namespace

bool ConsoleBackend::Start(std::string* error) {
  SavedConsole saved;
  saved.input = GetStdHandle(STD_INPUT_HANDLE);
  saved.output = GetStdHandle(STD_OUTPUT_HANDLE);
  if (!GetConsoleMode(saved.input, &saved.inputMode) || !GetConsoleMode(saved.output, &saved.outputMode) ||
      !GetConsoleScreenBufferInfo(saved.output, &saved.info)) {
    if (error) *error = "standard input and output must be a console";
    return false;
  }
  GetConsoleCursorInfo(saved.output, &saved.cursor);
  // A screen buffer of the editor's own, as a terminal's alternate screen:
  // the user's buffer stays untouched underneath. Where there can be none,
  // the user's own is used and its state given back.
  saved.page = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                         CONSOLE_TEXTMODE_BUFFER, nullptr);
  if (saved.page == INVALID_HANDLE_VALUE || saved.page == nullptr || !SetConsoleActiveScreenBuffer(saved.page)) {
    if (saved.page != INVALID_HANDLE_VALUE && saved.page != nullptr) CloseHandle(saved.page);
    saved.page = saved.output;
  }
  input_ = saved.input;
  page_ = saved.page;
  ArmConsoleRestore(saved);
  // Raw: Ctrl-C is a key (the Ctrl-Break check is off), no line editing, no
  // echo; size changes are reported; quick edit off, so that a click does
  // not freeze the screen.
  SetConsoleMode(input_, ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS);
  FlushConsoleInputBuffer(input_);
  Fit();
  started_ = true;
  repaint_ = true;
  return true;
}

void ConsoleBackend::Stop() {
  if (!started_) return;
  started_ = false;
  FlushConsoleInputBuffer(input_);
  RestoreConsole();
}

void ConsoleBackend::Fit() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(page_, &info)) return;
  const SHORT width = static_cast<SHORT>(info.srWindow.Right - info.srWindow.Left + 1);
  const SHORT height = static_cast<SHORT>(info.srWindow.Bottom - info.srWindow.Top + 1);
  // The window first shrinks to fit inside 80 x 25 (a buffer cannot be
  // smaller than its window), then the buffer is set, then the window
  // grows to the whole of it.
  if (width > kColumns || height > kRows || info.srWindow.Left != 0 || info.srWindow.Top != 0) {
    const SMALL_RECT smaller{0, 0, static_cast<SHORT>(std::min<SHORT>(width, kColumns) - 1),
                             static_cast<SHORT>(std::min<SHORT>(height, kRows) - 1)};
    SetConsoleWindowInfo(page_, TRUE, &smaller);
  }
  if (info.dwSize.X != kColumns || info.dwSize.Y != kRows) SetConsoleScreenBufferSize(page_, COORD{kColumns, kRows});
  const SMALL_RECT whole{0, 0, kColumns - 1, kRows - 1};
  SetConsoleWindowInfo(page_, TRUE, &whole);
}

bool ConsoleBackend::TooSmall(COORD* size) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(page_, &info)) return false;
  const SHORT width = static_cast<SHORT>(info.srWindow.Right - info.srWindow.Left + 1);
  const SHORT height = static_cast<SHORT>(info.srWindow.Bottom - info.srWindow.Top + 1);
  if (size) *size = COORD{width, height};
  return width < kColumns || height < kRows || info.srWindow.Left != 0 || info.srWindow.Top != 0;
}

void ConsoleBackend::ShowSizeNotice(COORD size) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(page_, &info)) return;
  DWORD written;
  const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
  FillConsoleOutputCharacterW(page_, L' ', cells, COORD{0, 0}, &written);
  FillConsoleOutputAttribute(page_, 7, cells, COORD{0, 0}, &written);
  const std::array<std::string, 3> notice = SizeNoticeLines("console", kColumns, kRows, size.X, size.Y, noticeAsks_);
  for (SHORT row = 0; row < 3 && row < size.Y; ++row) {
    const std::wstring wide(notice[row].begin(), notice[row].end());  // ASCII
    const COORD at{info.srWindow.Left, static_cast<SHORT>(info.srWindow.Top + row)};
    WriteConsoleOutputCharacterW(page_, wide.c_str(), static_cast<DWORD>(std::min<std::size_t>(wide.size(), size.X)),
                                 at, &written);
  }
  CONSOLE_CURSOR_INFO hidden{25, FALSE};
  SetConsoleCursorInfo(page_, &hidden);
  shownVisible_ = -1;
  repaint_ = true;
}

void ConsoleBackend::WriteRows(int first, int last) {
  CHAR_INFO cells[kColumns * kRows];
  int n = 0;
  for (int row = first; row <= last; ++row) {
    for (int column = 1; column <= kColumns; ++column, ++n) {
      const std::uint8_t* cell = &TextPage.bytes[CellOffset(column, row + 1)];
      cells[n].Char.UnicodeChar = static_cast<WCHAR>(Cp437ToUnicode(cell[0]));
      // The console's attribute bits are the PC's: blue 1, green 2, red 4,
      // bright 8, the same four again for the background.
      cells[n].Attributes = cell[1];
    }
  }
  SMALL_RECT region{0, static_cast<SHORT>(first), kColumns - 1, static_cast<SHORT>(last)};
  WriteConsoleOutputW(page_, cells, COORD{kColumns, static_cast<SHORT>(last - first + 1)}, COORD{0, 0}, &region);
  std::memcpy(&shown_.bytes[CellOffset(1, first + 1)], &TextPage.bytes[CellOffset(1, first + 1)],
              static_cast<std::size_t>(last - first + 1) * kColumns * 2);
}

void ConsoleBackend::ShowCursorState() {
  const int visible = CursorShape.Visible() ? 1 : 0;
  const int size = static_cast<int>(CursorPercent(CursorShape));
  if (visible != shownVisible_ || size != shownSize_) {
    CONSOLE_CURSOR_INFO cursor{static_cast<DWORD>(size), visible ? TRUE : FALSE};
    SetConsoleCursorInfo(page_, &cursor);
    shownVisible_ = visible;
    shownSize_ = size;
  }
  const COORD position{static_cast<SHORT>(Console.x), static_cast<SHORT>(Console.y)};
  if (visible && (position.X != shownPosition_.X || position.Y != shownPosition_.Y)) {
    SetConsoleCursorPosition(page_, position);
    shownPosition_ = position;
  }
}

void ConsoleBackend::Present() {
  if (!started_) return;
  ConsoleHeld held;
  COORD size;
  if (TooSmall(&size)) {
    Fit();
    if (TooSmall(&size)) {
      ShowSizeNotice(size);
      return;
    }
  }
  noticeAsks_ = false;
  // Runs of changed rows, each in one write; every row after a repaint.
  int row = 0;
  while (row < kRows) {
    const auto changed = [&](int r) {
      return repaint_ || std::memcmp(&shown_.bytes[CellOffset(1, r + 1)], &TextPage.bytes[CellOffset(1, r + 1)],
                                     kColumns * 2) != 0;
    };
    if (!changed(row)) {
      ++row;
      continue;
    }
    int last = row;
    while (last + 1 < kRows && changed(last + 1)) ++last;
    WriteRows(row, last);
    row = last + 1;
  }
  repaint_ = false;
  ShowCursorState();
}

bool ConsoleBackend::TakeEvents(bool wait) {
  if (!wait) {
    DWORD count = 0;
    if (!GetNumberOfConsoleInputEvents(input_, &count) || count == 0) return false;
  }
  INPUT_RECORD records[32];
  DWORD n = 0;
  if (!ReadConsoleInputW(input_, records, 32, &n) || n == 0) {
    // A console that gives no more input (it has gone) cannot be waited on.
    if (wait) {
      RestoreConsole();
      ExitProcess(kConsoleClosedExit);
    }
    return false;
  }
  bool resized = false;
  for (DWORD i = 0; i < n; ++i) {
    if (records[i].EventType == WINDOW_BUFFER_SIZE_EVENT) {
      resized = true;
      continue;
    }
    if (records[i].EventType != KEY_EVENT) continue;
    const KEY_EVENT_RECORD& k = records[i].Event.KeyEvent;
    const ConsoleKeyEvent event{k.bKeyDown != FALSE, k.wVirtualKeyCode, static_cast<char16_t>(k.uChar.UnicodeChar),
                                k.dwControlKeyState};
    if (const std::optional<KeyEvent> key = PcKeyOfConsoleEvent(event)) {
      for (WORD r = 0; r < std::max<WORD>(k.wRepeatCount, 1); ++r) keys_.push_back(*key);
    }
  }
  if (resized) {
    // No key: the page is shown again at the size it can have.
    repaint_ = true;
    Present();
  }
  // No key counts until the page can be seen, but the notice's own.
  COORD size;
  if (TooSmall(&size)) {
    const std::deque<KeyEvent> typed = std::move(keys_);
    keys_.clear();
    for (const KeyEvent& key : typed)
      if (AnswerSizeNotice(key, noticeAsks_)) ShowSizeNotice(size);
  }
  return true;
}

std::optional<KeyEvent> ConsoleBackend::NextKey(bool wait) {
  for (;;) {
    if (!keys_.empty()) {
      const KeyEvent key = keys_.front();
      keys_.pop_front();
      return key;
    }
    if (!TakeEvents(wait) && !wait) return std::nullopt;
  }
}

void ConsoleBackend::DiscardInput() {
  keys_.clear();
  FlushConsoleInputBuffer(input_);
}

}  // namespace platform
