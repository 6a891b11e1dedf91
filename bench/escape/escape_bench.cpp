// Escape to the answered screen: chvoxcfg in two pseudo-terminals side by
// side, one that speaks the progressive keyboard protocol (Escape comes as
// CSI 27 u, which leaves nothing pending) and one that does not (a lone ESC,
// which the program holds for the rest of a key's sequence). In rounds that
// take turns, each opens the text colour screen, then its Escape is timed
// from the write until the menu shows.
//   bench_escape CHVOXCFG [ROUNDS]
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "menu_session.h"
#include "report.h"

namespace chvox::bench {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using e2e::Screen;
using e2e::Session;

constexpr double kTargetMs = 5;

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
  const std::optional<ProgramAndRounds> command = ReadProgramAndRounds(argc, argv, 21);
  if (!command) return 2;
  const auto& [program, rounds] = *command;
  const std::array terminals{Terminal{"with the keyboard protocol", true, "\x1b[27u"},
                             Terminal{"without it", false, "\x1b"}};
  std::vector<std::unique_ptr<MenuSession>> menus;
  for (const Terminal& terminal : terminals) {
    chvox::e2e::LaunchOptions options;
    options.keyboardProtocol = terminal.keyboardProtocol;
    menus.push_back(std::make_unique<MenuSession>(program, options));
    if (!menus.back()->AtMenu()) {
      std::fprintf(stderr, "no menu %s\n", terminal.name);
      return 1;
    }
  }
  Session& first = menus[0]->session();
  if (!first.WaitUntil([&](const Screen&) { return first.Keyboard()->AlternateDepth() == 1; })) {
    std::fprintf(stderr, "the keyboard protocol's flag was never pushed\n");
    return 1;
  }
  std::array<std::vector<double>, terminals.size()> times;
  for (int round = 0; round < rounds; ++round) {
    // Which goes first alternates from round to round.
    for (size_t k = 0; k < terminals.size(); ++k) {
      const size_t i = (k + static_cast<size_t>(round)) % terminals.size();
      const double ms = TimedEscape(menus[i]->session(), terminals[i]);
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
  for (const auto& menu : menus) {
    menu->session().SendBytes("\x1b[27u");
    menu->session().WaitExit();
  }
  return 0;
}
