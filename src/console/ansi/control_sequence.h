#pragma once
// The control sequences the renderer builds: CSI, its parameters, its final byte.
#include <string>
#include <string_view>

namespace chvox {

inline std::string Csi(std::string_view parameter, char final) {
  std::string out = "\x1b[";
  out += parameter;
  out += final;
  return out;
}

}  // namespace chvox
