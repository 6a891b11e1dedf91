// The end of a run where the program has something to wait for, beside the
// same end where it has nothing, in the same run: a break while the
// terminal's output is stopped (the restore's bounded wait), and an end
// before the terminal answered the program's queries (the answers' wait,
// which runs until a second after the queries at most). Each round starts
// fresh sessions, the two of a row taking turns at going first; the figures
// are medians, timed from the signal or the key until the program is gone.
//   bench_exit CHVOXCFG [ROUNDS]
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "menu_session.h"
#include "report.h"

namespace chvox::bench {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using e2e::Screen;
using e2e::Session;

// How a session is started and ended; the end is what is timed.
struct Ending {
  std::chrono::milliseconds answerDelay{0};
  bool outputStopped = false;           // the output stopped and a frame waiting for it
  std::chrono::milliseconds runFor{0};  // how long the run goes on after its menu
  int signal = 0;                       // the end: a signal, else Escape (as CSI 27 u: no wait)
};

// One timed end in milliseconds; negative when the run went wrong.
double TimedEnd(const std::string& program, const Ending& ending) {
  e2e::LaunchOptions options;
  options.answerDelay = ending.answerDelay;
  MenuSession menu(program, options);
  if (!menu.AtMenu()) return -1;
  Session& session = menu.session();
  if (ending.outputStopped) {
    session.SetOutputFlow(false);
    session.Type(U"2");
    session.Pump(50ms);  // untimed: the string screen's frame meets the stopped output
  }
  if (ending.runFor.count() > 0) std::this_thread::sleep_for(ending.runFor);
  const Clock::time_point start = Clock::now();
  if (ending.signal != 0) {
    session.Signal(ending.signal);
  } else {
    session.SendBytes("\x1b[27u");
  }
  const bool ended = session.WaitExit(10s).has_value();
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  if (ending.outputStopped) session.SetOutputFlow(true);
  return ended ? ms : -1;
}

struct Pair {
  const char* figure;
  Ending measured;
  Ending reference;
  const char* referenceName;
  double extraMs;  // the most the measured end may take beyond the reference's
};

}  // namespace
}  // namespace chvox::bench

int main(int argc, char** argv) {
  using namespace chvox::bench;
  const std::optional<ProgramAndRounds> command = ReadProgramAndRounds(argc, argv, 7);
  if (!command) return 2;
  const auto& [program, rounds] = *command;
  // A terminal that answers nothing within the run: its answers are held
  // back longer than any run here lasts.
  constexpr auto kSilent = 60s;
  const std::vector<Pair> pairs{
      {"break to exit, output stopped / flowing",
       {.outputStopped = true, .signal = SIGTERM},
       {.signal = SIGTERM},
       "output flowing",
       1000},
      {"exit at the menu, terminal that answers nothing / answers at once",
       {.answerDelay = kSilent},
       {},
       "answered at once",
       1000},
      {"exit after a 1.2 s run, terminal that answers nothing / answers at once",
       {.answerDelay = kSilent, .runFor = 1200ms},
       {.runFor = 1200ms},
       "answered at once",
       75},
      {"exit at the menu, answers 200 ms late / at once", {.answerDelay = 200ms}, {}, "answered at once", 1000},
  };
  for (const Pair& pair : pairs) {
    std::vector<double> measured;
    std::vector<double> reference;
    for (int round = 0; round < rounds; ++round) {
      const bool measuredFirst = round % 2 == 0;
      const double a = TimedEnd(program, measuredFirst ? pair.measured : pair.reference);
      const double b = TimedEnd(program, measuredFirst ? pair.reference : pair.measured);
      if (a < 0 || b < 0) {
        std::fprintf(stderr, "%s: a run did not end\n", pair.figure);
        return 1;
      }
      measured.push_back(measuredFirst ? a : b);
      reference.push_back(measuredFirst ? b : a);
    }
    const double m = Median(measured);
    const double r = Median(reference);
    PrintRow({Format("%s (median of %d)", pair.figure, rounds), Format("%.1f ms", m),
              Format("%.1f ms %s", r, pair.referenceName), m / r, Format("<= reference + %.0f ms", pair.extraMs),
              m <= r + pair.extraMs});
  }
  return 0;
}
