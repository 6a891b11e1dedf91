#pragma once
// getopt_long over a program's words, as both programs read their command
// lines: the words held writable for its run, and a refused option named as
// the user wrote it.
#include <getopt.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace chvox {

// getopt_long takes a writable argv; these strings stay alive for its run.
class Argv {
 public:
  Argv(std::string_view program, std::span<const std::string> arguments);
  int Count() const { return static_cast<int>(strings_.size()); }
  char** Get() { return pointers_.data(); }

 private:
  std::vector<std::string> strings_;
  std::vector<char*> pointers_;
};

// What is wrong with the option getopt_long just refused (`result` '?' or
// ':'), naming it as the user wrote it: getopt's optopt is a long option's
// internal number, and for a letter in a cluster the word is not yet passed.
std::string RefusedOption(char** argv, int result, std::span<const option> longOptions);

}  // namespace chvox
