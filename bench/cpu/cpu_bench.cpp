// CPU per key: a scripted session of several thousand keys through every
// screen with its render step, against rendering one full screen from scratch
// with the same renderer, and against the same session without rendering.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "console/ansi/key_decoder.h"
#include "cpu/session.h"
#include "report.h"

namespace chvox::bench {
namespace {

constexpr int kRounds = 30;

const std::vector<Key>& Keys() {
  static const std::vector<Key> keys = SessionKeys(kRounds);
  return keys;
}

void SessionWithRender(benchmark::State& state) {
  size_t bytes = 0;
  while (state.KeepRunning()) {
    RenderingDevice device(Keys());
    RunSession(device);
    bytes += device.BytesRendered();
  }
  benchmark::DoNotOptimize(bytes);
  state.counters["keys"] = static_cast<double>(Keys().size());
}

void SessionWithoutRender(benchmark::State& state) {
  while (state.KeepRunning()) {
    ScriptedDevice device;
    for (Key key : Keys()) device.Press(key);
    RunSession(device);
    benchmark::DoNotOptimize(device.PresentCount());
  }
  state.counters["keys"] = static_cast<double>(Keys().size());
}

// What a renderer that repainted everything would pay for every key.
void FullFrame(benchmark::State& state) {
  static const Cells cells = FloorCells();
  Renderer renderer(XtermCapabilities());
  size_t bytes = 0;
  while (state.KeepRunning()) {
    renderer.Resize(kColumns, kRows);  // forget what the terminal shows
    bytes += renderer.Render(Frame{cells, 1, 1}).size();
  }
  benchmark::DoNotOptimize(bytes);
}

// The key decoder on 1 MiB of input in the terminal's reads of 4096 bytes,
// every key taken as it comes: typed text, the same text pasted, and an
// escape sequence that never ends.
std::string DecoderInput(std::string_view start, char filler) {
  std::string input(start);
  input.resize(size_t{1} << 20, filler);
  return input;
}

void Decode(benchmark::State& state, const std::string& input) {
  size_t keys = 0;
  while (state.KeepRunning()) {
    KeyDecoder decoder;
    for (size_t at = 0; at < input.size(); at += 4096) {
      decoder.Feed(std::string_view(input).substr(at, 4096));
      while (decoder.Take()) ++keys;
    }
    decoder.TimedOut();
  }
  benchmark::DoNotOptimize(keys);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size()));
}

void DecodeTypedText(benchmark::State& state) {
  static const std::string input = DecoderInput("", 'x');
  Decode(state, input);
}
void DecodePaste(benchmark::State& state) {
  static const std::string input = DecoderInput("\x1b[200~", 'x');
  Decode(state, input);
}
void DecodeEndlessSequence(benchmark::State& state) {
  static const std::string input = DecoderInput("\x1b[", '1');
  Decode(state, input);
}

BENCHMARK(SessionWithRender)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(SessionWithoutRender)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(FullFrame)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(DecodeTypedText)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(DecodePaste)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(DecodeEndlessSequence)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// Keeps the medians for the table and shows the usual report on standard error.
class MedianCollector : public benchmark::ConsoleReporter {
 public:
  MedianCollector() : ConsoleReporter(isatty(STDERR_FILENO) ? OO_Defaults : OO_Tabular) {}

  std::map<std::string, double> cpuNs;  // per iteration

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
        cpuNs[run.run_name.function_name] =
            run.GetAdjustedCPUTime() * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

void CheckSession() {
  RenderingDevice device(Keys());
  RunSession(device);
  if (device.Beeps() != 0 || !device.EndedWithScript()) {
    std::fprintf(stderr, "the scripted session no longer fits the screens (%d beeps)\n", device.Beeps());
    std::exit(1);
  }
}

}  // namespace
}  // namespace chvox::bench

int main(int argc, char** argv) {
  using namespace chvox::bench;
  CheckSession();
  // Repetitions of the three benchmarks take turns, so the machine's noise
  // falls on each alike.
  std::vector<char*> args(argv, argv + argc);
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  args.push_back(interleave.data());
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  MedianCollector collector;
  collector.SetOutputStream(&std::cerr);
  collector.SetErrorStream(&std::cerr);
  benchmark::RunSpecifiedBenchmarks(&collector);

  const double keys = static_cast<double>(Keys().size());
  const double perKey = collector.cpuNs["SessionWithRender"] / keys;
  const double perKeyCore = collector.cpuNs["SessionWithoutRender"] / keys;
  const double fullFrame = collector.cpuNs["FullFrame"];
  PrintRow({Format("CPU per key, %.0f-key session with render / full-screen render", keys),
            Format("%.2f us/key", perKey / 1000), Format("%.2f us full frame", fullFrame / 1000), perKey / fullFrame,
            "", true});
  PrintRow({"CPU per key without the render step / with it", Format("%.2f us/key", perKeyCore / 1000),
            Format("%.2f us/key with render", perKey / 1000), perKeyCore / perKey, "", true});
  // Per byte of the 1 MiB inputs; an endless sequence must cost no more than text.
  const double mebibyte = 1 << 20;
  const double typed = collector.cpuNs["DecodeTypedText"] / mebibyte;
  const double pasted = collector.cpuNs["DecodePaste"] / mebibyte;
  const double endless = collector.cpuNs["DecodeEndlessSequence"] / mebibyte;
  PrintRow({"key decoder CPU per byte, 1 MiB endless escape sequence / typed text", Format("%.2f ns/B", endless),
            Format("%.2f ns/B typed text", typed), endless / typed, "<= 1.0", endless <= typed});
  PrintRow({"key decoder CPU per byte, 1 MiB bracketed paste / typed text", Format("%.2f ns/B", pasted),
            Format("%.2f ns/B typed text", typed), pasted / typed, "", true});
  return 0;
}
