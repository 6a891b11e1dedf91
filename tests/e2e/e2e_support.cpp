/*
 * Turns what a Session produced into pass or fail results, and builds the settings bytes those
 * results are compared with. Evidence comes from two sources: the Screen, which holds the picture
 * as the emulated terminal ended up with it, and the raw output, scanned for escape sequences
 * whose order or last value the picture can't tell. The checks return an AssertionResult that
 * stops at the first mismatch, so the calling test picks EXPECT or ASSERT. A usual run starts from
 * Options, waits for the menu, acts, calls ExitsWith and only then TerminalRestored.
 */
#include "e2e_support.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

namespace chvox::e2e {
namespace {

// Goes through UTF-8 because a narrow stream does not print a char32_t as a character.
std::string Glyph(char32_t c) { return "'" + Utf8(c) + "'"; }

std::string Describe(const ScreenCell& cell) {
  std::ostringstream out;
  out << Glyph(cell.glyph) << " fg " << cell.fg << " bg " << cell.bg << (cell.blink ? " blinking" : "");
  return out.str();
}

// The menu's fixed rows, as the program draws them.
struct Segment {
  int column;
  int row;
  std::u32string_view text;
  int fg;
};
// Columns and rows count from 1. Segments on one row must not overlap: the first text is 27
// characters long and fills columns 1 to 27, so the title starts at 28.
constexpr std::array kMenuSegments{
    Segment{1, 1, U" Configuration program for ", 13}, Segment{28, 1, U"Chronivox 2.00", 14},
    Segment{1, 5, U"  1) General options config ", 7}, Segment{1, 6, U"  2) String config ", 7},
    Segment{1, 7, U"  3) Textcolor config ", 7},       Segment{1, 8, U"  4) Backgroundcolor config ", 7},
    Segment{1, 10, U"   [ESC] exits and saves ", 7},
};

// Row 2 is the maker's notice: a lead-in in colour 13, then a name in 14.
::testing::AssertionResult ShowsNotice(const Screen& screen) {
  // The two flags make a one-way sequence: colour 13 is accepted until the first 14, and 14 only
  // after a 13. A row going 13, 14, 13 therefore fails at the third run.
  bool leadIn = false;
  bool name = false;
  for (int column = 1; column <= 80; ++column) {
    const ScreenCell cell = screen.At(column, 2);
    if (cell.bg != 0 || cell.blink) {
      return ::testing::AssertionFailure() << "row 2 column " << column << ": " << Describe(cell);
    }
    // A blank's text colour can't be seen, so it neither advances nor breaks the sequence; its
    // background and blinking were checked above.
    if (cell.glyph == U' ') continue;
    if (cell.fg == 13 && !name) {
      leadIn = true;
    } else if (cell.fg == 14 && leadIn) {
      name = true;
    } else {
      return ::testing::AssertionFailure()
             << "row 2 column " << column << ": " << Describe(cell) << " breaks the pattern lead-in 13, name 14";
    }
  }
  // Reached by a blank row, or one with the lead-in alone, neither of which breaks the pattern in
  // the loop.
  if (!name) return ::testing::AssertionFailure() << "row 2 lacks the maker's notice: \"" << screen.Row(2) << '"';
  return ::testing::AssertionSuccess();
}

}  // namespace

LaunchOptions Options(const ScratchDirectory& directory) {
  LaunchOptions options;
  options.program = CHVOX_BINARY;
  options.directory = directory.path();
  return options;
}

// Fields not set here, among them all the background colours, stay zero from the initial fill.
Record::Record() : bytes_(kRecordSize, 0) {
  Text(field::kOutputPath, field::kOutputPathCapacity, "C:\\SBBS\\TEXT\\");
  Text(field::kSeparator, field::kMessageCapacity, "/***/");
  Word(field::kFgContinue, 7).Word(field::kFgText, 13).Word(field::kFgHeading, 15).Word(field::kFgLine, 9);
  Word(field::kFgDate, 7).Word(field::kFgBox, 9).Word(field::kFgMore, 7);
  Text(field::kContinueMessage, field::kMessageCapacity, "Press ENTER to continue ...");
  Text(field::kMoreMessage, field::kMessageCapacity, "Press ENTER for more ...");
  Word(field::kRowsBeforeMore, 24);
  Text(field::kAnsiCodeChar, 1, "%");
}

// Differs from the first-run defaults in the seven text colours only; the messages, path and row
// count are shared.
Record Record::RecoveryDefaults() {
  Record record;
  record.Word(field::kFgContinue, 9).Word(field::kFgText, 11).Word(field::kFgHeading, 13).Word(field::kFgLine, 1);
  record.Word(field::kFgDate, 14).Word(field::kFgBox, 1).Word(field::kFgMore, 9);
  return record;
}

// Stores a length byte, then the characters, then zeros up to `capacity`. The 13-character default
// path puts 13 at offset 0, text in 1 to 13 and zeros in 14 to 66, just short of the next field at
// 67. `text` must fit `capacity`, as nothing here checks it. Clearing first keeps a shorter text
// from leaving the tail of a longer one.
Record& Record::Text(size_t offset, size_t capacity, std::string_view text) {
  bytes_[offset] = static_cast<uint8_t>(text.size());
  std::fill_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset + 1), capacity, 0);
  std::copy(text.begin(), text.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(offset + 1));
  return *this;
}

// Low byte first, whatever the host's byte order: 24 at offset 335 becomes 24, 0.
Record& Record::Word(size_t offset, uint16_t value) {
  bytes_[offset] = static_cast<uint8_t>(value & 0xFF);
  bytes_[offset + 1] = static_cast<uint8_t>(value >> 8);
  return *this;
}

Record& Record::Byte(size_t offset, uint8_t value) {
  bytes_[offset] = value;
  return *this;
}

std::optional<Bytes> ReadFile(const std::filesystem::path& path) {
  std::error_code error;
  // The error_code overload reports a missing path as false instead of throwing. Nullopt thus
  // means no regular file, while an empty file gives empty Bytes.
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Also catches a failed open, which leaves the stream in a failed state.
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

::testing::AssertionResult SameBytes(const std::optional<Bytes>& actual, const Bytes& expected) {
  if (!actual) return ::testing::AssertionFailure() << "no regular file";
  // Comparing sizes first keeps the indexing below in range for both vectors.
  if (actual->size() != expected.size()) {
    return ::testing::AssertionFailure() << actual->size() << " bytes, want " << expected.size();
  }
  for (size_t i = 0; i < expected.size(); ++i) {
    if ((*actual)[i] != expected[i]) {
      return ::testing::AssertionFailure()
             << "byte " << i << " is " << int{(*actual)[i]} << ", want " << int{expected[i]};
    }
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult Shows(const Screen& screen, int column, int row, std::u32string_view glyphs, int fg,
                                 int bg) {
  for (size_t i = 0; i < glyphs.size(); ++i) {
    const int c = column + static_cast<int>(i);
    const ScreenCell cell = screen.At(c, row);
    const bool glyphOk = cell.glyph == glyphs[i];
    // Only the text colour is waived for a blank; its background and blinking still count.
    const bool fgOk = glyphs[i] == U' ' || cell.fg == fg;
    if (!glyphOk || !fgOk || cell.bg != bg || cell.blink) {
      return ::testing::AssertionFailure()
             << "column " << c << " row " << row << ": " << Describe(cell) << ", want " << Glyph(glyphs[i]) << " fg "
             << fg << " bg " << bg << "; the row reads \"" << screen.Row(row) << '"';
    }
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult ShowsMenu(const Screen& screen, int rows) {
  // Row 2 of this grid is never read, since ShowsNotice judges it. `rows` must not exceed 25, the
  // height of the grid.
  std::array<std::array<std::pair<char32_t, int>, 80>, 25> expected{};
  for (auto& line : expected) line.fill({U' ', 7});
  for (const Segment& segment : kMenuSegments) {
    for (size_t i = 0; i < segment.text.size(); ++i) {
      expected[static_cast<size_t>(segment.row - 1)][static_cast<size_t>(segment.column - 1) + i] = {segment.text[i],
                                                                                                     segment.fg};
    }
  }
  for (int row = 1; row <= rows; ++row) {
    if (row == 2) {
      if (auto notice = ShowsNotice(screen); !notice) return notice;
      continue;
    }
    for (int column = 1; column <= 80; ++column) {
      const auto [glyph, fg] = expected[static_cast<size_t>(row - 1)][static_cast<size_t>(column - 1)];
      if (auto cell = Shows(screen, column, row, std::u32string_view{&glyph, 1}, fg, 0); !cell) return cell;
    }
  }
  return ::testing::AssertionSuccess();
}

// A quick test for polling: two rows of text and no colours. ShowsMenu is the thorough one.
bool MenuShown(const Screen& screen) {
  return screen.Row(10) == "   [ESC] exits and saves" && screen.Row(1).starts_with(" Configuration program for");
}

bool WaitForMenu(Session& session) { return session.WaitUntil(MenuShown); }

::testing::AssertionResult TerminalRestored(const Session& session) {
  const Screen& screen = session.screen();
  if (screen.AltScreen()) return ::testing::AssertionFailure() << "still on the alternate screen";
  if (!screen.CursorVisible()) return ::testing::AssertionFailure() << "cursor hidden";
  if (auto shape = OwnCursorShape(session); !shape) return shape;
  if (auto mouse = MouseOff(session); !mouse) return mouse;
  const termios modes = session.Modes();
  if ((modes.c_lflag & ICANON) == 0) return ::testing::AssertionFailure() << "ICANON off";
  if ((modes.c_lflag & ECHO) == 0) return ::testing::AssertionFailure() << "ECHO off";
  return ::testing::AssertionSuccess();
}

char PrivateMode(std::string_view output, int mode) {
  char last = '\0';
  for (size_t at = output.find("\x1b[?"); at != std::string_view::npos; at = output.find("\x1b[?", at + 1)) {
    size_t end = at + 3;
    while (end < output.size() && ((output[end] >= '0' && output[end] <= '9') || output[end] == ';')) ++end;
    // Skips a sequence cut off at the end of the output, and those with another final byte.
    if (end == output.size() || (output[end] != 'h' && output[end] != 'l')) continue;
    std::string_view parameters = output.substr(at + 3, end - at - 3);
    while (!parameters.empty()) {
      // Whole parameters are compared, so 1000 does not match 10001. For "1000;1006" the first
      // pass takes "1000" and removes five characters; the second finds no semicolon, takes "1006"
      // and empties the view.
      const size_t semicolon = std::min(parameters.find(';'), parameters.size());
      if (parameters.substr(0, semicolon) == std::to_string(mode)) last = output[end];
      parameters.remove_prefix(std::min(semicolon + 1, parameters.size()));
    }
  }
  return last;
}

::testing::AssertionResult MouseOff(const Session& session) {
  for (const int mode : {1000, 1006}) {
    if (PrivateMode(session.Output(), mode) == 'h')
      return ::testing::AssertionFailure() << "mode " << mode << " left on";
  }
  if (session.screen().MouseMode() != VTERM_PROP_MOUSE_NONE) return ::testing::AssertionFailure() << "mouse reports on";
  return ::testing::AssertionSuccess();
}

std::vector<std::string> CursorShapes(std::string_view output) {
  std::vector<std::string> shapes;
  for (size_t at = output.find("\x1b["); at != std::string_view::npos; at = output.find("\x1b[", at + 1)) {
    size_t end = at + 2;
    while (end < output.size() && output[end] >= '0' && output[end] <= '9') ++end;
    // A shape is digits, a space and q: ESC [ 3 SP q yields "3". With no digits the entry is an
    // empty string.
    if (output.substr(end, 2) == " q") shapes.emplace_back(output.substr(at + 2, end - at - 2));
  }
  return shapes;
}

::testing::AssertionResult OwnCursorShape(const Session& session) {
  const std::vector<std::string> shapes = CursorShapes(session.Output());
  // Sending no shape at all passes, as the cursor was then never changed.
  if (!shapes.empty() && shapes.back() == "3")
    return ::testing::AssertionFailure() << "the cursor is left an underline";
  return ::testing::AssertionSuccess();
}

bool DosCursor(const Screen& screen) {
  return screen.CursorShape() == VTERM_PROP_CURSORSHAPE_UNDERLINE && screen.CursorBlinks();
}

::testing::AssertionResult ExitsWith(Session& session, int code, std::chrono::milliseconds timeout) {
  const std::optional<ExitStatus> status = session.WaitExit(timeout);
  if (!status) {
    return ::testing::AssertionFailure() << "still running after " << timeout.count() << " ms; the screen reads:\n"
                                         << session.screen().All();
  }
  // The second member must be 0 too, so a matching code alone is not enough.
  if (*status != ExitStatus{code, 0}) {
    return ::testing::AssertionFailure() << Describe(*status) << ", want " << code
                                         << "; standard error: " << session.StandardError() << "; the screen reads:\n"
                                         << session.screen().All();
  }
  return ::testing::AssertionSuccess();
}

// The menu must be showing, since the key is sent at once.
bool OpenScreen(Session& session, const ScreenEntry& entry) {
  session.Type(std::u32string(1, entry.key));
  return session.WaitForText(1, 1, entry.title);
}

IoCounts IoCountsOf(pid_t pid) {
  IoCounts counts;
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  std::string name;
  uint64_t value = 0;
  // Each line is a name and a number; the colon stays part of the name. An unopened file fails the
  // first read and leaves both counts at zero.
  while (io >> name >> value) {
    if (name == "rchar:") counts.bytesRead = value;
    if (name == "syscw:") counts.writeCalls = value;
  }
  return counts;
}

bool WaitFor(Session& session, const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // The condition is tested before the deadline, so it is looked at once even with a zero timeout,
  // and again after the last pump.
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    session.Pump(1ms);
  }
  return true;
}

// `part` must not be empty, or the search would not advance. Resuming behind each match counts
// "aa" twice in "aaaa", not three times.
size_t Occurrences(std::string_view text, std::string_view part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

}  // namespace chvox::e2e
