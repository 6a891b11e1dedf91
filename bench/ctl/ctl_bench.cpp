// chvoxctl's start-up and a script's loop of gets, each against the C++ floor
// (floors/floor_get.cpp) measured in the same run.
//   bench_ctl CHVOXCTL FLOOR_GET [RUNS] [LOOP]
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "ctl/commands.h"
#include "report.h"
#include "settings/posix_file_system.h"

extern char** environ;

namespace chvox::bench {
namespace {

using Clock = std::chrono::steady_clock;

struct Run {
  double ms = 0;
  long peakKb = 0;
  std::string out;
};

// Starts the program, reads its output to the end and reaps it.
Run Spawn(const std::vector<std::string>& arguments) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) std::exit(1);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  std::vector<std::string> copies = arguments;
  std::vector<char*> argv;
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  Run run;
  const auto start = Clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) std::exit(1);
  close(pipeFds[1]);
  char buffer[512];
  for (ssize_t got = 0; (got = read(pipeFds[0], buffer, sizeof buffer)) > 0;) run.out.append(buffer, got);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  run.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  run.peakKb = usage.ru_maxrss;
  close(pipeFds[0]);
  posix_spawn_file_actions_destroy(&actions);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed\n", arguments[0].c_str());
    std::exit(1);
  }
  return run;
}

template <class T>
T Median(std::vector<T> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// `count` runs of each, one after the other as a script runs them, in ten
// blocks that take turns so that both see the same machine.
std::pair<double, double> LoopsMs(const std::vector<std::string>& program, const std::vector<std::string>& reference,
                                  int count) {
  double programMs = 0;
  double referenceMs = 0;
  for (int block = 0; block < 10; ++block) {
    for (const auto& [arguments, total] : {std::pair{&program, &programMs}, std::pair{&reference, &referenceMs}}) {
      const auto start = Clock::now();
      for (int i = 0; i < count / 10; ++i) Spawn(*arguments);
      *total += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
  }
  return {programMs, referenceMs};
}

}  // namespace
}  // namespace chvox::bench

int main(int argc, char** argv) {
  using namespace chvox::bench;
  if (argc < 3) {
    std::fprintf(stderr, "usage: bench_ctl CHVOXCTL FLOOR_GET [RUNS] [LOOP]\n");
    return 2;
  }
  const int runs = argc > 3 ? std::atoi(argv[3]) : 101;
  const int loop = argc > 4 ? std::atoi(argv[4]) : 1000;
  const std::filesystem::path directory =
      std::filesystem::temp_directory_path() / ("bench-ctl-" + std::to_string(getpid()));
  std::filesystem::create_directories(directory);
  const std::string file = (directory / "CHVOX.CFG").string();
  const std::vector<std::string> get{argv[1], "-C", directory.string(), "get", "fgText"};
  const std::vector<std::string> floor{argv[2], file};
  Spawn({argv[1], "-C", directory.string(), "reset"});
  if (Spawn(get).out != "13\n" || Spawn(floor).out != "13\n") {
    std::fprintf(stderr, "chvoxctl get and the floor disagree\n");
    return 1;
  }

  // Each round runs the three in a new random order.
  std::vector<double> getMs, floorMs, noiseMs;
  std::vector<long> getKb, floorKb;
  std::mt19937 random(12345);
  std::vector<int> order{0, 1, 2};
  for (int round = 0; round < runs; ++round) {
    std::shuffle(order.begin(), order.end(), random);
    for (const int which : order) {
      const Run run = Spawn(which == 0 ? get : floor);
      if (which == 0) getMs.push_back(run.ms), getKb.push_back(run.peakKb);
      if (which == 1) floorMs.push_back(run.ms), floorKb.push_back(run.peakKb);
      if (which == 2) noiseMs.push_back(run.ms);
    }
  }
  const double getMedian = Median(getMs);
  const double floorMedian = Median(floorMs);
  PrintRow({Format("chvoxctl get start-up to exit / C++ floor (median of %d)", runs), Format("%.2f ms", getMedian),
            Format("%.2f ms C++ floor", floorMedian), getMedian / floorMedian, "<= 1.2",
            getMedian / floorMedian <= 1.2});
  PrintRow({"chvoxctl get noise: C++ floor / itself", Format("%.2f ms", Median(noiseMs)),
            Format("%.2f ms C++ floor", floorMedian), Median(noiseMs) / floorMedian, "", true});
  const long kb = Median(getKb);
  const long floorKbMedian = Median(floorKb);
  PrintRow({"chvoxctl get peak RSS / C++ floor", Format("%ld kB", kb), Format("%ld kB C++ floor", floorKbMedian),
            static_cast<double>(kb) / static_cast<double>(floorKbMedian), "", true});

  // A script that reads a setting a thousand times, one process each.
  const auto [loopMs, floorLoopMs] = LoopsMs(get, floor, loop);
  PrintRow({Format("%d chvoxctl gets in a loop / the floor's loop", loop), Format("%.0f ms", loopMs),
            Format("%.0f ms C++ floor", floorLoopMs), loopMs / floorLoopMs, "<= 1.2", loopMs / floorLoopMs <= 1.2});

  // The same gets in one process, through the commands library: what the
  // program's own work costs once the process exists.
  chvox::PosixFileSystem files;
  std::istringstream in;
  std::ostringstream out;
  std::ostringstream err;
  chvox::ctl::Environment environment{files, [](std::chrono::milliseconds) {}, in, out, err};  // get never waits
  const std::vector<std::string> arguments{"-C", directory.string(), "get", "fgText"};
  const auto start = Clock::now();
  for (int i = 0; i < loop; ++i) chvox::ctl::RunCtl(arguments, environment);
  const double inProcessUs = std::chrono::duration<double, std::micro>(Clock::now() - start).count() / loop;
  PrintRow({Format("one get in-process (library, %d in a loop) / one floor run", loop), Format("%.1f us", inProcessUs),
            Format("%.0f us C++ floor run", floorLoopMs * 1000 / loop), std::nan(""), "", true});
  std::filesystem::remove_all(directory);
  return 0;
}
