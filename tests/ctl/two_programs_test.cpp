// The editor's save and chvoxctl on one file at the same moment, in-process:
// one writer is held between its read and its write (a fault-injecting file
// seam runs the other there), and the other has to wait for the lock, then
// read the file again. Whichever writes last wins a setting both changed;
// every other change is kept.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "ctl/posix_ctl_fixture.h"
#include "settings/faulty_file_system.h"
#include "settings/posix/posix_storage.h"
#include "settings/record_fixture.h"
#include "settings/settings_store.h"

namespace chvox::test {
namespace {

// A device for an editor's save in a thread of its own: no keys, and a pause
// that really sleeps and tells the test that the save is waiting.
class WaitingDevice final : public Device {
 public:
  explicit WaitingDevice(std::atomic<bool>& waiting) : waiting_(waiting) {}
  Waiting KeyPending() override { return Waiting::kNothing; }
  KeyRead ReadKey() override { return {Outcome::kDone, Key{27}}; }
  Outcome Present(const Frame&) override { return Outcome::kDone; }
  Outcome ToneOn(uint16_t) override { return Outcome::kDone; }
  Outcome ToneOff() override { return Outcome::kDone; }
  Outcome Pause(uint16_t milliseconds) override {
    waiting_ = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    return Outcome::kDone;
  }
  Outcome Bell() override { return Outcome::kDone; }
  Date Today() override { return {}; }

 private:
  std::atomic<bool>& waiting_;
};

enum class Writer { kEditor, kCtl };

struct Change {
  Writer writer;
  std::string assignment;                     // chvoxctl's set
  std::function<void(SettingsRecord&)> edit;  // the same change in the editor's session
};

// Runs one writer's change over the file; `files` carries the hold. `waiting`
// turns true once the writer waits for the lock.
void RunWriter(PosixCtlFixture& ctl, const Change& change, FileSystem& files, std::atomic<bool>& waiting) {
  if (change.writer == Writer::kCtl) {
    const CtlRun run = ctl.Run(files,
                               [&](std::chrono::milliseconds time) {
                                 waiting = true;
                                 std::this_thread::sleep_for(time);
                               },
                               {"set", change.assignment});
    EXPECT_EQ(run.status, ctl::Status::kOk) << run.err;
    return;
  }
  WaitingDevice device(waiting);
  Console console(device);
  const SettingsRecord loaded = DecodeRecord(FirstRunBytes());
  SettingsRecord record = loaded;
  change.edit(record);
  // The editor saves CHVOX.CFG in the working directory, which is the fixture's.
  PosixStorage storage(files);
  SaveSettings(console, storage, kSettingsFileName, record, loaded);
}

struct InterleaveCase {
  const char* name;
  Change held;                      // stopped between its read and its write
  Change other;                     // started there, so it must wait
  std::vector<BytePatch> expected;  // over the first-run defaults
};

const Change kEditorFgText{Writer::kEditor, "", [](SettingsRecord& r) { r.fgText = 14; }};
const Change kEditorBgText{Writer::kEditor, "", [](SettingsRecord& r) { r.bgText = 1; }};
const Change kEditorFgTextBlue{Writer::kEditor, "", [](SettingsRecord& r) { r.fgText = 1; }};
const Change kCtlMore{Writer::kCtl, "moreMessage=set while the editor ran", {}};
const Change kCtlFgTextBlue{Writer::kCtl, "fgText=1", {}};
const Change kCtlDate{Writer::kCtl, "fgDate=2", {}};

const std::string_view kMore = "\x18set while the editor ran";

// How long the held writer waits for the other to start waiting for the
// lock: the other's first try comes at once, so only a fault reaches this.
constexpr auto kOtherWriterBound = std::chrono::seconds(30);

TEST(TwoWriters, EachWaitsForTheOtherAndKeepsItsChange) {
  const InterleaveCase cases[] = {
      {"ChvoxctlDuringTheEditorsSave", kEditorFgText, kCtlMore, {{149, "\x0E"}, {255, kMore}}},
      {"TheEditorsSaveDuringChvoxctl", kCtlMore, kEditorFgText, {{149, "\x0E"}, {255, kMore}}},
      {"TwoEditors", kEditorFgText, kEditorBgText, {{149, "\x0E"}, {161, "\x01"}}},
      {"TwoChvoxctls", kCtlMore, kCtlDate, {{155, "\x02"}, {255, kMore}}},
      // Both change fgText: the one that writes last wins.
      {"TheSameSettingChvoxctlLast", kEditorFgText, kCtlFgTextBlue, {{149, "\x01"}}},
      {"TheSameSettingTheEditorLast", kCtlFgTextBlue, kEditorFgText, {{149, "\x0E"}}},
      {"TheSameSettingTwoEditors", kEditorFgText, kEditorFgTextBlue, {{149, "\x01"}}},
  };
  for (const InterleaveCase& c : cases) {
    SCOPED_TRACE(c.name);
    PosixCtlFixture ctl;
    ctl.Write(FirstRunBytes());
    const std::filesystem::path home = std::filesystem::current_path();
    std::filesystem::current_path(ctl.Directory());
    FaultyFileSystem held({CallKind::kLock, 0, 0});
    std::atomic<bool> otherWaits = false;
    std::atomic<bool> otherEnded = false;  // a writer that never waits fails at once
    std::thread other;
    held.After(CallKind::kRead, 1, [&] {
      other = std::thread([&] {
        PosixFileSystem files;
        RunWriter(ctl, c.other, files, otherWaits);
        otherEnded = true;
      });
      const auto deadline = std::chrono::steady_clock::now() + kOtherWriterBound;
      while (!otherWaits && !otherEnded && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      if (!otherWaits) {
        ADD_FAILURE() << "the other writer did not wait for the held lock "
                      << (otherEnded ? "before it ended"
                                     : "within " + std::to_string(kOtherWriterBound.count()) + " s");
      }
    });
    std::atomic<bool> heldWaits = false;
    RunWriter(ctl, c.held, held, heldWaits);
    ASSERT_TRUE(other.joinable()) << "the held writer never read the file";
    other.join();
    std::filesystem::current_path(home);
    EXPECT_FALSE(heldWaits);
    RecordBytes expected = FirstRunBytes();
    for (const BytePatch& p : c.expected) {
      for (size_t i = 0; i < p.bytes.size(); ++i) expected.at(p.offset + i) = static_cast<uint8_t>(p.bytes[i]);
    }
    EXPECT_EQ(ctl.Bytes(), AsBytes(expected));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(ctl.Directory()), {}), 1);
  }
}

}  // namespace
}  // namespace chvox::test
