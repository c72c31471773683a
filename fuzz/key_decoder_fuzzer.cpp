// The key decoder over arbitrary terminal input.
//
// Input: one byte of choices, then the bytes the terminal sends.
//   bits 0-1  the locale's charset: UTF-8, Latin-1, code page 437
//   bits 2-7  seed of the sizes of the pieces the bytes arrive in
//
// Invariants: no crash and no read out of bounds; the keys are the same
// whether the bytes come in one piece, in pieces of any size or byte by
// byte (no key is made from the middle of a sequence that arrived split);
// every step uses at least one byte and no more than it has; once the Esc
// delay has passed every byte is used, bar the start of a character whose
// rest has not come; and a key sent after any of it arrives as itself.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "platform/keys/key_decoder.h"

using fuzzing::Require;
using platform::DecodeStep;
using platform::InputCharset;
using platform::KeyDecoder;
using platform::KeyEvent;

namespace {

std::vector<KeyEvent> Drain(KeyDecoder& decoder, bool final) {
  std::vector<KeyEvent> keys;
  while (auto key = decoder.Next(final)) {
    Require(key->code != 0 || !key->extended, "an extended key without a scan code");
    keys.push_back(*key);
  }
  return keys;
}

// The keys of the bytes in pieces of the sizes given (cycled), then the
// Esc delay let pass; afterwards an Up must arrive as Up.
std::vector<KeyEvent> Play(std::string_view bytes, InputCharset charset, const std::vector<std::size_t>& sizes) {
  KeyDecoder decoder(charset);
  std::vector<KeyEvent> keys;
  std::size_t at = 0;
  for (std::size_t i = 0; at < bytes.size(); ++i) {
    const std::size_t n = sizes[i % sizes.size()];
    decoder.Feed(bytes.substr(at, n));
    at += n;
    for (const KeyEvent& k : Drain(decoder, false)) keys.push_back(k);
  }
  for (const KeyEvent& k : Drain(decoder, true)) keys.push_back(k);
  Require(!decoder.AwaitsEscDelay(), "an Esc still waits once the delay has passed");
  Require(!decoder.Pending() || charset == InputCharset::kUtf8, "bytes left over");
  decoder.Feed("\x1b[A");
  const std::vector<KeyEvent> after = Drain(decoder, true);
  Require(after.size() == 1 && after[0] == KeyEvent{platform::scan::kUp, true}, "a key after the input was lost");
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const InputCharset charset = static_cast<InputCharset>((data[0] & 3) % 3);
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  // Step by step over the whole input, as DecodeFront sees it.
  const auto* begin = data + 1;
  std::size_t left = size - 1;
  while (left > 0) {
    const DecodeStep step = platform::DecodeFront({begin, left}, true, charset);
    if (step.kind == DecodeStep::kNeedMore) break;  // a character's first bytes
    Require(step.used >= 1 && step.used <= left, "a step uses no byte or more than there are");
    begin += step.used;
    left -= step.used;
  }
  Require(left < 4, "more than a character's first bytes left");

  const std::vector<KeyEvent> whole = Play(bytes, charset, {bytes.size() + 1});
  Require(Play(bytes, charset, {1}) == whole, "byte by byte gives other keys");
  std::vector<std::size_t> sizes;
  for (unsigned seed = data[0] >> 2, i = 0; i < 7; ++i, seed = seed * 5 + 3) sizes.push_back(1 + seed % 9);
  Require(Play(bytes, charset, sizes) == whole, "pieces give other keys");
  return 0;
}
