#include "console/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace chvox {
namespace {

constexpr Key Ext(uint8_t scan) { return Key{0, scan}; }
constexpr Key Code(uint8_t code) { return Key{code, 0}; }

std::string Show(const std::vector<Key>& keys) {
  std::string text;
  for (const Key& key : keys) {
    text += key.code ? std::to_string(key.code) : "0+" + std::to_string(key.scan);
    text += ' ';
  }
  return text;
}

std::vector<Key> TakeAll(KeyDecoder& decoder) {
  std::vector<Key> keys;
  while (const std::optional<Key> key = decoder.Take()) keys.push_back(*key);
  return keys;
}

// Feeds each piece in turn; after the last the wait runs out when `timeout` is set.
std::vector<Key> Decode(const std::vector<std::string>& pieces, bool timeout = true,
                        KeyDecoder decoder = KeyDecoder{}) {
  for (const std::string& piece : pieces) decoder.Feed(piece);
  if (timeout) decoder.TimedOut();
  return TakeAll(decoder);
}

struct Case {
  const char* name;
  std::vector<std::string> pieces;
  std::vector<Key> keys;
};

void Check(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(Show(Decode(c.pieces)), Show(c.keys)) << c.name;
    // What is complete decodes at once, without the wait.
    KeyDecoder decoder;
    for (const std::string& piece : c.pieces) decoder.Feed(piece);
    if (!decoder.Incomplete()) {
      EXPECT_EQ(Show(TakeAll(decoder)), Show(c.keys)) << c.name << ", not waiting";
    }
  }
}

TEST(KeyDecoder, OrdinaryBytes) {
  Check({
      {"letters", {"aZ~ "}, {Code('a'), Code('Z'), Code('~'), Code(' ')}},
      {"Enter is CR", {"\r"}, {Code(13)}},
      {"Ctrl-J stays 10", {"\n"}, {Code(10)}},
      {"DEL and BS are Backspace", {"\x7f\x08"}, {Code(8), Code(8)}},
      {"Ctrl-C, Ctrl-S, Ctrl-Q, Tab", {"\x03\x13\x11\t"}, {Code(3), Code(19), Code(17), Code(9)}},
      {"Ctrl-@ as a PC gives it", {std::string(1, '\0')}, {Ext(3)}},
  });
}

TEST(KeyDecoder, CursorAndEditingKeys) {
  Check({
      {"arrows, CSI", {"\x1b[A\x1b[B\x1b[C\x1b[D"}, {Ext(72), Ext(80), Ext(77), Ext(75)}},
      {"arrows, SS3", {"\x1bOA\x1bOB\x1bOC\x1bOD"}, {Ext(72), Ext(80), Ext(77), Ext(75)}},
      {"Home End, xterm", {"\x1b[H\x1b[F\x1bOH\x1bOF"}, {Ext(71), Ext(79), Ext(71), Ext(79)}},
      {"Home End, vt220 and rxvt", {"\x1b[1~\x1b[4~\x1b[7~\x1b[8~"}, {Ext(71), Ext(79), Ext(71), Ext(79)}},
      {"Insert Delete PgUp PgDn", {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~"}, {Ext(82), Ext(83), Ext(73), Ext(81)}},
      {"Shift-Tab", {"\x1b[Z"}, {Ext(15)}},
  });
}

TEST(KeyDecoder, FunctionKeys) {
  Check({
      {"F1-F4 xterm", {"\x1bOP\x1bOQ\x1bOR\x1bOS"}, {Ext(59), Ext(60), Ext(61), Ext(62)}},
      {"F1-F5 vt220", {"\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~"}, {Ext(59), Ext(60), Ext(61), Ext(62), Ext(63)}},
      {"F6-F10", {"\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~"}, {Ext(64), Ext(65), Ext(66), Ext(67), Ext(68)}},
      {"F1-F5 Linux console", {"\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E"}, {Ext(59), Ext(60), Ext(61), Ext(62), Ext(63)}},
      {"F11 and F12 are not PC keys here", {"\x1b[23~\x1b[24~x"}, {Code('x')}},
  });
}

TEST(KeyDecoder, AltKeys) {
  Check({
      {"Alt-D, Alt-N, Alt-M",
       {"\x1b"
        "d",
        "\x1bn", "\x1bm"},
       {Ext(32), Ext(49), Ext(50)}},
      {"shifted letters share the key",
       {"\x1b"
        "D\x1bN"},
       {Ext(32), Ext(49)}},
      {"top row Q..P", {"\x1bq\x1bp"}, {Ext(16), Ext(25)}},
      {"home row A..L",
       {"\x1b"
        "a\x1bl"},
       {Ext(30), Ext(38)}},
      {"bottom row Z..M", {"\x1bz"}, {Ext(44)}},
      {"Alt-1 .. Alt-0",
       {"\x1b"
        "1\x1b"
        "9\x1b"
        "0"},
       {Ext(120), Ext(128), Ext(129)}},
      {"Alt - = ; ' ` \\ , . /",
       {"\x1b-\x1b=\x1b;\x1b'\x1b`\x1b\\\x1b,\x1b.\x1b/"},
       {Ext(130), Ext(131), Ext(39), Ext(40), Ext(41), Ext(43), Ext(51), Ext(52), Ext(53)}},
      {"Alt-Backspace", {"\x1b\x7f"}, {Ext(14)}},
      {"Alt-] alone", {"\x1b]"}, {Ext(27)}},
      {"Alt-] then a key", {"\x1b]x"}, {Ext(27), Code('x')}},
      {"Alt-[ alone", {"\x1b["}, {Ext(26)}},
      {"Alt-O alone", {"\x1bO"}, {Ext(24)}},
      {"Alt-P alone, Alt-P then a letter", {"\x1bP", "\x1bPa"}, {Ext(25), Ext(25), Code('a')}},
  });
}

TEST(KeyDecoder, EscapeKey) {
  Check({
      {"lone Escape once the wait ran out", {"\x1b"}, {Code(27)}},
      {"Escape twice", {"\x1b\x1b"}, {Code(27), Code(27)}},
      {"Escape, then an arrow", {"\x1b\x1b[A"}, {Code(27), Ext(72)}},
      {"Escape, then Enter", {"\x1b\r"}, {Code(27), Code(13)}},
  });

  KeyDecoder decoder;
  decoder.Feed("\x1b");
  EXPECT_FALSE(decoder.HasKey());
  EXPECT_TRUE(decoder.Incomplete());
  decoder.TimedOut();
  EXPECT_EQ(decoder.Take(), Code(27));
  EXPECT_FALSE(decoder.Incomplete());
}

TEST(KeyDecoder, UnknownSequencesAreDroppedWhole) {
  Check({
      {"Ctrl-Up", {"\x1b[1;5Ax"}, {Code('x')}},
      {"Shift-F1", {"\x1b[1;2Px"}, {Code('x')}},
      {"Ctrl-Delete", {"\x1b[3;5~x"}, {Code('x')}},
      {"SGR mouse press and release", {"\x1b[<0;10;5M\x1b[<0;10;5mx"}, {Code('x')}},
      {"old mouse report", {"\x1b[M !!x"}, {Code('x')}},
      {"focus in and out", {"\x1b[I\x1b[Ox"}, {Code('x')}},
      {"bracketed paste marks", {"\x1b[200~ab\x1b[201~"}, {Code('a'), Code('b')}},
      {"OSC reply to BEL", {"\x1b]11;rgb:0000/0000/0000\ax"}, {Code('x')}},
      {"OSC reply to ST", {"\x1b]10;rgb:ffff/ffff/ffff\x1b\\x"}, {Code('x')}},
      {"DCS reply", {"\x1bP1$r0m\x1b\\x"}, {Code('x')}},
      {"CSI with intermediates", {"\x1b[2 qx"}, {Code('x')}},
      {"unknown SS3", {"\x1bOxy"}, {Code('y')}},
      {"cursor report", {"\x1b[12;40Rx"}, {Code('x')}},
  });
}

TEST(KeyDecoder, SequencesSplitAcrossReads) {
  Check({
      {"ESC | [A", {"\x1b", "[A"}, {Ext(72)}},
      {"ESC [ | A", {"\x1b[", "A"}, {Ext(72)}},
      {"F5 in four pieces", {"\x1b", "[", "1", "5~"}, {Ext(63)}},
      {"SS3 split", {"\x1bO", "P"}, {Ext(59)}},
      {"Linux F3 split", {"\x1b[", "[", "C"}, {Ext(61)}},
      {"mouse report split", {"\x1b[<0;1", "0;5M", "x"}, {Code('x')}},
      {"OSC split", {"\x1b]11;rgb:00", "00/0000/0000", "\a", "x"}, {Code('x')}},
      {"UTF-8 split", {"\xc3", "\xa9"}, {Code(130)}},
      {"three-byte UTF-8 split", {"\xe2\x96", "\x91"}, {Code(176)}},
  });
}

TEST(KeyDecoder, WaitRunningOutMidSequenceDropsIt) {
  KeyDecoder decoder;
  decoder.Feed("\x1b[1;");
  EXPECT_TRUE(decoder.Incomplete());
  decoder.TimedOut();
  decoder.Feed("5Ax");
  // The rest reads as ordinary keys: only the cut-off start is dropped.
  EXPECT_EQ(Show(TakeAll(decoder)), Show({Code('5'), Code('A'), Code('x')}));

  decoder.Feed("\xc3");
  decoder.TimedOut();
  decoder.Feed("a");
  EXPECT_EQ(Show(TakeAll(decoder)), Show({Code('a')}));
}

TEST(KeyDecoder, Utf8) {
  Check({
      {"accented letters", {"\xc3\xa9\xc3\xbc\xc3\x87"}, {Code(130), Code(129), Code(128)}},
      {"box and shade", {"\xe2\x95\x94\xe2\x96\x91"}, {Code(201), Code(176)}},
      {"no-break space", {"\xc2\xa0"}, {Code(255)}},
      {"beta as sharp s", {"\xce\xb2"}, {Code(225)}},
      {"euro sign has no code",
       {"\xe2\x82\xac"
        "a"},
       {Code('a')}},
      {"emoji has no code",
       {"\xf0\x9f\x98\x80"
        "a"},
       {Code('a')}},
      {"an arrow symbol is no Escape",
       {"\xe2\x86\x90"
        "a"},
       {Code('a')}},
      {"stray continuation bytes",
       {"\x80\xbf"
        "a"},
       {Code('a')}},
      {"overlong encoding",
       {"\xc0\xaf\xe0\x80\xaf"
        "a"},
       {Code('a')}},
      {"surrogate",
       {"\xed\xa0\x80"
        "a"},
       {Code('a')}},
      {"broken off by ASCII",
       {"\xc3"
        "a"},
       {Code('a')}},
  });
}

TEST(KeyDecoder, Latin1OutsideUtf8) {
  KeyDecoder decoder({}, false);
  // é, then the currency sign (no code), ü, a C1 control byte.
  decoder.Feed("\xe9\xa4\xfc\x80x");
  EXPECT_EQ(Show(TakeAll(decoder)), Show({Code(130), Code(129), Code('x')}));
}

TEST(KeyDecoder, TerminfoKeyStringsComeFirst) {
  // SCO-style F1 is ESC [ M, which otherwise starts a mouse report.
  KeyDecoder decoder({KeyString{"\x1b[M", Ext(59)}, KeyString{"\x1bOw", Ext(79)}, KeyString{"\x7f", Ext(83)}});
  decoder.Feed("\x1b[Mab");
  decoder.Feed("\x1bO");
  decoder.Feed("w");
  decoder.Feed("\x7f");
  EXPECT_EQ(Show(TakeAll(decoder)), Show({Ext(59), Code('a'), Code('b'), Ext(79), Code(8)}));
}

TEST(KeyDecoder, KeysPastTheFifteenthWaitWhileTheProgramReads) {
  KeyDecoder decoder;
  decoder.Feed(std::string(20, 'a') + "\x1b[A");
  EXPECT_FALSE(decoder.Incomplete());  // nothing to wait for: keys are ready
  const std::vector<Key> keys = TakeAll(decoder);
  ASSERT_EQ(keys.size(), 21u);
  EXPECT_EQ(keys.back(), Ext(72));
  EXPECT_FALSE(decoder.Incomplete());
}

TEST(KeyDecoder, AWaitThatRunsOutBehindAFullTypeAheadStillEndsTheEscape) {
  KeyDecoder decoder;
  decoder.Feed(std::string(KeyDecoder::kCapacity, 'a') + "\x1b");
  decoder.TimedOut();
  const std::vector<Key> keys = TakeAll(decoder);
  ASSERT_EQ(keys.size(), KeyDecoder::kCapacity + 1);
  EXPECT_EQ(keys.back(), Code(27));
  EXPECT_FALSE(decoder.Incomplete());
}

TEST(KeyDecoder, TypeAheadHoldsFifteenKeysWhileTheProgramIsBusy) {
  KeyDecoder decoder;
  decoder.Feed(std::string(20, 'a') + "\x1b[A\x1b[");
  decoder.DropOverflow();
  EXPECT_EQ(TakeAll(decoder).size(), KeyDecoder::kCapacity);
  EXPECT_TRUE(decoder.Incomplete());  // the unfinished sequence is kept
  decoder.Feed("Bb");
  EXPECT_EQ(decoder.Take(), Ext(80));
  EXPECT_EQ(decoder.Take(), Code('b'));

  decoder.Feed("cd\x1b[");
  decoder.Clear();
  EXPECT_FALSE(decoder.HasKey());
  EXPECT_FALSE(decoder.Incomplete());
}

}  // namespace
}  // namespace chvox
