#include "screen/line_editor.h"

#include <cstddef>
#include <cstdint>

#include "platform/keys/keyboard.h"
#include "screen/draw.h"

namespace screen {
using base::Text255;
namespace {

constexpr std::uint8_t kFill = 176;  // light shade: an empty position of the field
constexpr std::uint8_t kBlank = 32;
using platform::code::kBackspace, platform::code::kBell, platform::code::kEnter, platform::code::kEsc;

// One character as a one-character text for WriteHere.
void WriteChar(std::uint8_t c) {
  const char ch = static_cast<char>(c);
  WriteHere(std::string_view(&ch, 1));
}

// The text character by character from the text cursor on. Each WriteHere
// stops the column at 80, so a text that runs past the screen's edge keeps
// overwriting the last cell instead of spilling into the next row.
void WriteChars(const Text255& text) {
  for (std::size_t i = 1; i <= text.Length(); ++i) WriteChar(text.At(i));
}

void RemoveAt(Text255& text, std::size_t position) {  // 1-based
  const std::size_t length = text.Length();
  for (std::size_t i = position; i < length; ++i) text.At(i) = text.At(i + 1);
  text.length = static_cast<std::uint8_t>(length - 1);
}

void InsertAt(Text255& text, std::size_t position, std::uint8_t c) {  // 1-based, room checked by caller
  const std::size_t length = text.Length();
  for (std::size_t i = length; i >= position; --i) text.At(i + 1) = text.At(i);
  text.At(position) = c;
  text.length = static_cast<std::uint8_t>(length + 1);
}

}  // namespace

void EditLine(int column, int row, int foreground, int background, int width, Text255& text) {
  // The text can never hold more than its capacity, so neither can the field.
  const std::size_t limit = width <= 0 ? 0 : (width >= 255 ? 255 : static_cast<std::size_t>(width));

  const Text255 saved = text;
  std::size_t p = 0;  // characters left of the cursor
  bool insert = true;
  bool edited = false;
  SetColors(foreground, background);

  for (;;) {
    const std::size_t length = text.Length();
    MoveTo(column + static_cast<int>(length), row);
    for (std::size_t i = length; i < limit; ++i) WriteChar(kFill);
    MoveTo(column, row);
    WriteChars(text);
    // At or past the width the cursor stays behind the last character drawn.
    if (p < limit) MoveTo(column + static_cast<int>(p), row);

    ShowCursor();
    const std::uint8_t key = platform::ReadKey();
    const std::uint8_t scan = key == 0 ? platform::ReadKey() : 0;
    HideCursor();

    if (key == 0) {
      edited = true;
      switch (scan) {
        case platform::scan::kHome: p = 0; break;
        case platform::scan::kLeft: if (p > 0) --p; break;
        case platform::scan::kRight: if (p < length) ++p; break;
        case platform::scan::kEnd: p = length; break;
        case platform::scan::kIns: insert = !insert; break;
        case platform::scan::kDel: if (p < length) RemoveAt(text, p + 1); break;
        default: break;  // every other extended key only counts as an edit
      }
    } else if (key == kEnter) {
      break;
    } else if (key == kEsc) {
      // Only the saved text itself comes back (its length and characters):
      // what was typed behind it stays in the bytes behind the length, as
      // in a field edited in place.
      text.Assign(saved.View());
      break;
    } else if (key == kBackspace) {
      // Backspace deliberately leaves the edited flag alone: it cannot empty
      // the field's first-key replacement.
      if (p > 0) {
        if (insert)
          RemoveAt(text, p);
        else
          text.At(p) = kBlank;
        --p;
      }
    } else if (key != kBell && key != 255) {
      // The first typed character before any extended key replaces the
      // whole field; p is still 0 then.
      if (!edited) {
        edited = true;
        text.length = 0;
      }
      const std::size_t current = text.Length();
      if (p == current || !insert) {
        if (p < limit) ++p;
        if (p > current) text.length = static_cast<std::uint8_t>(current + 1);
        // At the width limit the character replaces the last one and the
        // cursor stays; p is at least 1 here whenever the field has room.
        if (p >= 1) text.At(p) = key;
      } else if (current < limit) {
        InsertAt(text, p + 1, key);
        ++p;
      }
    }
  }

  SetColors(background, foreground);
  MoveTo(column, row);
  for (std::size_t i = 0; i < limit; ++i) WriteChar(kBlank);
  MoveTo(column, row);
  WriteChars(text);
  HideCursor();
}

}  // namespace screen
