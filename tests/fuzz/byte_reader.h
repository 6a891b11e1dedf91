#pragma once
// Reads a fuzz input front to back as a script of small fields, so a seed can
// be written by hand and a mutation changes one field. Past the end every
// field reads as zero or empty.
#include <algorithm>
#include <cstdint>
#include <span>
#include <string>

namespace chvox::fuzz {

class ByteReader {
 public:
  explicit ByteReader(std::span<const uint8_t> data) : rest_(data) {}

  bool Empty() const { return rest_.empty(); }

  uint8_t Byte() {
    if (rest_.empty()) return 0;
    const uint8_t b = rest_.front();
    rest_ = rest_.subspan(1);
    return b;
  }

  // Little-endian, as the settings file stores its numbers.
  int16_t Word() {
    const uint8_t low = Byte();
    return static_cast<int16_t>(low | (Byte() << 8));
  }

  std::span<const uint8_t> Bytes(size_t count) {
    const auto taken = rest_.first(std::min(count, rest_.size()));
    rest_ = rest_.subspan(taken.size());
    return taken;
  }

  // A length byte, then that many bytes.
  std::string Text() {
    const auto bytes = Bytes(Byte());
    return std::string(bytes.begin(), bytes.end());
  }

 private:
  std::span<const uint8_t> rest_;
};

}  // namespace chvox::fuzz
