// The terminal key decoder against any byte stream, read in any chunks with
// the wait for the rest of a sequence running out anywhere. The input:
//   byte 0   bit 0: UTF-8 terminal; bits 1-2: the terminal's key strings
//            (none, an xterm's, the Linux console's);
//   then     steps: 0 means the wait ran out, n > 0 a read of the next n bytes.
// Every key must be one the console can hand on (an ordinary code 1 to 255, or
// 0 and a scan code of a PC keyboard), every mouse event at a cell (1-based)
// with the modifiers the console knows, a run-out wait must leave nothing half
// read, and the keys must not depend on where the reads split the bytes: the
// same stream fed a byte at a time gives the same keys (nothing is lost while
// keys are being read, however large a burst). Pasted text is never a control
// code. Time and memory are bounded per byte, however long a sequence runs:
// each byte is looked at a bounded number of times, and the bytes kept of an
// unfinished sequence never exceed a constant.
#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <variant>
#include <vector>

#include "byte_reader.h"
#include "console/ansi/key_decoder.h"
#include "fuzz_check.h"

namespace {

using namespace chvox;

// Scan codes a PC keyboard gives with a 0: Ctrl-@ 3, Alt-Backspace 14,
// Shift-Tab 15, Alt with a letter or punctuation 16-53, F1-F10 59-68, the
// cursor block 71-83, Alt with a digit, "-" or "=" 120-131.
constexpr std::array<bool, 256> kScanCodes = [] {
  std::array<bool, 256> allowed{};
  for (int scan : {3, 14, 15, 71, 72, 73, 75, 77, 79, 80, 81, 82, 83}) allowed[scan] = true;
  for (int scan = 16; scan <= 53; ++scan) allowed[scan] = scan != 28 && scan != 29 && scan != 42;
  for (int scan = 59; scan <= 68; ++scan) allowed[scan] = true;
  for (int scan = 120; scan <= 131; ++scan) allowed[scan] = true;
  return allowed;
}();

std::vector<KeyString> TerminalKeys(int set) {
  const std::vector<KeyString> xterm{
      {"\x1bOA", {0, 72}},   {"\x1bOB", {0, 80}},   {"\x1bOD", {0, 75}},   {"\x1bOC", {0, 77}},   {"\x1bOH", {0, 71}},
      {"\x1bOF", {0, 79}},   {"\x1b[5~", {0, 73}},  {"\x1b[6~", {0, 81}},  {"\x1b[2~", {0, 82}},  {"\x1b[3~", {0, 83}},
      {"\x1b[Z", {0, 15}},   {"\x1bOP", {0, 59}},   {"\x1bOQ", {0, 60}},   {"\x1bOR", {0, 61}},   {"\x1bOS", {0, 62}},
      {"\x1b[15~", {0, 63}}, {"\x1b[17~", {0, 64}}, {"\x1b[18~", {0, 65}}, {"\x1b[19~", {0, 66}}, {"\x1b[20~", {0, 67}},
      {"\x1b[21~", {0, 68}},
  };
  const std::vector<KeyString> linuxConsole{
      {"\x1b[A", {0, 72}},   {"\x1b[B", {0, 80}},   {"\x1b[D", {0, 75}},   {"\x1b[C", {0, 77}},   {"\x1b[1~", {0, 71}},
      {"\x1b[4~", {0, 79}},  {"\x1b[5~", {0, 73}},  {"\x1b[6~", {0, 81}},  {"\x1b[2~", {0, 82}},  {"\x1b[3~", {0, 83}},
      {"\x1b[[A", {0, 59}},  {"\x1b[[B", {0, 60}},  {"\x1b[[C", {0, 61}},  {"\x1b[[D", {0, 62}},  {"\x1b[[E", {0, 63}},
      {"\x1b[17~", {0, 64}}, {"\x1b[18~", {0, 65}}, {"\x1b[19~", {0, 66}}, {"\x1b[20~", {0, 67}}, {"\x1b[21~", {0, 68}},
  };
  if (set == 1) return xterm;
  if (set == 2) return linuxConsole;
  return {};
}

std::vector<Input> Drain(KeyDecoder& decoder) {
  std::vector<Input> keys;
  while (decoder.HasKey()) {
    const std::optional<Input> key = decoder.Take();
    FUZZ_REQUIRE(key.has_value());
    keys.push_back(*key);
  }
  FUZZ_REQUIRE(!decoder.Take().has_value());
  return keys;
}

// Looked at once as it arrives; again when a terminal key string it might
// have begun turns out to be none; again when it breaks a sequence off or a
// report's ESC did. Never more.
constexpr uint64_t kExaminedPerByte = 5;
// An unfinished key string and the few bytes read again after it.
constexpr size_t kMostHeld = KeyDecoder::kLongestKeyString + 8;

void RequireBounded(const KeyDecoder& decoder, uint64_t fed) {
  if (decoder.BytesExamined() <= kExaminedPerByte * fed && decoder.BytesHeld() <= kMostHeld) return;
  std::fprintf(stderr, "%llu bytes examined for %llu fed, %zu held\n",
               static_cast<unsigned long long>(decoder.BytesExamined()), static_cast<unsigned long long>(fed),
               decoder.BytesHeld());
  std::abort();
}

void RequireConsoleKeys(const std::vector<Input>& inputs) {
  for (const Input& input : inputs) {
    if (const MouseEvent* mouse = std::get_if<MouseEvent>(&input)) {
      const uint8_t modifiers = MouseEvent::kShift | MouseEvent::kAlt | MouseEvent::kCtrl;
      if (mouse->column >= 1 && mouse->row >= 1 && (mouse->modifiers & ~modifiers) == 0 &&
          mouse->button <= MouseEvent::Button::kWheelDown)
        continue;
      std::fprintf(stderr, "mouse event at %d,%d is not one a terminal reports\n", mouse->column, mouse->row);
      std::abort();
    }
    const Key& key = std::get<Key>(input);
    if (key.paste != 0) {
      if (key.scan == 0 && key.code >= 0x20 && key.code != 0x7F) continue;
      std::fprintf(stderr, "pasted key %d/%d is a control\n", key.code, key.scan);
      std::abort();
    }
    if (key.code != 0 && key.scan == 0) continue;
    if (key.code == 0 && kScanCodes[key.scan]) continue;
    std::fprintf(stderr, "key %d/%d is not one a PC keyboard gives\n", key.code, key.scan);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ByteReader input({data, size});
  const uint8_t setup = input.Byte();
  const bool utf8 = (setup & 1) != 0;
  const int keySet = (setup >> 1) & 3;
  KeyDecoder chunked(TerminalKeys(keySet), utf8);
  KeyDecoder byteAtATime(TerminalKeys(keySet), utf8);
  uint64_t fed = 0;

  while (!input.Empty()) {
    const uint8_t step = input.Byte();
    std::vector<Input> expected;
    if (step == 0) {
      chunked.TimedOut();
      byteAtATime.TimedOut();
      FUZZ_REQUIRE(!chunked.Incomplete() && !byteAtATime.Incomplete());
      expected = Drain(byteAtATime);
    } else {
      const auto bytes = input.Bytes(step);
      chunked.Feed(std::string(bytes.begin(), bytes.end()));
      for (const uint8_t b : bytes) {
        byteAtATime.Feed(std::string(1, static_cast<char>(b)));
        RequireBounded(byteAtATime, ++fed);
        const std::vector<Input> some = Drain(byteAtATime);
        expected.insert(expected.end(), some.begin(), some.end());
      }
    }
    RequireBounded(byteAtATime, fed);
    RequireConsoleKeys(expected);
    const std::vector<Input> got = Drain(chunked);
    RequireBounded(chunked, fed);
    RequireConsoleKeys(got);
    FUZZ_REQUIRE(got == expected);
  }
  return 0;
}
