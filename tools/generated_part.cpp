/*
 * Compares or replaces the marked part of a file. Both modes read the whole file and work on the
 * same range, so a check passes just when an update would leave the content unchanged.
 */
#include "generated_part.h"

#include <fstream>
#include <iostream>
#include <iterator>

namespace {

bool ReadFile(const std::string& path, std::string& content) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  content.assign(std::istreambuf_iterator<char>(in), {});
  return true;
}

int Fail(const PartMarks& part, const std::string& message) {
  std::cerr << part.tool << ": " << message << '\n';
  return 2;
}

}  // namespace

int UpdateOrCheck(const PartMarks& part, std::string_view mode, const std::string& path, const std::string& generated) {
  if (mode != "--update" && mode != "--check") {
    return Fail(part, "usage: " + std::string(part.tool) + " [--update FILE | --check FILE]");
  }
  std::string document;
  if (!ReadFile(path, document)) return Fail(part, "cannot read " + path);
  const size_t begin = document.find(part.begin);
  // Searching from the begin mark passes over an end mark that stands earlier in the file.
  const size_t end = document.find(part.end, begin == std::string::npos ? 0 : begin);
  if (begin == std::string::npos || end == std::string::npos) return Fail(part, path + " has no generated part");
  // Covers both marks: begin at 10, end at 50 and an end mark of 5 bytes give 45.
  const size_t length = end + part.end.size() - begin;
  if (mode == "--check") {
    if (document.compare(begin, length, generated) == 0) return 0;
    std::cerr << part.tool << ": " << part.what << " in " << path << " differ from the program's; run " << part.tool
              << " --update " << path << '\n';
    return 1;
  }
  document.replace(begin, length, generated);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << document;
  // The flush brings out buffered write errors; a failed open is reported here too, since the
  // stream has already failed.
  return out.flush() ? 0 : Fail(part, "cannot write " + path);
}
