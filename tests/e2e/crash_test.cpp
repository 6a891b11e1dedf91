// The save under fire: the program killed at random moments while it saves,
// and two instances saving into one directory. CHVOX.CFG is always one of the
// complete records, never a mix or a fragment, and nothing is left beside it.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <random>
#include <thread>

#include "e2e_support.h"

namespace chvox::e2e {
namespace {

using Clock = std::chrono::steady_clock;

// The record on disk before the save: the defaults with junk after the
// separator's text, which the program writes back as zeros. So the file before
// and after the save differ, and a mix of them shows.
Bytes OldRecord() {
  Bytes bytes = Record().bytes();
  std::fill(bytes.begin() + field::kSeparator + 1 + 5, bytes.begin() + field::kFgContinue, 0xA5);
  return bytes;
}

// Reports the moment the program first touches the directory after a mark.
class DirectoryWatch {
 public:
  explicit DirectoryWatch(const std::filesystem::path& dir) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ < 0 || inotify_add_watch(fd_, dir.c_str(), IN_CREATE | IN_OPEN | IN_MODIFY | IN_MOVED_TO) < 0) {
      throw std::runtime_error("inotify");
    }
  }
  ~DirectoryWatch() { close(fd_); }
  DirectoryWatch(const DirectoryWatch&) = delete;
  DirectoryWatch& operator=(const DirectoryWatch&) = delete;

  void Drain() {
    std::array<char, 4096> events{};
    while (read(fd_, events.data(), events.size()) > 0) {
    }
  }
  bool WaitForActivity(std::chrono::milliseconds timeout) {
    pollfd fd{fd_, POLLIN, 0};
    return poll(&fd, 1, static_cast<int>(timeout.count())) == 1;
  }

 private:
  int fd_;
};

struct KillCase {
  const char* name;
  int signal;
  int runs;
  // Where the random moments lie: from the save's first file operation to the
  // end (SIGKILL, which only the save's own steps can feel), or around it,
  // counted from Escape (a handled signal is noticed at the next wait).
  bool fromSave;
  // Escape sent as ESC CR, which decodes at once instead of after the wait
  // for the rest of an escape sequence: the kill then times the save alone.
  bool escapeThenReturn;
};

void PrintTo(const KillCase& c, std::ostream* out) { *out << c.name; }

class KilledWhileSaving : public ::testing::TestWithParam<KillCase> {};

// A run up to Escape on the menu.
std::unique_ptr<Session> PressEscape(const ScratchDirectory& dir, DirectoryWatch& watch, const KillCase& param) {
  WriteFile(dir / kSettingsFile, OldRecord());
  auto session = std::make_unique<Session>(Options(dir));
  if (!WaitForMenu(*session)) throw std::runtime_error("no menu:\n" + session->screen().All());
  watch.Drain();
  if (param.escapeThenReturn) {
    session->SendBytes("\x1b\r");
  } else {
    session->PressKey(VTERM_KEY_ESCAPE);
  }
  return session;
}

// The names in the directory other than CHVOX.CFG.
std::vector<std::string> Beside(const ScratchDirectory& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    if (entry.path().filename() != kSettingsFile) names.push_back(entry.path().filename());
  }
  return names;
}

std::chrono::microseconds Since(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
}

TEST_P(KilledWhileSaving, LeavesTheOldOrTheNewRecordWhole) {
  const KillCase& param = GetParam();
  const Bytes oldRecord = OldRecord();
  const Bytes newRecord = Record().bytes();

  // How long from Escape to the save's first file operation (lead), and from
  // there to the program's end (tail): medians, so one slow run on a busy
  // machine does not spread the moments thin.
  std::vector<std::chrono::microseconds> leads;
  std::vector<std::chrono::microseconds> tails;
  for (int i = 0; i < 5; ++i) {
    ScratchDirectory dir;
    DirectoryWatch watch(dir.path());
    const std::unique_ptr<Session> session = PressEscape(dir, watch, param);
    const auto escape = Clock::now();
    ASSERT_TRUE(watch.WaitForActivity(kWait)) << "Escape started no save";
    leads.push_back(Since(escape));
    const auto save = Clock::now();
    ASSERT_TRUE(ExitsWith(*session, 0));
    tails.push_back(Since(save));
    ASSERT_TRUE(SameBytes(ReadFile(dir / kSettingsFile), newRecord));
  }
  std::nth_element(leads.begin(), leads.begin() + 2, leads.end());
  std::nth_element(tails.begin(), tails.begin() + 2, tails.end());
  const std::chrono::microseconds lead = leads[2];
  const std::chrono::microseconds tail = tails[2];

  std::mt19937 random(20240917);  // fixed, so a failing run repeats
  std::uniform_int_distribution<long> delay =
      param.fromSave ? std::uniform_int_distribution<long>(0, tail.count())
                     : std::uniform_int_distribution<long>(std::max(0L, (lead - tail).count()), (lead + tail).count());
  int kept = 0;
  int replaced = 0;
  int torn = 0;
  int leftovers = 0;
  for (int run = 0; run < param.runs; ++run) {
    ScratchDirectory dir;
    DirectoryWatch watch(dir.path());
    const std::unique_ptr<Session> session = PressEscape(dir, watch, param);
    if (param.fromSave) {
      ASSERT_TRUE(watch.WaitForActivity(kWait)) << "Escape started no save";
    }
    const std::chrono::microseconds wait{delay(random)};
    std::this_thread::sleep_for(wait);
    session->Signal(param.signal);
    const std::optional<ExitStatus> status = session->WaitExit();
    ASSERT_TRUE(status.has_value()) << "run " << run << " did not end";
    if (param.signal == SIGKILL) {
      // Killed, or it had already finished.
      EXPECT_TRUE(*status == (ExitStatus{-1, SIGKILL}) || *status == (ExitStatus{0, 0})) << Describe(*status);
    } else {
      // Ctrl-Break before the save; once it has begun, the farewell and 0.
      EXPECT_TRUE(*status == (ExitStatus{255, 0}) || *status == (ExitStatus{0, 0}))
          << "run " << run << " after " << wait.count() << " us: " << Describe(*status);
      EXPECT_TRUE(TerminalRestored(*session)) << "run " << run;
    }
    const std::optional<Bytes> file = ReadFile(dir / kSettingsFile);
    if (file == oldRecord) {
      ++kept;
    } else if (file == newRecord) {
      ++replaced;
    } else {
      ++torn;
      ADD_FAILURE() << "run " << run << " after " << wait.count()
                    << " us left a torn file: " << SameBytes(file, newRecord).message();
    }
    // A kill in the instant between naming the new copy and renaming it
    // leaves the copy under a name that carries the writer's process number;
    // the next save clears it.
    const std::vector<std::string> beside = Beside(dir);
    if (!beside.empty()) {
      ++leftovers;
      // ".chvox-CHVOX.CFG.PID." and a random part of eight letters and digits.
      const std::string own = ".chvox-" + std::string(kSettingsFile) + "." + std::to_string(session->Pid()) + ".";
      ASSERT_EQ(beside.size(), 1u) << "run " << run << " after " << wait.count() << " us";
      EXPECT_TRUE(beside.front().starts_with(own) && beside.front().size() == own.size() + 8)
          << "run " << run << " after " << wait.count() << " us: " << beside.front();
      Session next(Options(dir));
      ASSERT_TRUE(WaitForMenu(next)) << next.screen().All();
      next.PressKey(VTERM_KEY_ESCAPE);
      ASSERT_TRUE(ExitsWith(next, 0));
      EXPECT_EQ(Beside(dir), std::vector<std::string>{}) << "the next save left " << beside.front();
      EXPECT_TRUE(SameBytes(ReadFile(dir / kSettingsFile), newRecord));
    }
    if (HasFailure()) break;
  }
  // The split says where the kills landed; which moments a run catches
  // depends on the machine, so it is reported, not required.
  std::printf(
      "%s: %d runs, %d kept the old record, %d the new one, %d torn, %d left the new copy beside it"
      " (each cleared by the next save) (Escape to save %ld us, save to end %ld us)\n",
      param.name, param.runs, kept, replaced, torn, leftovers, static_cast<long>(lead.count()),
      static_cast<long>(tail.count()));
}

INSTANTIATE_TEST_SUITE_P(E2e, KilledWhileSaving,
                         ::testing::Values(KillCase{"Kill", SIGKILL, 200, true, true},
                                           KillCase{"Term", SIGTERM, 40, false, false},
                                           KillCase{"Int", SIGINT, 30, false, false},
                                           KillCase{"Hup", SIGHUP, 30, false, false}),
                         ByName{});

// Two instances loaded different records and save at the same moment: the file
// ends as one of them.
TEST(TwoInstances, SavingInOneDirectoryNeverTearTheFile) {
  Record second;
  second.Text(field::kSeparator, field::kMessageCapacity, "second instance")
      .Text(field::kMoreMessage, field::kMessageCapacity, std::string(79, 'M'))
      .Word(field::kFgText, 2);
  const Bytes firstRecord = Record().bytes();
  int firstWon = 0;
  int secondWon = 0;
  for (int round = 0; round < 20; ++round) {
    ScratchDirectory dir;
    WriteFile(dir / kSettingsFile, firstRecord);
    Session first(Options(dir));
    ASSERT_TRUE(WaitForMenu(first));
    WriteFile(dir / kSettingsFile, second.bytes());
    Session other(Options(dir));
    ASSERT_TRUE(WaitForMenu(other));
    first.PressKey(VTERM_KEY_ESCAPE);
    other.PressKey(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(ExitsWith(first, 0));
    ASSERT_TRUE(ExitsWith(other, 0));
    const std::optional<Bytes> file = ReadFile(dir / kSettingsFile);
    if (file == firstRecord) {
      ++firstWon;
    } else if (file == second.bytes()) {
      ++secondWon;
    } else {
      FAIL() << "round " << round << " tore the file: " << SameBytes(file, firstRecord).message();
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "a file was left beside it";
  }
  std::printf("two instances: 20 rounds, the first won %d, the second %d\n", firstWon, secondWon);
}

}  // namespace
}  // namespace chvox::e2e
