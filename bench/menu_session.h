#pragma once
// chvoxcfg on a pseudo-terminal and in a scratch directory of its own,
// brought to its main menu: where the benchmarks that time a key or an end
// of a run start from. And their command line, CHVOXCFG [ROUNDS].
#include <optional>
#include <string>

#include "harness.h"

namespace chvox::bench {

bool MenuShown(const e2e::Screen& screen);

struct ProgramAndRounds {
  std::string program;  // absolute: it starts in a scratch directory
  int rounds = 0;
};
// CHVOXCFG [ROUNDS] read from the command line; nothing, with the usage said
// on standard error, when CHVOXCFG is missing.
std::optional<ProgramAndRounds> ReadProgramAndRounds(int argc, char** argv, int defaultRounds);

class MenuSession {
 public:
  // `options` as the benchmark sets them; the program and the directory are
  // set here.
  MenuSession(const std::string& program, e2e::LaunchOptions options);
  MenuSession(const MenuSession&) = delete;
  MenuSession& operator=(const MenuSession&) = delete;

  // Whether the menu showed within the harness's wait.
  bool AtMenu() const { return atMenu_; }
  e2e::Session& session() { return session_; }

 private:
  e2e::ScratchDirectory directory_;
  e2e::Session session_;
  bool atMenu_;
};

}  // namespace chvox::bench
