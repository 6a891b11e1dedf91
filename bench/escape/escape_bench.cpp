// Escape to the answered screen: chvoxcfg in two pseudo-terminals side by
// side, one that speaks the progressive keyboard protocol (Escape comes as
// CSI 27 u, which leaves nothing pending) and one that does not (a lone ESC,
// which the program holds for the rest of a key's sequence). In rounds that
// take turns, each opens the text colour screen, then its Escape is timed
// from the write until the menu shows.
//   bench_escape CHVOXCFG [ROUNDS]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "harness.h"
#include "report.h"

namespace chvox::bench {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using e2e::Screen;
using e2e::Session;

constexpr double kTargetMs = 5;

bool MenuShown(const Screen& s) { return s.Text(1, 10, 24) == "   [ESC] exits and saves"; }
bool ColourScreenShown(const Screen& s) { return s.Text(1, 1, 20) == " Textcolor config..."; }

struct Terminal {
  const char* name;
  bool keyboardProtocol;
  std::string escape;  // what the terminal sends for the Escape key
};

// One timed Escape, in milliseconds; negative when the menu never showed.
double TimedEscape(Session& session, const Terminal& terminal) {
  session.SendBytes("3");
  if (!session.WaitUntil(ColourScreenShown)) return -1;
  // Whatever the screen still sends arrives before the clock starts.
  session.Pump(20ms);
  const Clock::time_point start = Clock::now();
  session.SendBytes(terminal.escape);
  if (!session.WaitUntil(MenuShown)) return -1;
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace
}  // namespace chvox::bench

int main(int argc, char** argv) {
  using namespace chvox::bench;
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s CHVOXCFG [ROUNDS]\n", argv[0]);
    return 2;
  }
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 21;
  const std::string program = std::filesystem::absolute(argv[1]).string();
  const std::array terminals{Terminal{"with the keyboard protocol", true, "\x1b[27u"},
                             Terminal{"without it", false, "\x1b"}};
  std::vector<chvox::e2e::ScratchDirectory> directories(terminals.size());
  std::vector<std::unique_ptr<Session>> sessions;
  for (size_t i = 0; i < terminals.size(); ++i) {
    chvox::e2e::LaunchOptions options;
    options.program = program;
    options.directory = directories[i].path();
    options.keyboardProtocol = terminals[i].keyboardProtocol;
    sessions.push_back(std::make_unique<Session>(options));
    if (!sessions.back()->WaitUntil(MenuShown)) {
      std::fprintf(stderr, "no menu %s\n", terminals[i].name);
      return 1;
    }
  }
  if (!sessions[0]->WaitUntil([&](const Screen&) { return sessions[0]->Keyboard()->AlternateDepth() == 1; })) {
    std::fprintf(stderr, "the keyboard protocol's flag was never pushed\n");
    return 1;
  }
  std::array<std::vector<double>, terminals.size()> times;
  for (int round = 0; round < rounds; ++round) {
    // Which goes first alternates from round to round.
    for (size_t k = 0; k < terminals.size(); ++k) {
      const size_t i = (k + static_cast<size_t>(round)) % terminals.size();
      const double ms = TimedEscape(*sessions[i], terminals[i]);
      if (ms < 0) {
        std::fprintf(stderr, "Escape %s never showed the menu\n", terminals[i].name);
        return 1;
      }
      times[i].push_back(ms);
    }
  }
  const double protocol = Median(times[0]);
  const double legacy = Median(times[1]);
  PrintRow({Format("Escape to the menu, terminal with the keyboard protocol / without it (median of %d)", rounds),
            Format("%.2f ms", protocol), Format("%.2f ms without the protocol (the 75 ms wait)", legacy),
            protocol / legacy, "<= 5 ms", protocol <= kTargetMs});
  for (const auto& session : sessions) {
    session->SendBytes("\x1b[27u");
    session->WaitExit();
  }
  return 0;
}
