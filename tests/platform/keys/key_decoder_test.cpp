// The key decoder against what terminals send: every row is played once in
// one piece and once byte by byte (a sequence that arrives split across
// reads gives the same keys), then the Esc delay is let pass.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/headless/headless_backend.h"
#include "platform/keys/key_decoder.h"

using platform::InputCharset;
using platform::KeyDecoder;
using platform::KeyEvent;
namespace keys = platform::keys;
namespace scan = platform::scan;

namespace {

using Keys = std::vector<KeyEvent>;

struct Row {
  const char* terminal;  // who sends it
  std::string bytes;
  Keys keys;
};

std::string Escaped(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c == 0x1b) {
      out += "\\e";
    } else if (c >= 0x20 && c < 0x7f && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    }
  }
  return out;
}

// The keys of the bytes fed `chunk` at a time, each piece drained, then the
// Esc delay let pass; every byte must have been used.
Keys Play(std::string_view bytes, std::size_t chunk, InputCharset charset = InputCharset::kUtf8) {
  KeyDecoder decoder(charset);
  Keys got;
  for (std::size_t i = 0; i < bytes.size(); i += chunk) {
    decoder.Feed(bytes.substr(i, chunk));
    while (auto key = decoder.Next(false)) got.push_back(*key);
  }
  while (auto key = decoder.Next(true)) got.push_back(*key);
  EXPECT_FALSE(decoder.Pending()) << "bytes left over from \"" << Escaped(bytes) << '"';
  return got;
}

void PlayTable(const std::vector<Row>& table, InputCharset charset = InputCharset::kUtf8) {
  for (const Row& row : table) {
    const std::string input = Escaped(row.bytes);
    EXPECT_EQ(Play(row.bytes, row.bytes.size() + 1, charset), row.keys)
        << row.terminal << ": \"" << input << "\" in one piece";
    EXPECT_EQ(Play(row.bytes, 1, charset), row.keys) << row.terminal << ": \"" << input << "\" byte by byte";
  }
}

KeyEvent Ext(std::uint8_t code) { return keys::Ext(code); }
KeyEvent F(int n) { return Ext(static_cast<std::uint8_t>(n <= 10 ? scan::kF1 + n - 1 : scan::kF11 + n - 11)); }
KeyEvent Ch(unsigned char c) { return keys::Char(c); }

TEST(KeyTable, CursorAndEditingKeys) {
  PlayTable({
      {"xterm", "\x1b[A\x1b[B\x1b[C\x1b[D", {keys::Up, keys::Down, keys::Right, keys::Left}},
      {"xterm", "\x1b[H\x1b[F", {keys::Home, keys::End}},
      {"xterm application mode", "\x1bOH\x1bOF", {keys::Home, keys::End}},
      {"VT220, Linux console, PuTTY, tmux", "\x1b[1~\x1b[4~", {keys::Home, keys::End}},
      {"VT220", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {keys::Ins, keys::Del, keys::PgUp, keys::PgDn}},
      {"rxvt", "\x1b[7~\x1b[8~", {keys::Home, keys::End}},
      {"xterm, PuTTY", "\t\r", {keys::Tab, keys::Enter}},
      {"xterm", "\x1b[Z", {keys::ShiftTab}},
  });
}

TEST(KeyTable, FunctionKeys) {
  PlayTable({
      {"xterm, VT100, tmux", "\x1bOP\x1bOQ\x1bOR\x1bOS", {F(1), F(2), F(3), F(4)}},
      {"PuTTY, VT220", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~", {F(1), F(2), F(3), F(4), F(5)}},
      {"Linux console", "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E", {F(1), F(2), F(3), F(4), F(5)}},
      {"xterm", "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~", {F(5), F(6), F(7), F(8), F(9), F(10)}},
      {"xterm", "\x1b[23~\x1b[24~", {F(11), F(12)}},
  });
}

TEST(KeyTable, ModifiedKeysGiveThePcCodes) {
  PlayTable({
      {"xterm", "\x1b[1;2P\x1b[1;5P\x1b[1;3P", {Ext(84), Ext(94), Ext(104)}},
      {"xterm", "\x1b[15;2~\x1b[21;5~\x1b[20;3~", {Ext(88), Ext(103), Ext(112)}},
      {"xterm", "\x1b[23;2~\x1b[24;2~\x1b[23;5~\x1b[24;5~\x1b[23;3~\x1b[24;3~",
       {Ext(135), Ext(136), Ext(137), Ext(138), Ext(139), Ext(140)}},
      {"xterm", "\x1b[1;5D\x1b[1;5C\x1b[1;5F\x1b[6;5~\x1b[1;5H\x1b[5;5~",
       {Ext(115), Ext(116), Ext(117), Ext(118), Ext(119), Ext(132)}},
      // Shift plus a cursor key is the plain key, as on the PC.
      {"xterm", "\x1b[1;2A\x1b[1;2D\x1b[2;2~", {keys::Up, keys::Left, keys::Ins}},
      // Ctrl wins over Shift; Alt over both.
      {"xterm", "\x1b[1;6D\x1b[1;7C", {Ext(115), Ext(157)}},
      // What the original PC keyboard lacks: the enhanced keyboard's codes.
      {"xterm", "\x1b[1;5A\x1b[1;5B\x1b[1;3A\x1b[3;5~", {Ext(141), Ext(145), Ext(152), Ext(147)}},
      {"konsole (old)", "\x1bO2P\x1bO5Q", {Ext(84), Ext(95)}},
      {"rxvt", "\x1b[a\x1b[d", {keys::Up, keys::Left}},
      {"rxvt", "\x1bOd\x1bOc", {keys::CtrlLeft, keys::CtrlRight}},
      // With the cursor keys in normal mode, PuTTY sends Ctrl + arrow as SS3
      // (its plain arrows are CSI); with Alt (Esc first) Alt wins.
      {"PuTTY", "\x1bOA\x1bOB\x1bOD\x1bOC", {Ext(141), Ext(145), keys::CtrlLeft, keys::CtrlRight}},
      {"PuTTY", "\x1b\x1bOC", {Ext(157)}},
      {"xterm, modifier in SS3", "\x1bO5C\x1bO2A", {keys::CtrlRight, keys::Up}},
      {"rxvt", "\x1b[5^\x1b[6^\x1b[7^\x1b[8^", {Ext(132), Ext(118), Ext(119), Ext(117)}},
      {"rxvt", "\x1b[2$\x1b[11^\x1b[23$\x1b[24@", {keys::Ins, Ext(94), Ext(135), Ext(138)}},
      {"rxvt, Linux console", "\x1b[25~\x1b[26~\x1b[28~\x1b[34~", {Ext(86), Ext(87), Ext(88), Ext(93)}},
      {"rxvt", "\x1b\x1b[A\x1b\x1bOP", {Ext(152), Ext(104)}},
  });
}

TEST(KeyTable, AltWithALetterOrDigit) {
  PlayTable({
      {"xterm metaSendsEscape, PuTTY", "\x1by\x1bY", {keys::Alt('y'), keys::Alt('y')}},
      {"xterm", "\x1bq\x1bp\x1b" "a\x1bl\x1bz\x1bm", {Ext(16), Ext(25), Ext(30), Ext(38), Ext(44), Ext(50)}},
      {"xterm", "\x1b" "1\x1b" "0\x1b-\x1b=", {Ext(120), Ext(129), Ext(130), Ext(131)}},
      // Alt-O and Alt-P look like the start of an SS3 and a DCS; alone,
      // once the Esc delay has passed, they are the keys.
      {"xterm", "\x1bO", {Ext(24)}},
      {"xterm", "\x1bP", {Ext(25)}},
      // Alt with a character that has no Alt code on the PC: nothing.
      {"xterm", "\x1b,\x1b[", {}},
      // Esc before a control stands alone; so does Esc before Esc.
      {"xterm", "\x1b\r", {keys::Esc, keys::Enter}},
      {"xterm", "\x1b\x1b", {keys::Esc, keys::Esc}},
      {"xterm", "\x1b", {keys::Esc}},
  });
}

// Reports, unknown keys and strings: each consumed whole, no key, and the
// key behind it comes through.
TEST(KeyTable, OtherSequencesAreSwallowedWhole) {
  PlayTable({
      {"xterm focus reports", "\x1b[I\x1b[Oa", {Ch('a')}},
      {"xterm keypad 5", "\x1b[E\x1bOEa", {Ch('a')}},
      {"xterm bracketed paste", "\x1b[200~hi\x1b[201~", {Ch('h'), Ch('i')}},
      {"X10 mouse", "\x1b[M !!a", {Ch('a')}},
      {"X10 mouse, far", "\x1b[M\xff\xff\xff" "a", {Ch('a')}},
      {"SGR mouse", "\x1b[<0;12;5M\x1b[<0;12;5ma", {Ch('a')}},
      {"unknown keys", "\x1b[99~\x1b[27;5;13~\x1b[13;5u\x1bOza", {Ch('a')}},
      {"device attributes", "\x1b[?1;2c", {}},
      {"OSC with BEL", "\x1b]11;rgb:0000/0000/0000\x07" "a", {Ch('a')}},
      {"OSC with ST", "\x1b]0;title\x1b\\a", {Ch('a')}},
      {"DCS, APC, PM", "\x1bP1$r0m\x1b\\\x1b_x\x1b\\\x1b^y\x07" "a", {Ch('a')}},
      {"string cut by a key", "\x1b]0;t\x1b[A", {keys::Up}},
      {"CSI cut by a key", "\x1b[1;\x1b[B", {keys::Down}},
      {"CSI cut by a control", "\x1b[1\r", {keys::Enter}},
      {"cut off", "\x1b[1;", {}},
      {"cut off", "\x1b[[", {}},
      {"cut off", "\x1b]0;t", {}},
  });
}

TEST(KeyTable, TypedCharacters) {
  PlayTable({
      {"any", "aZ 9~", {Ch('a'), Ch('Z'), Ch(' '), Ch('9'), Ch('~')}},
      {"any", "\x03\x1a\x1c", {Ch(3), Ch(26), Ch(28)}},
      {"xterm, VT220 Backspace", "\x7f\x08", {keys::Backspace, keys::Backspace}},
      {"Ctrl-2 (Ctrl-@)", std::string(1, '\0'), {Ext(scan::kNul)}},
      {"UTF-8", "\u00e9\u00fc\u2500\u00df", {Ch(130), Ch(129), Ch(196), Ch(225)}},
      {"UTF-8, characters CP437 lacks", "\u20ac\u263a\U0001F600x", {Ch('x')}},
      {"UTF-8, broken", "\xc3x\xa9\xff\xed\xa0\x80y", {Ch('x'), Ch('y')}},
      {"UTF-8 then a key", "\xe2\x94\x1b[A", {keys::Up}},
  });
  PlayTable({{"Latin-1 locale", "\xe9\xfc\x80" "a", {Ch(130), Ch(129), Ch('a')}}}, InputCharset::kLatin1);
  PlayTable({{"code page 437 terminal", "\xb0\xdb\x82", {Ch(176), Ch(219), Ch(130)}}}, InputCharset::kCp437);
}

// A lone Esc waits for the Esc delay; what follows it afterwards is typed
// on its own.
TEST(KeyDecoder, LoneEscWaitsForTheDelay) {
  KeyDecoder decoder;
  decoder.Feed("\x1b");
  EXPECT_EQ(decoder.Next(false), std::nullopt);
  EXPECT_TRUE(decoder.AwaitsEscDelay());
  EXPECT_EQ(decoder.Next(true), keys::Esc);
  decoder.Feed("[A");
  EXPECT_EQ(decoder.Next(false), Ch('['));
  EXPECT_EQ(decoder.Next(false), Ch('A'));
  EXPECT_FALSE(decoder.Pending());
}

// The rest of a character is awaited beyond the Esc delay (a slow line).
TEST(KeyDecoder, ACharacterInPiecesWaitsForItsRest) {
  KeyDecoder decoder;
  decoder.Feed("\xe2\x94");
  EXPECT_EQ(decoder.Next(true), std::nullopt);
  EXPECT_FALSE(decoder.AwaitsEscDelay());
  decoder.Feed("\x80");
  EXPECT_EQ(decoder.Next(false), Ch(196));
}

// Discarding drops a half-typed sequence and character.
TEST(KeyDecoder, ClearDropsWhatIsHalfTyped) {
  KeyDecoder decoder;
  for (const char* half : {"\x1b[1;", "\xc3"}) {
    decoder.Feed(half);
    EXPECT_EQ(decoder.Next(false), std::nullopt);
    decoder.Clear();
    decoder.Feed("A");
    EXPECT_EQ(decoder.Next(false), Ch('A')) << Escaped(half);
  }
}

}  // namespace
