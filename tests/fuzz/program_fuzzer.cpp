// The whole program on the scripted device over an in-memory directory. The
// input is a CHVOX.CFG as found at start, then the keys pressed:
//   byte 0   the file: 0 none, 1 short (a length word, that many bytes),
//            2 the 343 bytes, 3 the 343 bytes and a length byte of extra ones;
//   then     one key a byte (kKeys below; any other byte is its own code),
//            or a paste: its length byte and text, without the control
//            bytes the key decoder drops from a paste, or a mouse event:
//            its button, modifiers, column and row, a byte each.
// When the keys run out the device answers Escape, which must end every screen
// and the menu. Whatever was pressed, the run ends normally, the file holds the
// settings as 343 bytes with every text within its field, and nothing else is
// left in the directory.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "app/program.h"
#include "byte_reader.h"
#include "console/program_exit.h"
#include "fuzz_check.h"
#include "memory_file_system.h"
#include "settings/posix/posix_storage.h"
#include "settings/settings_store.h"
#include "settings/store/settings_record.h"
#include "support/scripted_device.h"

namespace {

using namespace chvox;

// Bytes 0 to 14 press the keys the screens act on; 15 presses the next byte as
// a code of its own, and after a 0 the byte after that as the scan code; 16
// pastes text; 17 is the mouse.
constexpr std::array kKeys{
    keys::kUp,     keys::kDown,      keys::kLeft, keys::kRight, keys::kAltD, keys::kAltN, keys::kAltM, keys::kEnter,
    keys::kEscape, keys::kBackspace, keys::kTab,  Key{'1', 0},  Key{'2', 0}, Key{'3', 0}, Key{'4', 0},
};
constexpr uint8_t kRawKey = kKeys.size();
constexpr uint8_t kPaste = kRawKey + 1;
constexpr uint8_t kMouse = kPaste + 1;
constexpr uint8_t kMouseButtons = static_cast<uint8_t>(MouseEvent::Button::kWheelDown) + 1;
constexpr uint8_t kModifiers = MouseEvent::kShift | MouseEvent::kAlt | MouseEvent::kCtrl;

enum class FileShape : uint8_t { None, Short, Whole, Longer };

void PutSettingsFile(fuzz::ByteReader& input, fuzz::MemoryFileSystem& files) {
  const auto shape = static_cast<FileShape>(input.Byte() % 4);
  if (shape == FileShape::None) return;
  size_t length = kRecordSize;
  if (shape == FileShape::Short) length = static_cast<uint16_t>(input.Word()) % kRecordSize;
  if (shape == FileShape::Longer) length += input.Byte();
  const auto bytes = input.Bytes(length);
  std::vector<uint8_t> content(bytes.begin(), bytes.end());
  // A file the input cut short still has the length its shape asked for.
  content.resize(length);
  files.Put(kSettingsFileName, std::move(content));
}

void PressKeys(fuzz::ByteReader& input, ScriptedDevice& device) {
  while (!input.Empty()) {
    const uint8_t b = input.Byte();
    if (b < kKeys.size()) {
      device.Press(kKeys[b]);
    } else if (b == kRawKey) {
      const uint8_t code = input.Byte();
      device.Press(Key{code, code == 0 ? input.Byte() : uint8_t{0}});
    } else if (b == kPaste) {
      std::string text;
      for (const uint8_t c : input.Bytes(input.Byte())) {
        if (c >= 0x20 && c != 0x7F) text += static_cast<char>(c);
      }
      device.Paste(text);
    } else if (b == kMouse) {
      const auto button = static_cast<MouseEvent::Button>(input.Byte() % kMouseButtons);
      const auto modifiers = static_cast<uint8_t>(input.Byte() & kModifiers);
      const uint8_t column = input.Byte();
      device.Mouse(MouseEvent{button, modifiers, column, input.Byte()});
    } else {
      device.Press(Key{b, 0});
    }
  }
}

struct TextField {
  size_t offset;
  size_t capacity;
};
constexpr std::array kTextFields{TextField{0, 66}, TextField{67, 79}, TextField{175, 79}, TextField{255, 79},
                                 TextField{341, 1}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ByteReader input({data, size});
  fuzz::MemoryFileSystem files;
  PutSettingsFile(input, files);
  PosixStorage storage(files);
  ScriptedDevice device;
  PressKeys(input, device);

  State state(device);
  int status = -1;
  try {
    status = RunProgram(state, storage, kSettingsFileName).status;
  } catch (const ProgramExit& exit) {
    std::fprintf(stderr, "program ended early with %d: %s%s\n", exit.status, exit.standardOutput.c_str(),
                 exit.standardError.c_str());
    std::abort();
  } catch (const std::exception& error) {
    // The scripted device throws when the program keeps reading after its
    // keys and thousands of Escapes: a screen that cannot be left.
    std::fprintf(stderr, "%s\n", error.what());
    std::abort();
  }
  FUZZ_REQUIRE(status == 0);
  FUZZ_REQUIRE(files.OpenDescriptors() == 0);

  const auto left = files.Files();
  FUZZ_REQUIRE(left.size() == 1 && left.count(kSettingsFileName) == 1);
  const std::vector<uint8_t>& saved = left.at(kSettingsFileName);
  FUZZ_REQUIRE(saved.size() == kRecordSize);
  for (const TextField& f : kTextFields) FUZZ_REQUIRE(saved[f.offset] <= f.capacity);
  const RecordBytes expected = EncodeRecord(state.settings);
  FUZZ_REQUIRE(std::equal(saved.begin(), saved.end(), expected.begin()));

  // The screens keep every text within its field, so the save cut nothing.
  const SettingsRecord& s = state.settings;
  FUZZ_REQUIRE(s.outputPath.size() <= kOutputPathCapacity && s.separator.size() <= kMessageCapacity &&
               s.continueMessage.size() <= kMessageCapacity && s.moreMessage.size() <= kMessageCapacity &&
               s.ansiCodeChar.size() <= kAnsiCodeCharCapacity);
  FUZZ_REQUIRE(state.console.CursorColumn() >= 1 && state.console.CursorColumn() <= kColumns);
  FUZZ_REQUIRE(state.console.CursorRow() >= 1 && state.console.CursorRow() <= kRows);
  return 0;
}
