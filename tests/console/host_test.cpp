#include "console/host.h"

#include <gtest/gtest.h>

#include "support/scripted_device.h"

namespace chvox {
namespace {

// The program's life on a host: the screen is given back once, with the
// farewell of a run that came to its end, or with what ended it early.
TEST(RunOnHost, GivesTheScreenBackWithTheClosingLinesOfEveryEnd) {
  struct Case {
    const char* name;
    std::function<ProgramExit(Console&)> run;
    ProgramExit expected;
  };
  const Case cases[] = {
      {"ToItsEnd",
       [](Console& c) {
         c.WriteText(" Bye for now... \r\n");
         return ProgramExit{0, "", "a warning\n"};
       },
       {0, " Bye for now...\n", "a warning\n"}},
      {"ItsOwnLinesAfterTheFarewell",
       [](Console& c) {
         c.WriteText("one\r\ntwo\r\n");
         return ProgramExit{3, "more\n", ""};
       },
       {3, "one\ntwo\nmore\n", ""}},
      {"CtrlBreak",
       [](Console& c) {
         c.WriteText("never shown\r\n");
         c.ReadKeyCode();
         return ProgramExit{};
       },
       {255, "^C\n", ""}},
      {"AFatalError",
       [](Console& c) -> ProgramExit {
         c.WriteText("never shown\r\n");
         EndProgram(101, "Runtime error 101 at X.\n", "why\n");
       },
       {101, "Runtime error 101 at X.\n", "why\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedDevice host;
    host.Break();
    Console console(host.device());
    const ProgramExit end = RunOnHost(host, console, [&] { return c.run(console); });
    EXPECT_EQ(end.status, c.expected.status);
    EXPECT_EQ(end.standardOutput, c.expected.standardOutput);
    EXPECT_EQ(end.standardError, c.expected.standardError);
    EXPECT_EQ(host.ClosingLines(), c.expected.standardOutput);
  }
}

}  // namespace
}  // namespace chvox
