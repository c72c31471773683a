#pragma once
// Bytes from a terminal turned into the keys of the PC keyboard. Pure: no
// curses, no file descriptors, no clock; whoever reads the terminal feeds the
// bytes and decides when the Esc delay has passed.
//
// The front of the input is first cut into one whole unit — a CSI (its
// parameters, then a final byte 0x40-0x7E), an SS3, the Linux console's
// ESC [ [ x, a string (OSC, DCS, APC, PM, SOS) up to BEL or ST, Esc with one
// character, one character of the locale — and only then looked up. A unit
// without a key is consumed whole and gives none: an unknown sequence never
// turns into Esc and its letters.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/keys/keys.h"
#include "platform/page/charset.h"

namespace platform {

struct DecodeStep {
  enum Kind : std::uint8_t {
    kKey,       // `key`, from the first `used` bytes
    kNoKey,     // the first `used` bytes are a whole unit that gives no key
    kNeedMore,  // the bytes so far begin a unit that is not complete yet
  };
  Kind kind = kNeedMore;
  std::size_t used = 0;
  KeyEvent key{};
};

// The first unit of the bytes. With final, no byte followed within the Esc
// delay: an escape sequence that would need more is taken as it stands (a
// lone Esc is the Esc key; a sequence cut off gives no key). Only the first
// bytes of a character of several bytes, or empty input, still need more.
DecodeStep DecodeFront(std::span<const std::uint8_t> bytes, bool final, InputCharset charset);

// The decoder with its bytes: fed as they are read, asked for keys.
class KeyDecoder {
 public:
  explicit KeyDecoder(InputCharset charset = InputCharset::kUtf8) : charset_(charset) {}

  void Feed(std::string_view bytes);
  // The next key in the bytes fed so far; nothing when the bytes left make
  // no key yet. With final (the Esc delay has passed since the last byte),
  // what is pending is taken as complete.
  std::optional<KeyEvent> Next(bool final);
  // Bytes held that do not make a key yet.
  bool Pending() const { return start_ < buffer_.size(); }
  // Whether they begin with Esc, which the Esc delay decides: a lone Esc,
  // or a sequence cut off.
  bool AwaitsEscDelay() const { return Pending() && buffer_[start_] == '\x1b'; }
  // Drops every byte held, a half-typed sequence or character included.
  void Clear();

 private:
  InputCharset charset_;
  std::string buffer_;
  std::size_t start_ = 0;
};

}  // namespace platform
