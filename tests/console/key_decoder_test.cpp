/*
 * Feeds a KeyDecoder the bytes a terminal sends and compares the keys, pasted characters and mouse
 * events it gives back. Bytes go in through Feed in pieces of whatever size, inputs come out
 * through Take, and TimedOut stands for the wait running out, which settles a lone Escape or drops
 * a cut-off sequence. Most tests are tables run by Check and compared as text made by Show. Many
 * cases end in a plain 'x': it has to come out alone, which proves that what stood before it was
 * swallowed to its last byte and no further.
 */
#include "console/ansi/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "console/keys.h"

namespace chvox {
namespace {

// A PC's keyboard buffer holds 15 keys: the figure is the PC's, not the code's.
constexpr size_t kPcTypeAhead = 15;

// An extended key has code 0 and is told by its scan code; an ordinary key has a code and scan 0.
constexpr Key Ext(uint8_t scan) { return Key{0, scan}; }
// The scan codes run on from 59 for F1, so F(5) is the same key as Ext(63).
constexpr Key F(int n) { return keys::FunctionKey(n); }
constexpr Key Code(uint8_t code) { return Key{code, 0}; }
using Button = MouseEvent::Button;
// The modifiers come last here, so that they can be left out, but second in MouseEvent itself.
constexpr MouseEvent Mouse(Button button, uint16_t column, uint16_t row, uint8_t modifiers = 0) {
  return MouseEvent{button, modifiers, column, row};
}
// Text of the paste numbered `paste`.
std::vector<Input> Pasted(std::string_view text, uint8_t paste = 1) {
  std::vector<Input> keys;
  // The cast keeps codes above 127, such as 0x82, from turning negative where char is signed.
  for (char c : text) keys.emplace_back(Key{static_cast<uint8_t>(c), 0, paste});
  return keys;
}
// Keeps the order of the parts, which is the order the inputs are expected in.
std::vector<Input> Join(std::initializer_list<std::vector<Input>> parts) {
  std::vector<Input> keys;
  for (const std::vector<Input>& part : parts) keys.insert(keys.end(), part.begin(), part.end());
  return keys;
}

// Makes failures readable. A typed 'a' shows as "97", the same letter from paste 1 as "p1:97", Up
// as "0+72", and a mouse event with its button, modifiers and cell.
std::string Show(const std::vector<Input>& inputs) {
  std::string text;
  for (const Input& input : inputs) {
    if (const MouseEvent* mouse = std::get_if<MouseEvent>(&input)) {
      text += "mouse" + std::to_string(static_cast<int>(mouse->button)) + "+" + std::to_string(mouse->modifiers) + "@" +
              std::to_string(mouse->column) + "," + std::to_string(mouse->row) + ' ';
      continue;
    }
    const Key& key = std::get<Key>(input);
    if (key.paste) text += "p" + std::to_string(key.paste) + ":";
    // The scan code is printed just for code 0, where it is what identifies the key.
    text += key.code ? std::to_string(key.code) : "0+" + std::to_string(key.scan);
    text += ' ';
  }
  return text;
}

// Empties the decoder of finished inputs. Bytes of an unfinished sequence stay inside and can
// still be completed by a later Feed.
std::vector<Input> TakeAll(KeyDecoder& decoder) {
  std::vector<Input> keys;
  while (const std::optional<Input> input = decoder.Take()) keys.push_back(*input);
  return keys;
}

// Feeds each piece in turn; after the last the wait runs out when `timeout` is set.
std::vector<Input> Decode(const std::vector<std::string>& pieces, bool timeout = true,
                          KeyDecoder decoder = KeyDecoder{}) {
  // The decoder is a copy, so nothing carries over from one case to the next.
  for (const std::string& piece : pieces) decoder.Feed(piece);
  if (timeout) decoder.TimedOut();
  return TakeAll(decoder);
}

struct Case {
  const char* name;
  // One string for each read from the terminal: where the strings are divided is part of the case.
  std::vector<std::string> pieces;
  std::vector<Input> keys;
};

// Runs a case twice: with the wait running out at the end, and, where the decoder reports nothing
// pending, without it. A lone Escape gets the first run alone, since without the wait it is still
// undecided.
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

// The zero byte is built with a length because a literal "\0" converted to a string would end
// before it.
TEST(KeyDecoder, OrdinaryBytes) {
  Check({
      {"letters", {"aZ~ "}, {Code('a'), Code('Z'), Code('~'), Code(' ')}},
      {"Enter is CR", {"\r"}, {Code(13)}},
      {"Ctrl-J stays 10", {"\n"}, {Code(10)}},
      {"DEL and BS are Backspace", {"\x7f\x08"}, {Code(8), Code(8)}},
      {"Ctrl-C, Ctrl-S, Ctrl-Q, Tab", {"\x03\x13\x11\t"}, {Code(3), Code(19), Code(17), Code(9)}},
      {"Ctrl-@ as a PC gives it", {std::string(1, '\0')}, {keys::kCtrlAt}},
  });
}

// Terminals send the arrows as ESC [ A or ESC O A depending on their mode, and Home and End in
// several numbered forms; all of those listed have to meet in one key.
TEST(KeyDecoder, CursorAndEditingKeys) {
  Check({
      {"arrows, CSI", {"\x1b[A\x1b[B\x1b[C\x1b[D"}, {keys::kUp, keys::kDown, keys::kRight, keys::kLeft}},
      {"arrows, SS3", {"\x1bOA\x1bOB\x1bOC\x1bOD"}, {keys::kUp, keys::kDown, keys::kRight, keys::kLeft}},
      {"Home End, xterm", {"\x1b[H\x1b[F\x1bOH\x1bOF"}, {keys::kHome, keys::kEnd, keys::kHome, keys::kEnd}},
      {"Home End, vt220 and rxvt",
       {"\x1b[1~\x1b[4~\x1b[7~\x1b[8~"},
       {keys::kHome, keys::kEnd, keys::kHome, keys::kEnd}},
      {"Insert Delete PgUp PgDn",
       {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~"},
       {keys::kInsert, keys::kDelete, keys::kPageUp, keys::kPageDown}},
      {"Shift-Tab", {"\x1b[Z"}, {keys::kShiftTab}},
  });
}

// The numbers in these sequences have gaps: F5 is 15 but F6 is 17, so the key cannot be had by
// subtracting a constant. F11 and F12 are recognised as whole sequences and give nothing.
TEST(KeyDecoder, FunctionKeys) {
  Check({
      {"F1-F4 xterm", {"\x1bOP\x1bOQ\x1bOR\x1bOS"}, {F(1), F(2), F(3), F(4)}},
      {"F1-F5 vt220", {"\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~"}, {F(1), F(2), F(3), F(4), F(5)}},
      {"F6-F10", {"\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~"}, {F(6), F(7), F(8), F(9), F(10)}},
      {"F1-F5 Linux console", {"\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E"}, {F(1), F(2), F(3), F(4), F(5)}},
      {"F11 and F12 are not PC keys here", {"\x1b[23~\x1b[24~x"}, {Code('x')}},
  });
}

// Alt sends ESC before the key's byte. ESC followed by [, O, P or ] also opens a longer sequence,
// so those four become Alt keys when the wait runs out with nothing that continues them. The
// literals are split after \x1b where a hexadecimal digit follows: in "\x1bd" the compiler would
// read the d as part of the escape.
TEST(KeyDecoder, AltKeys) {
  Check({
      {"Alt-D, Alt-N, Alt-M",
       {"\x1b"
        "d",
        "\x1bn", "\x1bm"},
       {keys::kAltD, keys::kAltN, keys::kAltM}},
      {"shifted letters share the key",
       {"\x1b"
        "D\x1bN"},
       {keys::kAltD, keys::kAltN}},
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
      {"Alt-Backspace", {"\x1b\x7f"}, {keys::kAltBackspace}},
      {"Alt-] alone", {"\x1b]"}, {Ext(27)}},
      {"Alt-] then a key", {"\x1b]x"}, {Ext(27), Code('x')}},
      {"Alt-[ alone", {"\x1b["}, {Ext(26)}},
      {"Alt-O alone", {"\x1bO"}, {Ext(24)}},
      {"Alt-P alone, Alt-P then a letter", {"\x1bP", "\x1bPa"}, {Ext(25), Ext(25), Code('a')}},
  });
}

// The second of two ESC bytes settles the first as a key, as it cannot continue it. In
// "\x1b\x1b[A" the second then opens the arrow's sequence.
TEST(KeyDecoder, EscapeKey) {
  Check({
      {"lone Escape once the wait ran out", {"\x1b"}, {Code(27)}},
      {"Escape twice", {"\x1b\x1b"}, {Code(27), Code(27)}},
      {"Escape, then an arrow", {"\x1b\x1b[A"}, {Code(27), keys::kUp}},
      {"Escape, then Enter", {"\x1b\r"}, {Code(27), Code(13)}},
  });

  // Step by step: after the byte there is no key yet but something is pending, which tells the
  // caller to wait a limited time and then call TimedOut.
  KeyDecoder decoder;
  decoder.Feed("\x1b");
  EXPECT_FALSE(decoder.HasKey());
  EXPECT_TRUE(decoder.Incomplete());
  decoder.TimedOut();
  EXPECT_EQ(decoder.Take(), Input{Code(27)});
  EXPECT_FALSE(decoder.Incomplete());
}

// Every key the program reads, as a terminal sends it without the keyboard
// protocol and with it (the disambiguate flag; Caps Lock and Num Lock on in
// some): the same keys either way.
struct BothForms {
  const char* name;
  std::string legacy;
  // Written as ESC [ number ; modifiers u, or with the older final byte for arrows and the like.
  // The modifiers field is 1 plus a sum of bits: Shift 1, Alt 2, Ctrl 4, Caps Lock 64, Num Lock
  // 128.
  std::string protocol;
  std::vector<Input> keys;
};
// Modifiers worked out: 129 is 1 + Num Lock; 68 is 1 + Shift + Alt + Caps Lock, and gives plain
// Alt-D; 193 is 1 + both locks. The locks are ignored, the rest choose the key. In the last row
// 228 is 0xE4, which is 'd' with its high bit set; reading that bit as Alt would turn the letter
// into Alt-D, while code page 437 has it at 0x84.
const std::vector<BothForms> kBothForms{
    {"Escape", "\x1b", "\x1b[27u", {keys::kEscape}},
    {"Escape with Num Lock, with Shift", "\x1b", "\x1b[27;129u", {keys::kEscape}},
    {"Ctrl-[ is Escape", "\x1b", "\x1b[91;5u", {keys::kEscape}},
    {"Enter, keypad Enter", "\r\r", "\x1b[13u\x1b[57414;129u", {keys::kEnter, keys::kEnter}},
    {"Backspace, Ctrl-Backspace", "\x7f\x08", "\x1b[127u\x1b[127;5u", {keys::kBackspace, keys::kBackspace}},
    {"Tab, Shift-Tab", "\t\x1b[Z", "\x1b[9u\x1b[9;2u", {keys::kTab, keys::kShiftTab}},
    {"letters, a shifted one, a sign, a space",
     "aZ~ ",
     "\x1b[97u\x1b[122;2u\x1b[126u\x1b[32u",
     {Code('a'), Code('Z'), Code('~'), Code(' ')}},
    {"digits, the keypad's digits",
     "0909",
     "\x1b[48u\x1b[57u\x1b[57399u\x1b[57408;129u",
     {Code('0'), Code('9'), Code('0'), Code('9')}},
    {"the keypad's signs",
     "./*-+=,",
     "\x1b[57409u\x1b[57410u\x1b[57411u\x1b[57412u\x1b[57413u\x1b[57415u\x1b[57416u",
     {Code('.'), Code('/'), Code('*'), Code('-'), Code('+'), Code('='), Code(',')}},
    {"Alt-D, Alt-N, Alt-M",
     "\x1b"
     "d\x1bn\x1bm",
     "\x1b[100;3u\x1b[110;3u\x1b[109;3u",
     {keys::kAltD, keys::kAltN, keys::kAltM}},
    {"Alt-Shift-D with Caps Lock, Alt-1",
     "\x1b"
     "D\x1b"
     "1",
     "\x1b[100;68u\x1b[49;3u",
     {keys::kAltD, Ext(120)}},
    {"Alt-Backspace, Alt-Space", "\x1b\x7f\x1b ", "\x1b[127;3u\x1b[32;3u", {keys::kAltBackspace, Code(' ')}},
    {"Ctrl-\\, Ctrl-Z, Ctrl-L, Ctrl-C",
     "\x1c\x1a\x0c\x03",
     "\x1b[92;5u\x1b[122;5u\x1b[108;5u\x1b[99;5u",
     {Code(28), Code(26), Code(12), Code(3)}},
    {"Ctrl-@, Ctrl-Shift-A", std::string("\0\x01", 2), "\x1b[32;5u\x1b[97;6u", {keys::kCtrlAt, Code(1)}},
    {"arrows, with Num Lock",
     "\x1b[A\x1b[B\x1b[C\x1b[D",
     "\x1b[1;129A\x1b[1;129B\x1b[1;129C\x1b[1;129D",
     {keys::kUp, keys::kDown, keys::kRight, keys::kLeft}},
    {"the keypad's arrows",
     "\x1b[A\x1b[B\x1b[C\x1b[D",
     "\x1b[57419u\x1b[57420u\x1b[57418u\x1b[57417u",
     {keys::kUp, keys::kDown, keys::kRight, keys::kLeft}},
    {"Home, End, with Caps Lock", "\x1b[H\x1b[F", "\x1b[1;65H\x1b[1;65F", {keys::kHome, keys::kEnd}},
    {"Insert, Delete, PgUp, PgDn with the locks",
     "\x1b[2~\x1b[3~\x1b[5~\x1b[6~",
     "\x1b[2;129~\x1b[3;65~\x1b[5;193~\x1b[6;129~",
     {keys::kInsert, keys::kDelete, keys::kPageUp, keys::kPageDown}},
    {"the keypad's editing keys",
     "\x1b[H\x1b[F\x1b[5~\x1b[6~\x1b[2~\x1b[3~",
     "\x1b[57423u\x1b[57424u\x1b[57421u\x1b[57422u\x1b[57425u\x1b[57426u",
     {keys::kHome, keys::kEnd, keys::kPageUp, keys::kPageDown, keys::kInsert, keys::kDelete}},
    {"F1-F4, F5, F10",
     "\x1bOP\x1bOQ\x1bOR\x1bOS\x1b[15~\x1b[21~",
     "\x1b[1;129P\x1b[1;129Q\x1b[1;129R\x1b[1;129S\x1b[15;129~\x1b[21;129~",
     {F(1), F(2), F(3), F(4), F(5), F(10)}},
    {"a typed \u00e4 is a letter, never Alt-D", "\xc3\xa4", "\x1b[228u", {Code(0x84)}},
};

// The table is split into two lists with the same names and expected keys, so a failure in either
// form is reported under the key's name.
TEST(KeyDecoder, EveryKeyTheSameWithAndWithoutTheKeyboardProtocol) {
  std::vector<Case> legacy;
  std::vector<Case> protocol;
  for (const BothForms& key : kBothForms) {
    legacy.push_back({key.name, {key.legacy}, key.keys});
    protocol.push_back({key.name, {key.protocol}, key.keys});
  }
  Check(legacy);
  Check(protocol);
  // In the protocol's forms nothing is left pending: no key waits for the
  // Escape wait to run out.
  for (const BothForms& key : kBothForms) {
    // The legacy forms are left out of this check: a bare ESC byte has to wait there, while ESC [
    // 27 u is complete in itself.
    KeyDecoder decoder;
    decoder.Feed(key.protocol);
    EXPECT_FALSE(decoder.Incomplete()) << key.name;
    EXPECT_EQ(Show(TakeAll(decoder)), Show(key.keys)) << key.name;
  }
}

// The modifiers again are 1 plus bits: 7 is Alt and Ctrl, 9 Super, 17 Hyper, 33 Meta, and 133 is
// Ctrl with Num Lock, so the lock is ignored and Ctrl still makes the arrow unknown. In "3:3" the
// part after the colon is the kind of event, 3 for a release and 2 for a repeat.
TEST(KeyDecoder, KeyboardProtocolFormsAPcHasNoKeyForAreDroppedWhole) {
  Check({
      {"Alt-Escape, Alt-Enter, Alt-Tab", {"\x1b[27;3u\x1b[13;3u\x1b[9;3ux"}, {Code('x')}},
      {"Ctrl-Alt-D, Super-D, Hyper-D, Meta-D", {"\x1b[100;7u\x1b[100;9u\x1b[100;17u\x1b[100;33ux"}, {Code('x')}},
      {"F13, Caps Lock itself, a media key", {"\x1b[57376u\x1b[57358u\x1b[57428ux"}, {Code('x')}},
      {"the keypad's middle key, both forms", {"\x1b[57427u\x1b[1;129Ex"}, {Code('x')}},
      {"a modified keypad key, a modified arrow", {"\x1b[57399;5u\x1b[1;133Ax"}, {Code('x')}},
      {"Shift with a sign (its shifted sign unknown)", {"\x1b[49;2ux"}, {Code('x')}},
      {"Ctrl with a letter beyond ASCII", {"\x1b[228;5ux"}, {Code('x')}},
      {"a key's release", {"\x1b[100;3:3ux"}, {Code('x')}},
      {"the key's text in a third field", {"\x1b[97;1;97ux"}, {Code('x')}},
      {"a leading zero, a number past Unicode, a letter in it", {"\x1b[027u\x1b[9999999u\x1b[2=7ux"}, {Code('x')}},
      {"more parameter bytes than a key has", {"\x1b[100;3:1" + std::string(20, '0') + "ux"}, {Code('x')}},
  });
  // A repeat acts as a press; the shifted and layout keys after the number are extras.
  Check({{"repeat, alternates", {"\x1b[100;3:2u\x1b[100:68;3u"}, {keys::kAltD, keys::kAltD}}});
}

// The answers to the program's queries, in any order among themselves and
// the keys, inside a paste too, split anywhere across reads: recognised,
// never keys or text.
TEST(KeyDecoder, QueryAnswersAreReadOutOfTheKeyStream) {
  // The answer about the keyboard protocol ends in u like a key; the question mark is what sets it
  // apart.
  const std::string flags = "\x1b[?1u";
  const std::string attributes = "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28;29c";  // longer than a key
  struct Order {
    const char* name;
    std::string bytes;
    bool keyboardFlags;
    std::vector<Input> keys;
  };
  const std::vector<Input> keys{Code('a'), Code('b'), keys::kUp};
  // The text on both sides of the answer carries the same paste number: an answer in the middle
  // does not end the paste.
  const std::vector<Input> aroundAPaste = Join({{Code('a'), Code('b')}, Pasted("xyz"), {Code('c'), Code('d')}});
  const std::vector<Order> orders{
      {"flags, then the fence", "a" + flags + "b" + attributes + "\x1b[A", true, keys},
      {"the fence, then flags", "a" + attributes + "b" + flags + "\x1b[A", true, keys},
      {"keys between the answers",
       flags + "a\x1b[27u" + attributes + "b\x1b[A",
       true,
       {Code('a'), keys::kEscape, Code('b'), keys::kUp}},
      {"only the fence", "a" + attributes + "b\x1b[A", false, keys},
      {"the flags inside a paste", "ab\x1b[200~xy\x1b[?0uz\x1b[201~cd" + attributes, true, aroundAPaste},
      {"xterm's fence inside a paste", "ab\x1b[200~xy\x1b[?62;22cz\x1b[201~cd", false, aroundAPaste},
  };
  for (const Order& order : orders) {
    // Both ends are included, so one of the two pieces is empty in the first and last rounds.
    for (size_t split = 0; split <= order.bytes.size(); ++split) {
      KeyDecoder decoder;
      decoder.Feed(order.bytes.substr(0, split));
      KeyDecoder::Answers answers = decoder.TakeAnswers();
      decoder.Feed(order.bytes.substr(split));
      const KeyDecoder::Answers rest = decoder.TakeAnswers();
      // An answer may be complete in the first piece or not until the second, so the two results
      // are joined.
      answers.keyboardFlags = answers.keyboardFlags || rest.keyboardFlags;
      answers.deviceAttributes = answers.deviceAttributes || rest.deviceAttributes;
      EXPECT_EQ(answers.keyboardFlags, order.keyboardFlags) << order.name << ", split at " << split;
      EXPECT_TRUE(answers.deviceAttributes) << order.name << ", split at " << split;
      EXPECT_EQ(Show(TakeAll(decoder)), Show(order.keys)) << order.name << ", split at " << split;
      // No wait is owed after an answer, wherever it was cut.
      EXPECT_FALSE(decoder.Incomplete()) << order.name << ", split at " << split;
    }
  }

  // The short fence of kitty, the Linux console's.
  KeyDecoder decoder;
  for (const std::string fence : {"\x1b[?62;c", "\x1b[?6c"}) {
    decoder.Feed(fence);
    // The message leaves out the ESC byte, which would otherwise reach the terminal that shows the
    // failure.
    EXPECT_TRUE(decoder.TakeAnswers().deviceAttributes) << fence.substr(1);
  }
  EXPECT_FALSE(decoder.HasKey());
}

// The length of what is swallowed depends on the kind of sequence. The old mouse report takes
// three bytes after ESC [ M, here a space and two exclamation marks. ESC O takes one, so "\x1bOxy"
// leaves y. OSC and DCS strings run on to BEL or to ESC \, whatever text they hold.
TEST(KeyDecoder, UnknownSequencesAreDroppedWhole) {
  Check({
      {"Ctrl-Up", {"\x1b[1;5Ax"}, {Code('x')}},
      {"Shift-F1", {"\x1b[1;2Px"}, {Code('x')}},
      {"Ctrl-Delete", {"\x1b[3;5~x"}, {Code('x')}},
      {"SGR mouse release", {"\x1b[<0;10;5mx"}, {Code('x')}},
      {"old mouse report", {"\x1b[M !!x"}, {Code('x')}},
      {"focus in and out", {"\x1b[I\x1b[Ox"}, {Code('x')}},
      {"OSC reply to BEL", {"\x1b]11;rgb:0000/0000/0000\ax"}, {Code('x')}},
      {"OSC reply to ST", {"\x1b]10;rgb:ffff/ffff/ffff\x1b\\x"}, {Code('x')}},
      {"DCS reply", {"\x1bP1$r0m\x1b\\x"}, {Code('x')}},
      {"CSI with intermediates", {"\x1b[2 qx"}, {Code('x')}},
      {"unknown SS3", {"\x1bOxy"}, {Code('y')}},
      {"cursor report", {"\x1b[12;40Rx"}, {Code('x')}},
      {"parameter bytes after an intermediate (malformed)", {"\x1b[-97u\x1b[1 5~\x1b[? 1ux"}, {Code('x')}},
  });
}

// Past the few bytes a key can need, a sequence is only counted: however
// long it runs it is dropped whole, and the key after it decodes.
TEST(KeyDecoder, OverLongSequencesAreDroppedWhole) {
  const std::string parameters(5000, '1');
  std::vector<std::string> pieces{"\x1b["};
  // 5000 bytes in sevens make 715 pieces, the last of 2 bytes, so the count has to survive from
  // one Feed to the next.
  for (size_t i = 0; i < parameters.size(); i += 7) pieces.push_back(parameters.substr(i, 7));
  pieces.push_back("~x");
  // Length must not change the meaning either. If the start mark with 2000 zeros opened a paste,
  // the Enter after it would be dropped as a control byte; it comes out as 13. A sequence broken
  // off by Enter or Escape disappears, but the byte that broke it off is kept as a key.
  Check({
      {"CSI with 5000 parameter bytes", {"\x1b[" + parameters + "Ax"}, {Code('x')}},
      {"the same in reads of 7 bytes", pieces, {Code('x')}},
      {"F5 with a leading zero too many", {"\x1b[0015~x"}, {Code('x')}},
      {"SS3 with 300 parameter bytes", {"\x1bO" + std::string(300, '1') + "Px"}, {Code('x')}},
      {"CSI with 300 intermediate bytes", {"\x1b[1" + std::string(300, ' ') + "Ax"}, {Code('x')}},
      {"broken off by Enter after 5000 bytes", {"\x1b[" + parameters + "\r"}, {Code(13)}},
      {"OSC of 100000 bytes to BEL", {"\x1b]0;" + std::string(100'000, 't') + "\ax"}, {Code('x')}},
      {"DCS of 100000 bytes to ST", {"\x1bP1$r" + std::string(100'000, 'q') + "\x1b\\x"}, {Code('x')}},
      {"the paste start mark with 2000 zeros is no paste", {"\x1b[2" + std::string(2000, '0') + "~\r"}, {Code(13)}},
      {"an unended OSC broken off by Escape", {"\x1b]0;" + std::string(1000, 't'), "\x1b"}, {Code(27)}},
      {"an unended CSI broken off by Escape", {"\x1b[" + parameters, "\x1b"}, {Code(27)}},
  });
}

// ESC [ and then digits without end, as a hostile peer sends them: the
// decoder keeps a constant few bytes and looks at each byte a bounded number
// of times; when the wait runs out the sequence is gone and keys work.
TEST(KeyDecoder, AnEndlessSequenceCostsConstantMemory) {
  // Run with and without the terminal's own key strings. Both strings begin like the endless
  // input, so the decoder has partial matches to follow at first.
  for (const bool keyStrings : {false, true}) {
    KeyDecoder decoder(keyStrings ? std::vector<KeyString>{{"\x1b[1~", Ext(71)}, {"\x1b[11~", Ext(59)}}
                                  : std::vector<KeyString>{});
    decoder.Feed("\x1b[");
    const std::string chunk(4096, '1');
    size_t mostHeld = 0;
    for (int i = 0; i < 1000; ++i) {
      decoder.Feed(chunk);
      // Taken after each chunk, as the peak counts and not what is left at the end.
      mostHeld = std::max(mostHeld, decoder.BytesHeld());
    }
    EXPECT_LE(mostHeld, KeyDecoder::kLongestKeyString) << keyStrings;
    // The input is 1000 * 4096 + 2 = 4,096,002 bytes, so at most 8,192,004 looks are allowed: two
    // for a byte on average. Rescanning the held sequence at each Feed would go far beyond this.
    EXPECT_LE(decoder.BytesExamined(), 2 * (1000 * chunk.size() + 2)) << keyStrings;
    EXPECT_FALSE(decoder.HasKey());
    EXPECT_TRUE(decoder.Incomplete());
    // Nothing of the cut-off sequence may leak out: the next input is exactly x and Up.
    decoder.TimedOut();
    EXPECT_FALSE(decoder.Incomplete());
    decoder.Feed("x\x1b[A");
    EXPECT_EQ(Show(TakeAll(decoder)), Show({Code('x'), Ext(72)})) << keyStrings;
  }
}

// Between ESC [ 200 ~ and ESC [ 201 ~ the terminal sends pasted text: it comes
// as text marked with its paste's number, its control bytes dropped.
TEST(KeyDecoder, BracketedPaste) {
  std::string controls;
  // Codes 0 to 31 and DEL. ESC is among them, followed by code 28, which cannot continue it, so it
  // goes as a lone ESC and does not take the end mark with it.
  for (int c = 0; c < 32; ++c) controls += static_cast<char>(c);
  controls += '\x7f';
  // The end mark case, traced: ESC [ 20 ~ is a key's sequence and is dropped, ESC [ 201 c ends in
  // the wrong byte, the next ESC [ 201 is broken off by another ESC, and a start mark inside a
  // paste is nothing. What remains is a, b, c, d, all of paste 1. In the UTF-8 case é gives 0x82
  // and the shade 0xB0; the euro sign has no code, and the last lead byte is broken off by the end
  // mark.
  Check({
      {"line breaks and tabs dropped", {"\x1b[200~C:\\NEWS\r\n\tOUT\n\x1b[201~"}, Pasted("C:\\NEWSOUT")},
      {"control sequences inside are dropped whole, keys' too",
       {"\x1b[200~a\x1b[31mb\x1b[1;5Ac\x1bOPd\x1b[1$2ue\x1b[201~"},
       Pasted("abcde")},
      {"other escape sequences inside are dropped whole",
       {"\x1b[200~a\x1b(Bb\x1b"
        "cc\x1b #8d\x1b[[Ae\x1b[201~"},
       Pasted("abcdAe")},
      {"control strings inside are dropped whole",
       {"\x1b[200~a\x1b]0;title\ab\x1bP1$r0m\x1b\\c\x1b_Gi=1;AAAA\x1b\\d\x1b]0;cut\x1b[201~e"},
       Join({Pasted("abcd"), {Code('e')}})},
      {"a lone ESC inside is dropped, the byte after it read afresh",
       {"\x1b[200~a\x1b\x1b[31mb\x1b\rc\x1b\xc3\xa9\x1b[201~"},
       Pasted("abc\x82")},
      {"an end mark cut short or ended otherwise is dropped, the paste goes on",
       {"\x1b[200~a\x1b[20~b\x1b[201cc\x1b[201\x1b[200~d\x1b[201~"},
       Pasted("abcd")},
      {"every control byte dropped, Ctrl-Z, Ctrl-L and Ctrl-\\ too", {"\x1b[200~" + controls + "\x1b[201~"}, {}},
      {"split across reads, both marks too",
       {"\x1b[2", "00~ab", "c\x1b", "[20", "1~d"},
       Join({Pasted("abc"), {Code('d')}})},
      {"UTF-8 as code page 437, split across reads",
       {"\x1b[200~\xc3\xa9\xe2\x96", "\x91\xe2\x82\xac\xc3\x1b[201~"},
       Pasted("\x82\xb0")},
      {"keys after the paste are typed",
       {"\x1b[200~a\x1b[201~\r\x1b[A\x1b"},
       Join({Pasted("a"), {Code(13), Ext(72), Code(27)}})},
      {"two pastes told apart", {"\x1b[200~a\x1b[201~\x1b[200~b\x1b[201~"}, Join({Pasted("a", 1), Pasted("b", 2)})},
      {"an empty paste", {"\x1b[200~\x1b[201~x"}, {Code('x')}},
      {"an end mark alone is nothing", {"\x1b[201~x"}, {Code('x')}},
  });

  // Behind the terminal's own key strings that begin alike (Insert, F9);
  // pasted, a key string is no key.
  KeyDecoder withKeys({KeyString{"\x1b[2~", Ext(82)}, KeyString{"\x1b[20~", Ext(67)}});
  // The start mark begins with the bytes of both key strings, up to ESC [ 20, so the decoder must
  // read on before it decides. Traced: F9, then a paste holding Insert's sequence, which is
  // dropped, then Insert typed.
  withKeys.Feed("\x1b[20~\x1b[200~\x1b[2~\x1b[201~\x1b[2~");
  EXPECT_EQ(Show(TakeAll(withKeys)), Show({Ext(67), Ext(82)}));
}

// If the terminal stops before the end mark, the wait ends the paste; otherwise later keys would
// go on being read as pasted text.
TEST(KeyDecoder, APasteWithoutItsEndEndsWhenTheWaitRunsOut) {
  KeyDecoder decoder;
  decoder.Feed("\x1b[200~ab\r\x1b[20");
  EXPECT_TRUE(decoder.Incomplete());
  decoder.TimedOut();
  EXPECT_FALSE(decoder.Incomplete());
  // Enter is the proof: inside a paste it would be dropped, here it is typed. The ESC after it
  // needs a wait of its own.
  decoder.Feed("\r\x1b");
  decoder.TimedOut();
  EXPECT_EQ(Show(TakeAll(decoder)), Show(Join({Pasted("ab"), {Code(13), Code(27)}})));
}

// A paste is streamed: however long, only a few bytes are kept, and while the
// program reads keys every character comes out.
TEST(KeyDecoder, ALongPasteIsStreamed) {
  // Taking the inputs after each Feed keeps the queue short, so the bytes held are measured with
  // the paste still open.
  KeyDecoder decoder;
  decoder.Feed("\x1b[200~");
  size_t pasted = 0;
  size_t mostHeld = 0;
  for (int i = 0; i < 100; ++i) {
    decoder.Feed(std::string(1000, 'p'));
    mostHeld = std::max(mostHeld, decoder.BytesHeld());
    // Compares the paste number as well, so a character that lost its mark would be missing from
    // the count of 100 * 1000.
    for (const Input& key : TakeAll(decoder)) pasted += key == Input{Key{'p', 0, 1}} ? 1 : 0;
  }
  decoder.Feed("\x1b[201~x");
  EXPECT_EQ(Show(TakeAll(decoder)), Show({Code('x')}));
  EXPECT_EQ(pasted, 100'000u);
  EXPECT_LE(mostHeld, KeyDecoder::kLongestKeyString);
}

// In a beep's pause what does not fit the type-ahead is dropped, but the
// paste's end is still seen, and the keys typed after it take the place of
// pasted text.
TEST(KeyDecoder, APasteOverflowingWhileBusyGivesWayToTypedKeys) {
  KeyDecoder decoder;
  // 40 characters, well over the fifteen places.
  const std::string text = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN";
  decoder.Feed("\x1b[200~" + text + "\x1b[201~\r\x1b[A");
  decoder.DropOverflow();
  // Enter and Up take two of the fifteen places, which leaves 13 for the paste: its first
  // characters, up to 'm'. The order of arrival is kept.
  EXPECT_EQ(Show(TakeAll(decoder)), Show(Join({Pasted(text.substr(0, kPcTypeAhead - 2)), {Code(13), Ext(72)}})));

  // Alone, the paste keeps its first fifteen characters.
  decoder.Feed("\x1b[200~" + text + "\x1b[201~");
  decoder.DropOverflow();
  // The pastes are numbered on through the decoder's life, so this is 2 and the next 3, even
  // though part of each was dropped.
  EXPECT_EQ(Show(TakeAll(decoder)), Show(Pasted(text.substr(0, kPcTypeAhead), 2)));

  // A click takes a pasted key's place as a typed key does.
  decoder.Feed("\x1b[200~" + text + "\x1b[201~\x1b[<0;4;9M");
  decoder.DropOverflow();
  EXPECT_EQ(Show(TakeAll(decoder)),
            Show(Join({Pasted(text.substr(0, kPcTypeAhead - 1), 3), {Mouse(Button::kLeft, 4, 9)}})));

  // Typed keys never give way.
  decoder.Feed(std::string(kPcTypeAhead, 't') + "\x1b[200~pp\x1b[201~u");
  decoder.DropOverflow();
  // Fifteen typed keys leave no pasted key to give way, so both the paste and the 'u' typed after
  // it are lost.
  EXPECT_EQ(Show(TakeAll(decoder)), Show(std::vector<Input>(kPcTypeAhead, Code('t'))));
}

// xterm's SGR reports (mode 1006): a press of a button or a turn of the wheel
// is an event at its cell, with its modifiers; a release, a motion, a button
// the console has no event for and anything malformed are dropped whole.
TEST(KeyDecoder, SgrMouseReports) {
  // The first field is the button plus bits: 0, 1 and 2 are the buttons, 4 is Shift, 8 Alt, 16
  // Ctrl, 32 motion and 64 the wheel. So 28 is the left button with all three modifiers, and 81 =
  // 64 + 16 + 1 is the wheel down with Ctrl. The other two are column and row from 1 to 65535, in
  // at most five digits. The final M is a press, m a release.
  Check({
      {"left, middle and right press",
       {"\x1b[<0;10;5M\x1b[<1;1;1M\x1b[<2;80;25M"},
       {Mouse(Button::kLeft, 10, 5), Mouse(Button::kMiddle, 1, 1), Mouse(Button::kRight, 80, 25)}},
      {"a release after its press is nothing",
       {"\x1b[<0;10;5M\x1b[<0;10;5mx"},
       {Mouse(Button::kLeft, 10, 5), Code('x')}},
      {"the wheel up and down",
       {"\x1b[<64;3;4M\x1b[<65;3;4M"},
       {Mouse(Button::kWheelUp, 3, 4), Mouse(Button::kWheelDown, 3, 4)}},
      {"Shift, Alt, Ctrl, all three, Ctrl with the wheel",
       {"\x1b[<4;1;2M\x1b[<8;1;2M\x1b[<16;1;2M\x1b[<28;1;2M\x1b[<81;1;2M"},
       {Mouse(Button::kLeft, 1, 2, MouseEvent::kShift), Mouse(Button::kLeft, 1, 2, MouseEvent::kAlt),
        Mouse(Button::kLeft, 1, 2, MouseEvent::kCtrl),
        Mouse(Button::kLeft, 1, 2, MouseEvent::kShift | MouseEvent::kAlt | MouseEvent::kCtrl),
        Mouse(Button::kWheelDown, 1, 2, MouseEvent::kCtrl)}},
      {"a cell past the console's, as a larger window reports it",
       {"\x1b[<0;200;60M"},
       {Mouse(Button::kLeft, 200, 60)}},
      {"the widest cell", {"\x1b[<0;65535;65535M"}, {Mouse(Button::kLeft, 65535, 65535)}},
      {"motion, with a button and without", {"\x1b[<32;5;5M\x1b[<35;5;5Mx"}, {Code('x')}},
      {"the wheel tilted, the buttons past it",
       {"\x1b[<66;3;4M\x1b[<67;3;4M\x1b[<128;1;1M\x1b[<129;1;1Mx"},
       {Code('x')}},
      {"no button: 3 is a release in the old form", {"\x1b[<3;1;1Mx"}, {Code('x')}},
      {"two fields, four fields", {"\x1b[<0;1M\x1b[<0;1;1;1Mx"}, {Code('x')}},
      {"an empty field, a separator at the end", {"\x1b[<;1;1M\x1b[<0;;1M\x1b[<0;1;M\x1b[<0;1;1;Mx"}, {Code('x')}},
      {"a cell 0", {"\x1b[<0;0;1M\x1b[<0;1;0Mx"}, {Code('x')}},
      {"a button past 255, a cell past 65535, six digits",
       {"\x1b[<256;1;1M\x1b[<0;65536;1M\x1b[<0;1;000001Mx"},
       {Code('x')}},
      {"other parameter bytes in the fields", {"\x1b[<0:1;1;1M\x1b[<0;1;<1M\x1b[<0;1=;1M\x1b[<<0;1;1Mx"}, {Code('x')}},
      {"another final byte, intermediates", {"\x1b[<0;1;1u\x1b[<0;1;1 M\x1b[<0;1;1$mx"}, {Code('x')}},
      {"longer than a report can be", {"\x1b[<00000;00001;00001Mx"}, {Code('x')}},
      {"no '<': a key's form with M is no key", {"\x1b[0;1;1Mx"}, {Code('x')}},
      {"pasted, a report is dropped", {"\x1b[200~a\x1b[<0;1;1Mb\x1b[201~"}, Pasted("ab")},
      {"cut short by the wait", {"\x1b[<0;1"}, {}},
  });

  // Split at every byte, behind the terminal's own key strings too: the same
  // events.
  const std::string reports = "\x1b[<64;12;7Mq\x1b[<0;3;4M\x1b[<0;3;4m\x1b[<0;1;1;1M\x1b[A";
  // The release and the report with four fields leave no event, so five reports and keys'
  // sequences around the 'q' come down to four inputs.
  const std::vector<Input> events{Mouse(Button::kWheelUp, 12, 7), Code('q'), Mouse(Button::kLeft, 3, 4), keys::kUp};
  for (const bool keyStrings : {false, true}) {
    for (size_t split = 0; split <= reports.size(); ++split) {
      KeyDecoder decoder(keyStrings ? std::vector<KeyString>{{"\x1b[A", Ext(72)}, {"\x1b[1~", Ext(71)}}
                                    : std::vector<KeyString>{});
      decoder.Feed(reports.substr(0, split));
      decoder.Feed(reports.substr(split));
      // A complete report leaves nothing pending, even where it gives no event.
      EXPECT_FALSE(decoder.Incomplete()) << "split at " << split;
      EXPECT_EQ(Show(TakeAll(decoder)), Show(events)) << "split at " << split << (keyStrings ? ", key strings" : "");
    }
  }
}

// A sequence is carried over from one Feed to the next as long as TimedOut is not called between
// them. The same holds for a character's UTF-8 bytes: C3 alone gives nothing, A9 after it
// completes é, code 130.
TEST(KeyDecoder, SequencesSplitAcrossReads) {
  Check({
      {"ESC | [A", {"\x1b", "[A"}, {Ext(72)}},
      {"ESC [ | A", {"\x1b[", "A"}, {Ext(72)}},
      {"F5 in four pieces", {"\x1b", "[", "1", "5~"}, {Ext(63)}},
      {"SS3 split", {"\x1bO", "P"}, {Ext(59)}},
      {"Linux F3 split", {"\x1b[", "[", "C"}, {Ext(61)}},
      {"mouse report split", {"\x1b[<0;1", "0;5M", "x"}, {Mouse(Button::kLeft, 10, 5), Code('x')}},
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
  // The cut-off start is forgotten, so these bytes are not joined to it and do not make Ctrl-Up.
  decoder.Feed("5Ax");
  // The rest reads as ordinary keys: only the cut-off start is dropped.
  EXPECT_EQ(Show(TakeAll(decoder)), Show({Code('5'), Code('A'), Code('x')}));

  decoder.Feed("\xc3");
  // The wait also ends half a UTF-8 character, which is dropped without a key.
  decoder.TimedOut();
  decoder.Feed("a");
  EXPECT_EQ(Show(TakeAll(decoder)), Show({Code('a')}));
}

// The codes are those of code page 437. Its picture for code 27 is a left arrow, so mapping the
// arrow symbol by its picture would type Escape; it is dropped instead. C0 AF is an overlong slash
// and ED A0 80 a surrogate: both are invalid UTF-8 and give no key.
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
  // With false as the second argument a byte is a character by itself. In UTF-8 E9 would open a
  // three-byte character and hold up what follows.
  KeyDecoder decoder({}, false);
  // é, then the currency sign (no code), ü, a C1 control byte.
  decoder.Feed("\xe9\xa4\xfc\x80x");
  EXPECT_EQ(Show(TakeAll(decoder)), Show({Code(130), Code(129), Code('x')}));
}

TEST(KeyDecoder, TerminfoKeyStringsComeFirst) {
  // SCO-style F1 is ESC [ M, which otherwise starts a mouse report.
  KeyDecoder decoder({KeyString{"\x1b[M", Ext(59)}, KeyString{"\x1bOw", Ext(79)}, KeyString{"\x7f", Ext(83)}});
  // Read as a mouse report, ESC [ M would swallow the letters after it; as a key string it ends
  // there, and both come out.
  decoder.Feed("\x1b[Mab");
  decoder.Feed("\x1bO");
  decoder.Feed("w");
  decoder.Feed("\x7f");
  // The byte 7F stays Backspace, code 8, although a key string names it.
  EXPECT_EQ(Show(TakeAll(decoder)), Show({Ext(59), Code('a'), Code('b'), Ext(79), Code(8)}));

  // A key string as long as the decoder keeps is matched; one byte longer is
  // no key string at all, and its bytes read as an ordinary SS3 and letters.
  const std::string longest = "\x1bO" + std::string(KeyDecoder::kLongestKeyString - 2, 'a');
  KeyDecoder bounded({KeyString{longest, Ext(84)}});
  bounded.Feed(longest + "x");
  EXPECT_EQ(Show(TakeAll(bounded)), Show({Ext(84), Code('x')}));
  KeyDecoder tooLong({KeyString{longest + "b", Ext(85)}});
  tooLong.Feed(longest + "b");
  tooLong.TimedOut();
  // Without the key string, ESC O and the first 'a' form an unknown SS3 sequence and are dropped.
  // Of the kLongestKeyString - 2 letters one fewer is left, then the 'b'.
  EXPECT_EQ(Show(TakeAll(tooLong)),
            Show(Join({std::vector<Input>(KeyDecoder::kLongestKeyString - 3, Code('a')), {Code('b')}})));
}

TEST(KeyDecoder, KeysPastTheFifteenthWaitWhileTheProgramReads) {
  KeyDecoder decoder;
  // 20 letters and an arrow make 21 keys. Feed by itself drops none of them: the limit of fifteen
  // is applied by DropOverflow, which is not called here.
  decoder.Feed(std::string(20, 'a') + "\x1b[A");
  EXPECT_FALSE(decoder.Incomplete());  // nothing to wait for: keys are ready
  const std::vector<Input> keys = TakeAll(decoder);
  ASSERT_EQ(keys.size(), 21u);
  EXPECT_EQ(keys.back(), Input{Ext(72)});
  EXPECT_FALSE(decoder.Incomplete());
}

TEST(KeyDecoder, AWaitThatRunsOutBehindAFullTypeAheadStillEndsTheEscape) {
  KeyDecoder decoder;
  decoder.Feed(std::string(kPcTypeAhead, 'a') + "\x1b");
  EXPECT_FALSE(decoder.Incomplete()) << "a full type-ahead waits for nothing";
  // Incomplete was false, yet the ESC is still held behind the letters. The wait has to settle it
  // all the same, which makes it the sixteenth key.
  decoder.TimedOut();
  const std::vector<Input> keys = TakeAll(decoder);
  ASSERT_EQ(keys.size(), kPcTypeAhead + 1);
  EXPECT_EQ(keys.back(), Input{Code(27)});
  EXPECT_FALSE(decoder.Incomplete());
}

TEST(KeyDecoder, TypeAheadHoldsFifteenKeysWhileTheProgramIsBusy) {
  KeyDecoder decoder;
  // Of 21 finished keys the last six go, the arrow among them. The ESC [ at the end is no key yet
  // and takes no place.
  decoder.Feed(std::string(20, 'a') + "\x1b[A\x1b[");
  decoder.DropOverflow();
  EXPECT_EQ(TakeAll(decoder).size(), kPcTypeAhead);
  EXPECT_TRUE(decoder.Incomplete());  // the unfinished sequence is kept
  // B completes the ESC [ kept from before the overflow and gives Down, scan code 80; the b after
  // it is an ordinary letter.
  decoder.Feed("Bb");
  EXPECT_EQ(decoder.Take(), Input{Ext(80)});
  EXPECT_EQ(decoder.Take(), Input{Code('b')});

  decoder.Feed("cd\x1b[");
  // Clear goes further than DropOverflow: the unfinished sequence is forgotten together with the
  // waiting keys.
  decoder.Clear();
  EXPECT_FALSE(decoder.HasKey());
  EXPECT_FALSE(decoder.Incomplete());
}

}  // namespace
}  // namespace chvox
