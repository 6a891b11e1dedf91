#pragma once
// A part of a checked-in file that a tool writes from the program's own code,
// between a begin and an end line, so the file cannot drift from the code.
#include <string>
#include <string_view>

struct PartMarks {
  std::string_view tool;   // the tool's name, for its messages
  std::string_view begin;  // the line that opens the part, with its line feed
  std::string_view end;    // the line that closes it
  std::string_view what;   // what the part holds, for the stale message
};

// Runs `TOOL --update FILE` (replace the part of FILE by `generated`) or
// `TOOL --check FILE` (exit 1 when it differs); 2 for a usage or file error.
// `generated` runs from the begin line to the end line, both included.
int UpdateOrCheck(const PartMarks& part, std::string_view mode, const std::string& path, const std::string& generated);
