// The fixed work that scripts/bench.sh counts instructions of under callgrind,
// collecting only inside the two Measured* functions:
//   bench_callgrind session ROUNDS   the scripted session with its render step
//   bench_callgrind frames COUNT     full screens rendered from scratch
// Prints how many keys or frames the counted part handled.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cpu/session.h"

namespace chvox::bench {

[[gnu::noinline]] size_t MeasuredSession(const std::vector<Key>& keys) {
  RenderingDevice device(keys);
  RunSession(device);
  return device.BytesRendered();
}

[[gnu::noinline]] size_t MeasuredFrames(const Cells& cells, int count) {
  Renderer renderer(XtermCapabilities());
  size_t bytes = 0;
  for (int i = 0; i < count; ++i) {
    renderer.Resize(kColumns, kRows);
    bytes += renderer.Render(Frame{cells, 1, 1}).size();
  }
  return bytes;
}

}  // namespace chvox::bench

int main(int argc, char** argv) {
  using namespace chvox::bench;
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s session ROUNDS | frames COUNT\n", argv[0]);
    return 2;
  }
  const int n = std::atoi(argv[2]);
  if (std::strcmp(argv[1], "session") == 0) {
    const std::vector<chvox::Key> keys = SessionKeys(n);
    const size_t bytes = MeasuredSession(keys);
    std::printf("%zu keys %zu bytes\n", keys.size(), bytes);
  } else {
    const chvox::Cells cells = FloorCells();
    const size_t bytes = MeasuredFrames(cells, n);
    std::printf("%d frames %zu bytes\n", n, bytes);
  }
  return 0;
}
