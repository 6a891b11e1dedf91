/*
 * Reads a benchmark's program path and round count from the command line, and starts a program in
 * its own directory, waiting until its menu shows.
 */
#include "menu_session.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <utility>

namespace chvox::bench {
namespace {

e2e::LaunchOptions In(const e2e::ScratchDirectory& directory, const std::string& program, e2e::LaunchOptions options) {
  options.program = program;
  options.directory = directory.path();
  return options;
}

}  // namespace

bool MenuShown(const e2e::Screen& screen) { return screen.Text(1, 10, 24) == "   [ESC] exits and saves"; }

std::optional<ProgramAndRounds> ReadProgramAndRounds(int argc, char** argv, int defaultRounds) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s CHVOXCFG [ROUNDS]\n", argv[0]);
    return std::nullopt;
  }
  return ProgramAndRounds{std::filesystem::absolute(argv[1]).string(), argc > 2 ? std::atoi(argv[2]) : defaultRounds};
}

// Members are initialised in declaration order: directory_ must stay declared before session_,
// whose options take its path, and session_ before atMenu_, which waits on it.
MenuSession::MenuSession(const std::string& program, e2e::LaunchOptions options)
    : session_(In(directory_, program, std::move(options))), atMenu_(session_.WaitUntil(MenuShown)) {}

}  // namespace chvox::bench
