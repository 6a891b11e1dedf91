#include "console/ansi/ansi_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace chvox {
namespace {

constexpr std::string_view kQueries = "\x1b[?u\x1b[c";
constexpr std::string_view kYes = "\x1b[?1u";
constexpr std::string_view kFence = "\x1b[?62;22c";
constexpr std::string_view kPush = "\x1b[>1u";
constexpr std::string_view kPop = "\x1b[<u";

// A terminal scripted for the session: each read gives the next piece of
// input, the output takes what it is told to, and the platform's events do
// what the test says.
class ScriptedChannel final : public ByteChannel {
 public:
  std::deque<std::string> input;
  bool hangsUp = false;  // once the input is read
  std::string written;
  size_t takesBeforeStalling = std::string::npos;  // once; then it takes everything
  std::function<Outcome()> events = [] { return Outcome::kDone; };
  Outcome suspendEndsIn = Outcome::kDone;
  int suspends = 0;
  int discards = 0;
  std::string restore;            // as the session last set it
  std::string restoreWhenPushed;  // as it stood when the flag was written

  ChannelRead Read(std::span<char> buffer, std::optional<SessionClock::time_point>, bool) override {
    if (input.empty()) {
      // A session that waits for input no script gives is stuck.
      if (++emptyReads_ > 1000) throw std::runtime_error("the session reads on and on");
      return {.count = 0, .hungUp = hangsUp};
    }
    const std::string piece = input.front();
    input.pop_front();
    std::copy(piece.begin(), piece.end(), buffer.begin());
    return {.count = piece.size(), .hungUp = false};
  }
  ChannelWrite Write(std::string_view bytes) override {
    if (bytes == kPush) restoreWhenPushed = restore;
    const size_t taken = std::min(bytes.size(), takesBeforeStalling);
    written += bytes.substr(0, taken);
    if (taken == bytes.size()) return {.count = taken, .stalled = false, .gone = false};
    takesBeforeStalling = std::string::npos;
    return {.count = taken, .stalled = true, .gone = false};
  }
  Outcome ActOnEvents() override { return events(); }
  std::optional<WindowSize> Size() override { return WindowSize{kColumns, kRows}; }
  void DiscardInput() override { ++discards; }
  void SetRestore(std::string_view bytes) override { restore = bytes; }
  Outcome Suspend() override {
    ++suspends;
    return suspendEndsIn;
  }
  Date Today() override { return {}; }

 private:
  int emptyReads_ = 0;
};

const ScreenModes kModes{.enter = "<enter>", .restore = "<modes back>", .exit = "<exit>", .altAsEscape = false};

Cells Picture() {
  Cells cells{};
  for (size_t i = 0; i < 40; ++i) cells[i] = Cell{static_cast<uint8_t>('A' + i % 26), 0x1E};
  return cells;
}

// The terminal's setup, the queries last; the restore pops a flag pushed
// before the program's screen is left, in the crash's restore as soon as the
// flag is on; a second yes pushes nothing more, and a written restore leaves
// nothing pushed.
TEST(AnsiSession, TheKeyboardFlagIsPushedOnceAndPoppedInEveryRestoreFromThen) {
  ScriptedChannel channel;
  AnsiSession session(channel, TerminalCapabilities{}, {}, kModes);
  session.Enter(false);
  EXPECT_EQ(channel.written, "<enter>\x1b[?2004h" + std::string(kQueries));
  const std::string plain = "\x1b[0m<modes back>\x1b[?2004l<exit>";
  EXPECT_EQ(session.Restore(), plain);

  channel.written.clear();
  channel.input = {std::string(kYes) + std::string(kFence), std::string(kYes)};
  EXPECT_EQ(session.KeyPending(), Waiting::kNothing);
  EXPECT_EQ(session.KeyPending(), Waiting::kNothing);
  EXPECT_EQ(channel.written, kPush);
  const std::string popped = "\x1b[0m<modes back>\x1b[?2004l" + std::string(kPop) + "<exit>";
  EXPECT_EQ(channel.restoreWhenPushed, popped);
  EXPECT_EQ(session.TakeRestore(), popped);
  EXPECT_EQ(channel.restore, plain);
  EXPECT_EQ(session.Restore(), plain);
}

// xterm's Alt mode is switched on with the rest and put back before the pop.
TEST(AnsiSession, AltAsEscapeIsSavedSetAndPutBack) {
  ScriptedChannel channel;
  ScreenModes modes = kModes;
  modes.altAsEscape = true;
  AnsiSession session(channel, TerminalCapabilities{}, {}, modes);
  session.Enter(false);
  EXPECT_EQ(channel.written, "<enter>\x1b[?2004h\x1b[?1036s\x1b[?1036h" + std::string(kQueries));
  EXPECT_EQ(session.Restore(), "\x1b[0m<modes back>\x1b[?2004l\x1b[?1036r<exit>");
}

// The mouse is asked for with the rest, where the terminal reports it, and
// switched off in every restore, the crash's included, before the flag's
// pop; a take of the terminal after a stop asks again.
TEST(AnsiSession, TheMouseIsAskedWithTheScreenAndSwitchedOffInEveryRestore) {
  ScriptedChannel channel;
  ScreenModes modes = kModes;
  modes.mouse = true;
  AnsiSession session(channel, TerminalCapabilities{}, {}, modes);
  const std::string setup = "<enter>\x1b[?2004h\x1b[?1000h\x1b[?1006h" + std::string(kQueries);
  session.Enter(false);
  EXPECT_EQ(channel.written, setup);
  const std::string plain = "\x1b[0m<modes back>\x1b[?2004l\x1b[?1006l\x1b[?1000l<exit>";
  EXPECT_EQ(session.Restore(), plain);

  channel.input = {std::string(kYes) + std::string(kFence)};
  EXPECT_EQ(session.KeyPending(), Waiting::kNothing);
  const std::string popped = "\x1b[0m<modes back>\x1b[?2004l\x1b[?1006l\x1b[?1000l" + std::string(kPop) + "<exit>";
  EXPECT_EQ(channel.restore, popped);
  EXPECT_EQ(session.TakeRestore(), popped);
  channel.written.clear();
  session.Enter(true);
  EXPECT_EQ(channel.written.substr(0, plain.size() + setup.size()), plain + setup);
}

// Before the terminal is given back, the answers on their way are read up to
// the fence, however they are split, and what came after is discarded, not
// read; a yes then pushes nothing.
TEST(AnsiSession, GivingBackReadsTheAnswersUpToTheFenceThenDiscardsTheRest) {
  ScriptedChannel channel;
  AnsiSession session(channel, TerminalCapabilities{}, {}, kModes);
  session.Enter(false);
  channel.written.clear();
  channel.input = {"\x1b[?1", "u\x1b[?6", "2;22c", "typed"};
  session.AwaitAnswers();
  EXPECT_EQ(channel.input, std::deque<std::string>{"typed"});
  EXPECT_EQ(channel.discards, 1);
  EXPECT_EQ(channel.written, "");
}

// A break ends the session's work: the keys typed before it are read, those
// after it dropped; every call from then on reports it and writes nothing.
// The input left is discarded, unless answers to the queries are still on
// their way (giving the terminal back reads them first).
TEST(AnsiSession, ABreakIsReportedByEveryCallFromThenOn) {
  struct Case {
    const char* name;
    std::deque<std::string> input;
    bool hangsUp;
    bool queriesOutstanding;
    bool discarded;
  };
  const Case cases[] = {
      {"CtrlBackslash", {"ab\x1c", "cd"}, false, false, true},
      {"CtrlBackslashWithAnswersOnTheirWay", {"ab\x1c", "cd"}, false, true, false},
      {"TheTerminalHungUp", {"ab"}, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedChannel channel;
    AnsiSession session(channel, TerminalCapabilities{}, {}, kModes);
    if (c.queriesOutstanding) session.Enter(false);
    channel.written.clear();
    channel.input = c.input;
    channel.hangsUp = c.hangsUp;
    EXPECT_EQ(session.ReadKey().input, Input{Key{'a'}});
    EXPECT_EQ(session.ReadKey().input, Input{Key{'b'}});
    EXPECT_EQ(session.ReadKey().outcome, Outcome::kBreak);
    EXPECT_EQ(session.KeyPending(), Waiting::kBreak);
    const Cells cells = Picture();
    EXPECT_EQ(session.Present(Frame{cells, 1, 1}), Outcome::kBreak);
    EXPECT_EQ(session.Bell(), Outcome::kBreak);
    EXPECT_EQ(session.Pause(10), Outcome::kBreak);
    EXPECT_EQ(channel.written, "");
    EXPECT_EQ(channel.discards > 0, c.discarded);
    EXPECT_EQ(channel.input, std::deque<std::string>(c.input.begin() + 1, c.input.end()));
    EXPECT_TRUE(session.Broken());
  }
}

// While the output stalls in the middle of a frame, the platform's events
// come first: a break ends the write there, a redraw (a resize, a resume)
// makes the rest of the frame moot and draws it all from scratch.
TEST(AnsiSession, AnEventWhileTheOutputStallsEndsOrReplacesTheWrite) {
  const Cells cells = Picture();
  const Frame frame{cells, 3, 2};
  Renderer renderer{TerminalCapabilities{}};
  const std::string first = renderer.Render(frame);
  renderer.Resize(kColumns, kRows);
  const std::string again = renderer.Render(frame);
  ASSERT_GT(first.size(), 10U);
  for (const bool redraw : {false, true}) {
    SCOPED_TRACE(redraw ? "a redraw" : "a break");
    ScriptedChannel channel;
    AnsiSession session(channel, TerminalCapabilities{}, {}, kModes);
    channel.takesBeforeStalling = 10;
    channel.events = [&] {
      if (!redraw) return Outcome::kBreak;
      session.Redraw();
      return Outcome::kDone;
    };
    EXPECT_EQ(session.Present(frame), redraw ? Outcome::kDone : Outcome::kBreak);
    EXPECT_EQ(channel.written, first.substr(0, 10) + (redraw ? again : ""));
  }
}

// The session's own keys never reach the program: Ctrl-Z puts it aside
// through the platform (a break there ends it), Ctrl-L draws the last frame
// anew.
TEST(AnsiSession, SessionKeysActAndReachNoProgram) {
  const Cells cells = Picture();
  const Frame frame{cells, 1, 1};
  for (const Outcome suspended : {Outcome::kDone, Outcome::kBreak}) {
    ScriptedChannel channel;
    channel.suspendEndsIn = suspended;
    AnsiSession session(channel, TerminalCapabilities{}, {}, kModes);
    channel.input = {"\x1ax"};
    const KeyRead read = session.ReadKey();
    EXPECT_EQ(channel.suspends, 1);
    EXPECT_EQ(read.outcome, suspended);
    if (suspended == Outcome::kDone) {
      EXPECT_EQ(read.input, Input{Key{'x'}});
    }
  }
  ScriptedChannel channel;
  AnsiSession session(channel, TerminalCapabilities{}, {}, kModes);
  ASSERT_EQ(session.Present(frame), Outcome::kDone);
  const std::string drawn = channel.written;
  channel.written.clear();
  channel.input = {"\x0cx"};
  EXPECT_EQ(session.ReadKey().input, Input{Key{'x'}});
  Renderer renderer{TerminalCapabilities{}};
  renderer.Render(frame);
  renderer.Resize(kColumns, kRows);
  EXPECT_EQ(channel.written, renderer.Render(frame));
  EXPECT_FALSE(drawn.empty());
}

// The platform's news of a change on disk comes as an input of its own, once,
// after the keys that were typed before it.
TEST(AnsiSession, NewsOfAChangeOnDiskComesOnceAfterTheKeysTypedBeforeIt) {
  ScriptedChannel channel;
  AnsiSession session(channel, TerminalCapabilities{}, {}, kModes);
  session.Enter(false);
  channel.input = {"ab"};
  bool told = false;
  channel.events = [&] {
    if (!std::exchange(told, true)) session.FileChanged();
    return Outcome::kDone;
  };
  std::vector<Input> read;
  for (int i = 0; i < 3; ++i) read.push_back(session.ReadKey().input);
  EXPECT_EQ(read, (std::vector<Input>{Key{'a'}, Key{'b'}, FileChange{}}));
  EXPECT_EQ(session.KeyPending(), Waiting::kNothing);
}

}  // namespace
}  // namespace chvox
