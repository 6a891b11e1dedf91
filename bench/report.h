#pragma once
// One line of the benchmark table. Every benchmark program prints its rows in
// this form on standard output; scripts/bench.sh gathers them into one table.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace chvox::bench {

struct Row {
  std::string figure;
  std::string measured;
  std::string reference;  // what the figure is measured against, in the same run
  double ratio = 0;       // measured / reference; NaN when the reference is 0
  std::string target;     // e.g. "<= 1.3", or empty when none is set
  bool met = true;
};

inline void PrintRow(const Row& row) {
  char ratio[32] = "n/a";
  if (!std::isnan(row.ratio)) std::snprintf(ratio, sizeof ratio, "%.2f", row.ratio);
  std::printf("ROW\t%s\t%s\t%s\t%s\t%s\t%s\n", row.figure.c_str(), row.measured.c_str(), row.reference.c_str(), ratio,
              row.target.empty() ? "-" : row.target.c_str(), row.target.empty() ? "-" : (row.met ? "yes" : "NO"));
  std::fflush(stdout);
}

// The median of a benchmark's rounds (of an even count, the mean of the two
// in the middle).
inline double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// printf into a std::string, for the figures' texts.
template <typename... Args>
std::string Format(const char* format, Args... args) {
  char text[256];
  std::snprintf(text, sizeof text, format, args...);
  return text;
}

}  // namespace chvox::bench
