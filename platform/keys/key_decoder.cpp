#include "platform/keys/key_decoder.h"

#include <algorithm>
#include <array>

#include "platform/page/cp437.h"

namespace platform {
namespace {

using Bytes = std::span<const std::uint8_t>;

constexpr std::uint8_t kEscByte = 0x1b, kBelByte = 0x07;
// Longer than any key or report a terminal sends; a longer unit is cut there.
constexpr std::size_t kSequenceCap = 64;
constexpr std::size_t kStringCap = 1024;

DecodeStep Key(std::size_t used, KeyEvent key) { return {DecodeStep::kKey, used, key}; }
DecodeStep NoKey(std::size_t used) { return {DecodeStep::kNoKey, used, {}}; }
DecodeStep NeedMore() { return {DecodeStep::kNeedMore, 0, {}}; }
DecodeStep CharKey(std::size_t used, std::uint8_t c) { return Key(used, KeyEvent{c, false}); }
DecodeStep ScanKey(std::size_t used, std::uint8_t scan) {
  return scan != 0 ? Key(used, KeyEvent{scan, true}) : NoKey(used);
}
DecodeStep PcStep(std::size_t used, PcKey key, unsigned modifiers) {
  return ScanKey(used, ScanCodeOf(key, modifiers));
}

// A unit that has not ended when no more bytes will come: Esc with one
// character is that character typed with Alt (ESC O is Alt-O; ESC [ is
// Alt-[, which the PC has no code for); anything longer is a sequence cut
// off, consumed whole.
DecodeStep CutOff(Bytes b) { return b.size() == 2 ? ScanKey(2, AltScanOf(b[1])) : NoKey(b.size()); }

// ---------------------------------------------------------------------------
// Lexing

struct Lexed {
  enum Status : std::uint8_t { kComplete, kIncomplete, kBroken } status = kIncomplete;
  std::size_t length = 0;  // complete: through the final byte; broken: up to the byte that broke it
  std::string_view params;
  bool intermediates = false;
  std::uint8_t final = 0;
};

// The body of a CSI or SS3 from index `from`: parameter bytes 0x30-0x3F,
// intermediate bytes 0x20-0x2F, one final byte 0x40-0x7E. Any other byte
// breaks the sequence off before it. An SS3 takes digits and ';' alone, the
// modifier forms some terminals send.
Lexed LexSequence(Bytes b, std::size_t from, bool ss3) {
  Lexed lexed;
  for (std::size_t i = from; i < b.size(); ++i) {
    const std::uint8_t c = b[i];
    if (i >= kSequenceCap) return {Lexed::kBroken, i, {}, false, 0};
    if (ss3 ? ((c >= '0' && c <= '9') || c == ';') : (c >= 0x30 && c <= 0x3f)) continue;
    // rxvt ends its Shift forms with '$' ("ESC [ 2 $"), an intermediate
    // byte by the grammar: after a plain number it ends the sequence.
    const bool rxvtShift = !ss3 && c == '$' && i > from &&
                           std::all_of(b.begin() + static_cast<std::ptrdiff_t>(from),
                                       b.begin() + static_cast<std::ptrdiff_t>(i),
                                       [](std::uint8_t d) { return d >= '0' && d <= '9'; });
    if (!ss3 && c >= 0x20 && c <= 0x2f && !rxvtShift) {
      lexed.intermediates = true;
      continue;
    }
    if ((c >= 0x40 && c <= 0x7e) || rxvtShift) {
      lexed.status = Lexed::kComplete;
      lexed.length = i + 1;
      lexed.final = c;
      // Parameters are the bytes between the introducer and the first
      // intermediate or the final.
      std::size_t end = from;
      while (end < i && b[end] >= 0x30 && b[end] <= 0x3f) ++end;
      lexed.params = std::string_view(reinterpret_cast<const char*>(b.data()) + from, end - from);
      return lexed;
    }
    return {Lexed::kBroken, i, {}, false, 0};
  }
  return lexed;
}

// Numeric parameters "1;5": up to four, each capped; false for private
// parameters (a leading '<', '=', '>', '?', or ':' sub-parameters), which no
// key uses.
struct Params {
  std::array<unsigned, 4> value{};
  std::size_t count = 0;
};
bool ParseParams(std::string_view text, Params* out) {
  Params p;
  if (!text.empty()) {
    p.count = 1;
    for (char c : text) {
      if (c == ';') {
        if (p.count == p.value.size()) return false;
        ++p.count;
      } else if (c >= '0' && c <= '9') {
        unsigned& v = p.value[p.count - 1];
        v = v >= 10000 ? v : v * 10 + static_cast<unsigned>(c - '0');
      } else {
        return false;
      }
    }
  }
  *out = p;
  return true;
}

// xterm's modifier parameter: 1 + the bits; absent or 0 means none.
unsigned ModifierBits(unsigned parameter) { return parameter >= 1 ? parameter - 1 : 0; }

// ---------------------------------------------------------------------------
// Tables

// CSI n ~: VT220 and xterm editing keys, rxvt's Home and End, F1-F5 of
// PuTTY and the VT keyboards, F6-F12.
bool TildeKey(unsigned n, PcKey* key) {
  switch (n) {
    case 1: case 7: *key = PcKey::kHome; return true;
    case 2: *key = PcKey::kIns; return true;
    case 3: *key = PcKey::kDel; return true;
    case 4: case 8: *key = PcKey::kEnd; return true;
    case 5: *key = PcKey::kPgUp; return true;
    case 6: *key = PcKey::kPgDn; return true;
    case 11: case 12: case 13: case 14: case 15:
      *key = static_cast<PcKey>(static_cast<unsigned>(PcKey::kF1) + n - 11);
      return true;
    case 17: case 18: case 19: case 20: case 21:
      *key = static_cast<PcKey>(static_cast<unsigned>(PcKey::kF6) + n - 17);
      return true;
    case 23: *key = PcKey::kF11; return true;
    case 24: *key = PcKey::kF12; return true;
    default: return false;
  }
}

// CSI n ~ for n = 25..34, the VT220's F13-F20: what rxvt and the Linux
// console send for Shift-F3 to Shift-F10 (their Shift-F1 and Shift-F2 are
// F11 and F12 and cannot be told apart from them).
bool ShiftedFunctionKey(unsigned n, PcKey* key) {
  static constexpr std::array<std::uint8_t, 10> kF13To20 = {3, 4, 0, 5, 6, 0, 7, 8, 9, 10};  // 25..34
  if (n < 25 || n > 34 || kF13To20[n - 25] == 0) return false;
  *key = static_cast<PcKey>(static_cast<unsigned>(PcKey::kF1) + kF13To20[n - 25] - 1);
  return true;
}

// Final letters of CSI and SS3: the cursor keys, Home and End, F1-F4.
bool LetterKey(std::uint8_t final, PcKey* key) {
  switch (final) {
    case 'A': *key = PcKey::kUp; return true;
    case 'B': *key = PcKey::kDown; return true;
    case 'C': *key = PcKey::kRight; return true;
    case 'D': *key = PcKey::kLeft; return true;
    case 'H': *key = PcKey::kHome; return true;
    case 'F': *key = PcKey::kEnd; return true;
    case 'P': *key = PcKey::kF1; return true;
    case 'Q': *key = PcKey::kF2; return true;
    case 'R': *key = PcKey::kF3; return true;
    case 'S': *key = PcKey::kF4; return true;
    default: return false;
  }
}

// rxvt's modified cursor keys: lower-case finals, CSI for Shift, SS3 for Ctrl.
bool RxvtCursorKey(std::uint8_t final, PcKey* key) {
  if (final < 'a' || final > 'd') return false;
  return LetterKey(static_cast<std::uint8_t>(final - 'a' + 'A'), key);
}

// The keypad in application mode (SS3 j..y, M, X): the characters on its keys.
std::uint8_t KeypadChar(std::uint8_t final) {
  static constexpr char kKeys[] = "*+,-./0123456789";  // j..y
  if (final >= 'j' && final <= 'y') return static_cast<std::uint8_t>(kKeys[final - 'j']);
  if (final == 'M') return code::kEnter;
  if (final == 'X') return '=';
  return 0;
}

// ---------------------------------------------------------------------------
// Units

// The modifiers of a key with a final letter: xterm's "1;5A", or an older
// form with the modifier alone ("5A").
unsigned LetterModifiers(const Params& p) {
  if (p.count >= 2) return ModifierBits(p.value[1]);
  if (p.count == 1) return ModifierBits(p.value[0]);
  return 0;
}

DecodeStep CsiKey(const Lexed& seq, unsigned extra) {
  const std::size_t used = seq.length;
  Params p;
  if (seq.intermediates || !ParseParams(seq.params, &p)) return NoKey(used);
  PcKey key = PcKey::kUp;
  const std::uint8_t f = seq.final;
  if (f == '~' || f == '$' || f == '^' || f == '@') {
    if (p.count == 0) return NoKey(used);
    // rxvt marks Shift, Ctrl and both by the final instead of a parameter.
    unsigned modifiers = f == '$' ? mod::kShift : f == '^' ? mod::kCtrl : f == '@' ? mod::kCtrl | mod::kShift : 0;
    if (f == '~' && p.count >= 2) modifiers = ModifierBits(p.value[1]);
    if (ShiftedFunctionKey(p.value[0], &key)) return PcStep(used, key, modifiers | mod::kShift | extra);
    if (TildeKey(p.value[0], &key)) return PcStep(used, key, modifiers | extra);
    return NoKey(used);  // paste markers 200~ and 201~ among them
  }
  if (LetterKey(f, &key)) return PcStep(used, key, LetterModifiers(p) | extra);
  if (RxvtCursorKey(f, &key)) return PcStep(used, key, mod::kShift | extra);
  if (f == 'Z' && p.count == 0) return ScanKey(used, scan::kShiftTab);
  return NoKey(used);  // keypad 5 (E), focus reports (I, O), mouse, unknown keys
}

DecodeStep Ss3Key(const Lexed& seq, unsigned extra) {
  const std::size_t used = seq.length;
  Params p;
  if (!ParseParams(seq.params, &p)) return NoKey(used);
  PcKey key = PcKey::kUp;
  if (LetterKey(seq.final, &key)) {
    // The cursor keys are in normal mode (the program sets it at start), so
    // a plain SS3 arrow is PuTTY's Ctrl + arrow, which it sends so there.
    const bool puttyCtrl = p.count == 0 && seq.final >= 'A' && seq.final <= 'D';
    return PcStep(used, key, (puttyCtrl ? mod::kCtrl : LetterModifiers(p)) | extra);
  }
  if (RxvtCursorKey(seq.final, &key)) return PcStep(used, key, mod::kCtrl | extra);
  if (const std::uint8_t c = KeypadChar(seq.final)) return CharKey(used, c);
  return NoKey(used);  // keypad 5 without NumLock (E) and the rest
}

// ESC [ ...: the Linux console's function keys, an X10 mouse report, or a CSI.
DecodeStep Csi(Bytes b, bool final, unsigned extra) {
  if (b.size() >= 3 && b[2] == '[') {
    // ESC [ [ A to ESC [ [ E: F1 to F5 on the Linux console.
    if (b.size() == 3) return final ? NoKey(3) : NeedMore();
    const std::uint8_t c = b[3];
    if (c >= 'A' && c <= 'E') return PcStep(4, static_cast<PcKey>(static_cast<unsigned>(PcKey::kF1) + c - 'A'), extra);
    return NoKey(c >= 0x20 && c <= 0x7e ? 4 : 3);
  }
  const Lexed seq = LexSequence(b, 2, false);
  if (seq.status == Lexed::kIncomplete) return final ? CutOff(b) : NeedMore();
  if (seq.status == Lexed::kBroken) return NoKey(seq.length);
  if (seq.final == 'M' && seq.params.empty() && !seq.intermediates) {
    // An X10 mouse report: three bytes of button and position follow.
    if (b.size() >= seq.length + 3) return NoKey(seq.length + 3);
    return final ? NoKey(b.size()) : NeedMore();
  }
  return CsiKey(seq, extra);
}

// ESC O ...: an SS3 key; ESC O followed by what cannot continue one is Alt-O.
DecodeStep Ss3(Bytes b, bool final, unsigned extra) {
  const Lexed seq = LexSequence(b, 2, true);
  if (seq.status == Lexed::kIncomplete) return final ? CutOff(b) : NeedMore();
  if (seq.status == Lexed::kBroken) return seq.length == 2 ? ScanKey(2, AltScanOf('O')) : NoKey(seq.length);
  return Ss3Key(seq, extra);
}

// OSC, DCS, SOS, PM, APC: up to BEL or ST (ESC \). An Esc that begins
// anything else ends the string and begins the next unit.
DecodeStep String(Bytes b, bool final) {
  for (std::size_t i = 2; i < b.size(); ++i) {
    if (i >= kStringCap) return NoKey(i);
    if (b[i] == kBelByte) return NoKey(i + 1);
    if (b[i] == kEscByte) {
      if (i + 1 == b.size()) return final ? NoKey(b.size()) : NeedMore();
      return NoKey(b[i + 1] == '\\' ? i + 2 : i);
    }
  }
  return final ? CutOff(b) : NeedMore();
}

DecodeStep Escape(Bytes b, bool final) {
  if (b.size() == 1) return final ? CharKey(1, code::kEsc) : NeedMore();
  const std::uint8_t c = b[1];
  switch (c) {
    case '[': return Csi(b, final, 0);
    case 'O': return Ss3(b, final, 0);
    case ']': case 'P': case 'X': case '^': case '_': return String(b, final);
    case kEscByte: {
      // Esc before a key's sequence is that key with Alt (rxvt, and xterm's
      // metaSendsEscape); otherwise the first Esc is a key of its own.
      if (b.size() == 2) return final ? CharKey(1, code::kEsc) : NeedMore();
      if (b[2] != '[' && b[2] != 'O') return CharKey(1, code::kEsc);
      const Bytes inner = b.subspan(1);
      DecodeStep step = b[2] == '[' ? Csi(inner, final, mod::kAlt) : Ss3(inner, final, mod::kAlt);
      if (step.kind != DecodeStep::kNeedMore) ++step.used;
      return step;
    }
    default: break;
  }
  // Alt with a character: the PC's Alt code, or no key where it has none.
  if (c >= 0x20 && c < 0x7f) return ScanKey(2, AltScanOf(c));
  // Esc, then a control or a byte beyond ASCII that stands on its own.
  return CharKey(1, code::kEsc);
}

// One character of the locale, from the byte above 127 that begins it.
DecodeStep Character(Bytes b, InputCharset charset) {
  const std::uint8_t lead = b[0];
  if (charset == InputCharset::kCp437) return CharKey(1, lead);
  auto mapped = [](std::size_t used, char32_t cp) {
    const int code = UnicodeToCp437(cp);
    return code > 0 ? CharKey(used, static_cast<std::uint8_t>(code)) : NoKey(used);  // a character CP437 lacks
  };
  if (charset == InputCharset::kLatin1) return mapped(1, lead);
  // UTF-8: the length and the range of the second byte follow from the lead,
  // which shuts out overlong forms, surrogates and code points past U+10FFFF.
  std::size_t length;
  std::uint8_t low = 0x80, high = 0xbf;
  char32_t cp;
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2, cp = lead & 0x1f;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3, cp = lead & 0x0f;
    if (lead == 0xe0) low = 0xa0;
    if (lead == 0xed) high = 0x9f;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4, cp = lead & 0x07;
    if (lead == 0xf0) low = 0x90;
    if (lead == 0xf4) high = 0x8f;
  } else {
    return NoKey(1);  // a stray continuation byte or no lead at all
  }
  for (std::size_t i = 1; i < length; ++i) {
    // The rest of a character is awaited however long it takes (a slow
    // line): the Esc delay is for escape sequences alone.
    if (i == b.size()) return NeedMore();
    const std::uint8_t next = b[i];
    if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xbf)) return NoKey(i);  // begins anew there
    cp = (cp << 6) | (next & 0x3f);
  }
  return mapped(length, cp);
}

}  // namespace

DecodeStep DecodeFront(Bytes bytes, bool final, InputCharset charset) {
  if (bytes.empty()) return NeedMore();
  const std::uint8_t c = bytes[0];
  if (c == kEscByte) return Escape(bytes, final);
  // The Backspace key, whichever of the two the terminal sends.
  if (c == 0x7f || c == code::kBackspace) return CharKey(1, code::kBackspace);
  // Ctrl-2 (Ctrl-@, Ctrl-Space): the PC gives it as an extended key.
  if (c == 0) return ScanKey(1, scan::kNul);
  if (c < 0x80) return CharKey(1, c);
  return Character(bytes, charset);
}

void KeyDecoder::Feed(std::string_view bytes) {
  buffer_.erase(0, start_);
  start_ = 0;
  buffer_.append(bytes);
}

std::optional<KeyEvent> KeyDecoder::Next(bool final) {
  while (Pending()) {
    const Bytes rest(reinterpret_cast<const std::uint8_t*>(buffer_.data()) + start_, buffer_.size() - start_);
    const DecodeStep step = DecodeFront(rest, final, charset_);
    if (step.kind == DecodeStep::kNeedMore) return std::nullopt;
    start_ += step.used;
    if (step.kind == DecodeStep::kKey) return step.key;
  }
  Clear();
  return std::nullopt;
}

void KeyDecoder::Clear() {
  buffer_.clear();
  start_ = 0;
}

}  // namespace platform
