// chvoxctl's start-up and a script's loop of gets, each against the C++ floor
// (floors/floor_get.cpp) and git config --get measured in the same run, with
// what the start of any process and of the C++ runtime alone cost beside them.
//   bench_ctl CHVOXCTL FLOOR_GET FLOOR_EMPTY_C FLOOR_EMPTY_CXX CHVOXCTL_STATIC_RUNTIME [RUNS] [LOOP]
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
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "ctl/commands.h"
#include "posix/posix_file_system.h"
#include "report.h"
#include "settings/posix/posix_storage.h"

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

// The program `name` as the shell would find it on PATH.
std::string Which(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string_view rest = path != nullptr ? path : "/usr/bin:/bin";
  while (!rest.empty()) {
    const size_t colon = std::min(rest.find(':'), rest.size());
    const std::filesystem::path candidate = std::filesystem::path(rest.substr(0, colon)) / name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
    rest.remove_prefix(std::min(colon + 1, rest.size()));
  }
  std::fprintf(stderr, "bench_ctl: %s is not on PATH\n", name.c_str());
  std::exit(1);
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
  if (argc < 6) {
    std::fprintf(
        stderr,
        "usage: bench_ctl CHVOXCTL FLOOR_GET FLOOR_EMPTY_C FLOOR_EMPTY_CXX CHVOXCTL_STATIC_RUNTIME [RUNS] [LOOP]\n");
    return 2;
  }
  const int runs = argc > 6 ? std::atoi(argv[6]) : 101;
  const int loop = argc > 7 ? std::atoi(argv[7]) : 1000;
  const std::filesystem::path directory =
      std::filesystem::temp_directory_path() / ("bench-ctl-" + std::to_string(getpid()));
  std::filesystem::create_directories(directory);
  const std::string file = (directory / "CHVOX.CFG").string();
  const std::vector<std::string> get{argv[1], "-C", directory.string(), "get", "fgText"};
  const std::vector<std::string> floor{argv[2], file};
  Spawn({argv[1], "-C", directory.string(), "reset"});
  // The same setting in a repository's configuration, for git config --get.
  const std::string git = Which("git");
  Spawn({git, "init", "-q", directory.string()});
  Spawn({git, "-C", directory.string(), "config", "chvox.fgtext", "13"});
  const std::vector<std::vector<std::string>> programs{
      get,
      floor,
      floor,  // the floor again: how far two runs of one program differ
      {git, "-C", directory.string(), "config", "--get", "chvox.fgtext"},
      {argv[3]},
      {argv[4]},
      {argv[5], "-C", directory.string(), "get", "fgText"},
  };
  enum : size_t { kGet, kFloor, kNoise, kGit, kEmptyC, kEmptyCxx, kStaticRuntime };
  for (const size_t which : {kGet, kFloor, kGit, kStaticRuntime}) {
    if (Spawn(programs[which]).out != "13\n") {
      std::fprintf(stderr, "%s does not print the setting as chvoxctl get does\n", programs[which][0].c_str());
      return 1;
    }
  }

  // Each round runs them all in a new random order.
  std::vector<std::vector<double>> ms(programs.size());
  std::vector<long> getKb, floorKb;
  std::mt19937 random(12345);
  std::vector<size_t> order(programs.size());
  std::iota(order.begin(), order.end(), 0);
  for (int round = 0; round < runs; ++round) {
    std::shuffle(order.begin(), order.end(), random);
    for (const size_t which : order) {
      const Run run = Spawn(programs[which]);
      ms[which].push_back(run.ms);
      if (which == kGet) getKb.push_back(run.peakKb);
      if (which == kFloor) floorKb.push_back(run.peakKb);
    }
  }
  const auto median = [&ms](size_t which) { return Median(ms[which]); };
  const auto row = [&median](const std::string& figure, size_t which, size_t reference, const std::string& name,
                             double target) {
    const double ratio = median(which) / median(reference);
    PrintRow({figure, Format("%.2f ms", median(which)), Format("%.2f ms ", median(reference)) + name, ratio,
              target > 0 ? Format("<= %.1f", target) : "", target <= 0 || ratio <= target});
  };
  row(Format("chvoxctl get start-up to exit / C++ floor (median of %d)", runs), kGet, kFloor, "C++ floor", 1.2);
  row("chvoxctl get noise: C++ floor / itself", kNoise, kFloor, "C++ floor", 0);
  row("chvoxctl get / git config --get", kGet, kGit, "git config --get", 1.0);
  row("C++ runtime alone (empty C++ program) / git config --get", kEmptyCxx, kGit, "git config --get", 0);
  row("C++ runtime alone / empty C program", kEmptyCxx, kEmptyC, "empty C program", 0);
  row("chvoxctl get, C++ runtime linked in (not shipped) / git config --get", kStaticRuntime, kGit, "git config --get",
      0);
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
  chvox::PosixStorage storage(files);
  std::istringstream in;
  std::ostringstream out;
  std::ostringstream err;
  chvox::ctl::Environment environment{storage, [](std::chrono::milliseconds) {}, in, out, err};  // get never waits
  const std::vector<std::string> arguments{"-C", directory.string(), "get", "fgText"};
  const auto start = Clock::now();
  for (int i = 0; i < loop; ++i) chvox::ctl::RunCtl(arguments, environment);
  const double inProcessUs = std::chrono::duration<double, std::micro>(Clock::now() - start).count() / loop;
  PrintRow({Format("one get in-process (library, %d in a loop) / one floor run", loop), Format("%.1f us", inProcessUs),
            Format("%.0f us C++ floor run", floorLoopMs * 1000 / loop), std::nan(""), "", true});
  std::filesystem::remove_all(directory);
  return 0;
}
