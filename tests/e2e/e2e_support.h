#pragma once
// What the end-to-end tests share: starting the program in a fresh directory,
// the expected settings bytes, and checks of the picture and the terminal.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "harness.h"

namespace chvox::e2e {

inline constexpr std::string_view kSettingsFile = "CHVOX.CFG";
inline constexpr size_t kRecordSize = 343;
using Bytes = std::vector<uint8_t>;

LaunchOptions Options(const ScratchDirectory& directory);

// A settings record built field by field, independent of the program's codec.
class Record {
 public:
  Record();  // the first-run defaults
  static Record RecoveryDefaults();
  Record& Text(size_t offset, size_t capacity, std::string_view text);
  Record& Word(size_t offset, uint16_t value);
  Record& Byte(size_t offset, uint8_t value);
  const Bytes& bytes() const { return bytes_; }

 private:
  Bytes bytes_;
};

// Field offsets and capacities in the file.
namespace field {
inline constexpr size_t kOutputPath = 0, kOutputPathCapacity = 66;
inline constexpr size_t kSeparator = 67, kContinueMessage = 175, kMoreMessage = 255, kMessageCapacity = 79;
inline constexpr size_t kFgContinue = 147, kFgText = 149, kFgHeading = 151, kFgLine = 153, kFgDate = 155, kFgBox = 157,
                        kFgMore = 159;
inline constexpr size_t kBgText = 161, kBgHeading = 163, kBgLine = 165, kBgDate = 167, kBgBox = 169, kBgContinue = 171,
                        kBgMore = 173;
inline constexpr size_t kRowsBeforeMore = 335, kUseHostMorePrompt = 337, kDisableStopKey = 338,
                        kBulletinsBeforeStop = 339, kAnsiCodeChar = 341;
}  // namespace field

std::optional<Bytes> ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const Bytes& bytes);

// The first differing offset, for readable failures.
::testing::AssertionResult SameBytes(const std::optional<Bytes>& actual, const Bytes& expected);

// Cells from (column, row) show `glyphs` in text colour `fg` on `bg`, not
// blinking; a blank's text colour is invisible and not compared.
::testing::AssertionResult Shows(const Screen& screen, int column, int row, std::u32string_view glyphs, int fg, int bg);

// The whole 80 x 25 canvas is the main menu as first drawn (rows beyond
// `rows` are not compared, for a 24-row terminal).
::testing::AssertionResult ShowsMenu(const Screen& screen, int rows = 25);
bool MenuShown(const Screen& screen);
bool WaitForMenu(Session& session);

// Alternate screen left, cursor visible and its own shape again, no mouse
// mode on, line mode and echo back on.
::testing::AssertionResult TerminalRestored(const Session& session);
// Whether the program left DEC private mode `mode` set ('h'), reset ('l') or
// never sent it ('\0'), read from the wire as the last CSI ? ... h or l
// that names it.
char PrivateMode(std::string_view output, int mode);
// Neither mouse mode the program asks for (1000 presses, 1006 their SGR
// form) is left on: by the wire and by the terminal.
::testing::AssertionResult MouseOff(const Session& session);
// The parameters of the cursor shapes (DECSCUSR, CSI n SP q) in `output`, in order.
std::vector<std::string> CursorShapes(std::string_view output);
// The last cursor shape the program sent is not its own underline: the
// terminal's own cursor is back. Read from the wire, as some terminals (and
// libvterm) also bring the shape back when the alternate screen is left and
// others (xterm) do not.
::testing::AssertionResult OwnCursorShape(const Session& session);
// The cursor is the DOS console's blinking underline.
bool DosCursor(const Screen& screen);

// How many times `part` stands in `text`, not overlapping.
size_t Occurrences(std::string_view text, std::string_view part);

// What the kernel counts of a process's I/O so far (/proc/PID/io; zeros
// where it cannot be read): events no screen shows, to wait for.
struct IoCounts {
  uint64_t bytesRead = 0;   // every byte a read returned
  uint64_t writeCalls = 0;  // a write that found the output stopped counts too
};
IoCounts IoCountsOf(pid_t pid);
// Pumps the session until `condition` holds, looking at least every
// millisecond, for conditions that no output of the program signals. False
// at the deadline.
bool WaitFor(Session& session, const std::function<bool()>& condition, std::chrono::milliseconds timeout = kWait);

// Exits with `code` within the deadline.
::testing::AssertionResult ExitsWith(Session& session, int code, std::chrono::milliseconds timeout = kWait);

// Menu key, title of the screen it opens (row 1, from column 1).
struct ScreenEntry {
  char32_t key;
  std::string_view title;
};
inline constexpr std::array kScreens{
    ScreenEntry{U'1', " General options config... "},
    ScreenEntry{U'2', " String config... "},
    ScreenEntry{U'3', " Textcolor config..."},
    ScreenEntry{U'4', " Background color config..."},
};
// Names a parameterised case by its `name` member.
struct ByName {
  template <class Param>
  std::string operator()(const ::testing::TestParamInfo<Param>& info) const {
    return info.param.name;
  }
};

// Opens a screen from the menu and waits for its title.
bool OpenScreen(Session& session, const ScreenEntry& entry);

}  // namespace chvox::e2e
