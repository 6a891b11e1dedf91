// Start-up to the first complete frame, peak resident memory and idle CPU of
// chvoxcfg, each against the floor programs measured in the same run.
//   bench_startup CHVOXCFG FLOOR_C FLOOR_CXX FLOOR_CURSES [RUNS] [IDLE_SECONDS] [CHVOXCFG_STATIC_RUNTIME]
// The last, chvoxcfg with the C++ runtime linked in, is never shipped: it
// shows how much of the start-up loading that library is.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"
#include "process_figures.h"
#include "report.h"
#include "startup/bare_pty.h"

namespace chvox::bench {
namespace {

using namespace std::chrono_literals;

struct Program {
  std::string name;
  std::string path;
  // Whether a screen shows this program's complete first frame.
  bool (*complete)(const e2e::Screen&);
  size_t frameBytes = 0;  // everything written up to the complete frame
  std::vector<double> startupMs{};
  std::vector<double> peakKb{};
};

bool MenuComplete(const e2e::Screen& screen) {
  return screen.Row(10).find("[ESC] exits and saves") != std::string::npos;
}

bool FloorComplete(const e2e::Screen& screen) {
  return screen.At(1, 1).glyph == U'\u250C' && screen.At(80, 25).glyph == U'\u2518' && screen.At(79, 24).glyph != U' ';
}

// An untimed run: the program settles, and its output up to then is the frame
// the timed runs wait for.
void Calibrate(Program& program, const std::filesystem::path& directory) {
  BarePty pty(program.path, directory);
  pty.ReadUntilQuiet(300ms, 10s);
  e2e::Screen screen(25, 80);
  screen.Feed(pty.Output());
  if (!program.complete(screen)) {
    std::fprintf(stderr, "%s did not draw its frame; it showed:\n%s", program.name.c_str(), screen.All().c_str());
    std::exit(1);
  }
  program.frameBytes = pty.Output().size();
  pty.Finish("\x1b", 5s);
}

void TimedRun(Program& program, const std::filesystem::path& directory) {
  const auto start = std::chrono::steady_clock::now();
  BarePty pty(program.path, directory);
  if (!pty.ReadAtLeast(program.frameBytes, 10s)) {
    std::fprintf(stderr, "%s: the frame did not come\n", program.name.c_str());
    std::exit(1);
  }
  const auto end = std::chrono::steady_clock::now();
  program.startupMs.push_back(std::chrono::duration<double, std::milli>(end - start).count());
  program.peakKb.push_back(static_cast<double>(ReadProcessFigures(pty.Pid()).peakResidentKb));
  pty.Finish("\x1b", 5s);
}

struct Idle {
  uint64_t cpuNs = 0;
  uint64_t wakeups = 0;
  size_t bytes = 0;
};

// Both programs wait for a key side by side for `seconds`.
std::pair<Idle, Idle> MeasureIdle(Program& program, Program& reference, const std::filesystem::path& directory,
                                  int seconds) {
  BarePty first(program.path, directory);
  BarePty second(reference.path, directory);
  first.ReadAtLeast(program.frameBytes, 10s);
  second.ReadAtLeast(reference.frameBytes, 10s);
  first.ReadUntilQuiet(200ms, 5s);
  second.ReadUntilQuiet(200ms, 5s);
  const ProcessFigures a0 = ReadProcessFigures(first.Pid());
  const ProcessFigures b0 = ReadProcessFigures(second.Pid());
  const size_t aBytes = first.Output().size();
  const size_t bBytes = second.Output().size();
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  const ProcessFigures a1 = ReadProcessFigures(first.Pid());
  const ProcessFigures b1 = ReadProcessFigures(second.Pid());
  // Anything written while idle counts too.
  first.ReadUntilQuiet(50ms, 1s);
  second.ReadUntilQuiet(50ms, 1s);
  Idle a{a1.cpuNs - a0.cpuNs, a1.wakeups - a0.wakeups, first.Output().size() - aBytes};
  Idle b{b1.cpuNs - b0.cpuNs, b1.wakeups - b0.wakeups, second.Output().size() - bBytes};
  first.Finish("\x1b", 5s);
  second.Finish("\x1b", 5s);
  return {a, b};
}

std::string Ms(double ms) { return Format("%.2f ms", ms); }
std::string Kb(double kb) { return Format("%.0f kB", kb); }
std::string IdleText(const Idle& idle) {
  return Format("%llu us CPU, %llu wake-ups, %zu B", static_cast<unsigned long long>(idle.cpuNs / 1000),
                static_cast<unsigned long long>(idle.wakeups), idle.bytes);
}

}  // namespace
}  // namespace chvox::bench

int main(int argc, char** argv) {
  using namespace chvox::bench;
  if (argc < 5) {
    std::fprintf(stderr,
                 "usage: %s CHVOXCFG FLOOR_C FLOOR_CXX FLOOR_CURSES [RUNS] [IDLE_SECONDS] [CHVOXCFG_STATIC_RUNTIME]\n",
                 argv[0]);
    return 2;
  }
  const int runs = argc > 5 ? std::atoi(argv[5]) : 51;
  const int idleSeconds = argc > 6 ? std::atoi(argv[6]) : 5;
  // The programs start in the scratch directory, so their paths must not be relative.
  auto path = [](const char* given) { return std::filesystem::absolute(given).string(); };
  std::vector<Program> programs{
      {"chvoxcfg", path(argv[1]), MenuComplete},
      {"plain C floor", path(argv[2]), FloorComplete},
      {"C++ floor", path(argv[3]), FloorComplete},
      {"curses floor", path(argv[4]), FloorComplete},
      // The C++ floor again, to show how far two runs of one program differ.
      {"C++ floor, second copy", path(argv[3]), FloorComplete},
  };
  if (argc > 7) programs.push_back({"chvoxcfg, C++ runtime linked in", path(argv[7]), MenuComplete});
  chvox::e2e::ScratchDirectory directory;
  // The first run creates CHVOX.CFG; the timed ones load it, as every later start does.
  for (Program& program : programs) Calibrate(program, directory.path());
  for (Program& program : programs) Calibrate(program, directory.path());
  // Every round runs each program once, in a new order: a busy moment of the
  // machine falls on all alike, and none always follows the same one.
  std::vector<size_t> order(programs.size());
  std::iota(order.begin(), order.end(), 0);
  std::mt19937 shuffle(1);
  for (int run = 0; run < runs; ++run) {
    std::shuffle(order.begin(), order.end(), shuffle);
    for (size_t index : order) TimedRun(programs[index], directory.path());
  }

  const Program& app = programs[0];
  const double appMs = Median(app.startupMs);
  const double cMs = Median(programs[1].startupMs);
  const double cxxMs = Median(programs[2].startupMs);
  const double cursesMs = Median(programs[3].startupMs);
  const std::string runsText = Format(" (median of %d)", runs);
  PrintRow({"start-up to first frame / C++ floor" + runsText, Ms(appMs), Ms(cxxMs) + " C++ floor", appMs / cxxMs,
            "<= 1.2", appMs <= 1.2 * cxxMs});
  PrintRow({"start-up to first frame / curses floor", Ms(appMs), Ms(cursesMs) + " curses floor", appMs / cursesMs,
            "<= 0.9", appMs <= 0.9 * cursesMs});
  PrintRow({"start-up to first frame / plain C floor", Ms(appMs), Ms(cMs) + " plain C floor", appMs / cMs, "", true});
  const double againMs = Median(programs[4].startupMs);
  PrintRow({"start-up noise: C++ floor / itself", Ms(againMs), Ms(cxxMs) + " C++ floor", againMs / cxxMs, "", true});
  if (programs.size() > 5) {
    const double staticMs = Median(programs[5].startupMs);
    PrintRow({"start-up, chvoxcfg with the C++ runtime linked in (not shipped) / curses floor", Ms(staticMs),
              Ms(cursesMs) + " curses floor", staticMs / cursesMs, "", true});
  }

  const double appKb = Median(app.peakKb);
  const double cxxKb = Median(programs[2].peakKb);
  PrintRow({"peak RSS at first frame / C++ floor", Kb(appKb), Kb(cxxKb) + " C++ floor", appKb / cxxKb, "<= 1.1",
            appKb <= 1.1 * cxxKb});
  PrintRow({"peak RSS, plain C / curses floors (for scale)", Kb(Median(programs[1].peakKb)),
            Kb(Median(programs[3].peakKb)) + " curses floor", Median(programs[1].peakKb) / Median(programs[3].peakKb),
            "", true});

  const auto [idle, idleFloor] = MeasureIdle(programs[0], programs[1], directory.path(), idleSeconds);
  const double idleRatio = idleFloor.cpuNs == 0
                               ? (idle.cpuNs == 0 ? 1.0 : NAN)
                               : static_cast<double>(idle.cpuNs) / static_cast<double>(idleFloor.cpuNs);
  PrintRow({Format("idle: %d s waiting for a key on the menu", idleSeconds), IdleText(idle),
            IdleText(idleFloor) + " plain C floor", idleRatio, "0 CPU, 0 wake-ups",
            idle.cpuNs == 0 && idle.wakeups == 0 && idle.bytes == 0});
  return 0;
}
