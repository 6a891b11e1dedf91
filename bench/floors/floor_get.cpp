// The C++ floor for `chvoxctl get`: a C++20 program built and linked as
// chvoxctl is (libstdc++, the same flags) that reads CHVOX.CFG and prints one
// setting, the text colour of bulletin text, through iostreams, and nothing
// more: what this language and its library cost before any program logic.
//   floor_get FILE
#include <cstdint>
#include <fstream>
#include <iostream>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::ifstream in(argv[1], std::ios::binary);
  char record[343] = {};
  if (!in.read(record, sizeof record)) return 4;
  const auto fgText = static_cast<int16_t>(static_cast<uint8_t>(record[149]) | static_cast<uint8_t>(record[150]) << 8);
  std::cout << fgText << '\n';
  return 0;
}
