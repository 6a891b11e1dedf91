/*
 * Checks how ReadCommandLine turns an argument list into one of three requests: edit a file, print
 * a text or refuse to start. Each test sends its lists through the fixture's Read, and Describe
 * flattens the answer to one string whose first word is the kind, so a single comparison covers
 * both kind and content. The operands are looked up in a real scratch directory, which the fixture
 * fills before each test.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "posix/posix_file_system.h"
#include "settings/posix/posix_storage.h"
#include "support/scratch_directory.h"

namespace chvox {
namespace {

// Runs in a directory of its own holding boards/two/, a link to it and a
// plain file, so that an operand's kind is the file system's answer.
class CommandLineTest : public testing::Test {
 protected:
  // The members are built before this body runs, so the scratch directory is already entered and
  // these relative names land in it.
  CommandLineTest() {
    std::filesystem::create_directories("boards/two");
    std::filesystem::create_directory_symlink("boards/two", "two-link");
    // The link exists but its target does not, so the operand must come out as a file to edit and
    // not as a directory.
    std::filesystem::create_symlink("nowhere", "dangling");
    // The temporary stream creates the empty file and closes it at once.
    std::ofstream("plain.cfg");
  }

  // The version is made up, so the expected text cannot match by chance with a real one.
  StartRequest Read(const std::vector<std::string>& arguments) { return ReadCommandLine(arguments, "9.8.7", storage_); }

  // Declared first, so it is entered before the others are built and left after they are gone;
  // storage_ needs files_ before it for the same reason.
  test::ScratchDirectory scratch_{test::ScratchDirectory::Enter::Yes};
  PosixFileSystem files_;
  PosixStorage storage_{files_};
};

std::string Describe(const StartRequest& start) {
  if (const auto* edit = std::get_if<EditFile>(&start)) return "edit " + edit->path;
  if (const auto* text = std::get_if<PrintText>(&start)) return "print " + text->text;
  // The last kind left; std::get throws if the request holds something else.
  return "refuse " + std::get<RefuseStart>(start).message;
}

TEST_F(CommandLineTest, HelpOrVersionAskForTheirTextWhereverTheyStand) {
  const StartRequest help = Read({"--help"});
  ASSERT_TRUE(std::holds_alternative<PrintText>(help)) << Describe(help);
  const std::string& text = std::get<PrintText>(help).text;
  EXPECT_TRUE(text.starts_with("Usage: chvoxcfg [-C DIR] [-f FILE | FILE | DIR]\n")) << text;
  // Every line fits the 80 columns the program itself needs.
  for (size_t start = 0, end = 0; start < text.size(); start = end + 1) {
    end = text.find('\n', start);
    // The newline is not counted, so a line of exactly 80 passes.
    EXPECT_LE(end - start, 80U) << text.substr(start, end - start);
  }
  // Help wins over a later --version and over two operands, which would be refused without it.
  // "-hh" and "-help" show that the first h of a cluster is enough.
  const std::vector<std::vector<std::string>> helps = {
      {"-h"}, {"-hh"}, {"-help"}, {"--help", "--version"}, {"a", "b", "--help"}, {"-C", "boards", "--help"}};
  for (const std::vector<std::string>& arguments : helps) {
    EXPECT_EQ(Describe(Read(arguments)), Describe(help)) << testing::PrintToString(arguments);
  }
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{"--version"}, {"--vers"}, {"--version", "x"}, {"-f", "-", "--version"}}) {
    EXPECT_EQ(Describe(Read(arguments)), "print chvoxcfg 9.8.7\n") << testing::PrintToString(arguments);
  }
}

struct EditCase {
  std::vector<std::string> arguments;
  const char* path;
};

// chvoxctl's -C and -f, and one operand: a file, or a directory for the
// CHVOX.CFG in it; a name that does not exist yet is a file to create.
TEST_F(CommandLineTest, TheOptionsAndTheOperandNameTheFileToEdit) {
  // Each -C starts from the one before, so boards, "" and two give boards/two, while an absolute
  // one replaces what came earlier. The last -f wins. An operand is looked up under -C even when
  // it stands before it, and after "--" a leading dash is part of the name.
  const std::vector<EditCase> cases = {
      {{}, "CHVOX.CFG"},
      {{"-C", "boards"}, "boards/CHVOX.CFG"},
      {{"-C", "boards", "-C", "", "-C", "two"}, "boards/two/CHVOX.CFG"},
      {{"-C", "boards", "-C", "/srv/board2"}, "/srv/board2/CHVOX.CFG"},
      {{"--directory=boards"}, "boards/CHVOX.CFG"},
      {{"-f", "alt.cfg"}, "alt.cfg"},
      {{"-C", "boards", "--file", "alt.cfg"}, "boards/alt.cfg"},
      {{"-f", "first.cfg", "-f", "second.cfg"}, "second.cfg"},
      {{"-C", "boards", "-f", "/srv/board2/CHVOX.CFG"}, "/srv/board2/CHVOX.CFG"},
      {{"-f", "boards"}, "boards"},  // -f names a file, as chvoxctl's does
      {{"plain.cfg"}, "plain.cfg"},
      {{"new.cfg"}, "new.cfg"},
      {{"dangling"}, "dangling"},
      {{"boards/two"}, "boards/two/CHVOX.CFG"},
      {{"boards/two/"}, "boards/two/CHVOX.CFG"},
      {{"two-link"}, "two-link/CHVOX.CFG"},
      {{"."}, "./CHVOX.CFG"},
      {{"-C", "boards", "two"}, "boards/two/CHVOX.CFG"},
      {{"two", "-C", "boards"}, "boards/two/CHVOX.CFG"},
      {{"-C", "boards", "two/alt.cfg"}, "boards/two/alt.cfg"},
      {{"/srv/board2/CHVOX.CFG"}, "/srv/board2/CHVOX.CFG"},
      {{"--", "-x"}, "-x"},
      {{"CHVOX.CFG"}, "CHVOX.CFG"},
  };
  for (const EditCase& c : cases) {
    EXPECT_EQ(Describe(Read(c.arguments)), std::string("edit ") + c.path) << testing::PrintToString(c.arguments);
  }
}

struct RefusalCase {
  std::vector<std::string> arguments;
  // Only the beginning of the message, so a row may stop before the hint that follows.
  const char* reason;
};

// Each refusal is one line on standard error: the reason, and where to read
// more.
TEST_F(CommandLineTest, WhatCannotNameOneFileToSaveIsRefused) {
  // The first argument at fault is the one named: "a", "b", "c" complains of 'b'. Control bytes
  // must not reach the terminal raw: an unknown option is quoted by its letter alone, and an
  // operand has them spelled out, as \x1B for the escape byte.
  const std::vector<RefusalCase> cases = {
      {{"--bogus"}, "unknown option '--bogus' (chvoxcfg --help lists them)"},
      {{"--HELP"}, "unknown option '--HELP'"},
      {{"-V"}, "unknown option '-V'"},
      {{"-x\x1b[2J"}, "unknown option '-x'"},
      {{"plain.cfg", "--bogus"}, "unknown option '--bogus'"},
      {{"--version="}, "option '--version' takes no value"},
      {{"-C"}, "option '-C' needs a value"},
      {{"-f"}, "option '-f' needs a value"},
      {{"-f", ""}, "option '-f' needs a file name, not an empty one (see chvoxcfg --help)"},
      {{"a", "b"}, "unexpected argument 'b': the editor edits one file (see chvoxcfg --help)"},
      {{"a", "b", "c"}, "unexpected argument 'b'"},
      {{"a", "\x1b]0;title\a"}, "unexpected argument '\\x1B]0;title\\x07'"},
      {{"boards", "-f", "-"}, "-f - would read standard input; the editor needs a file to save (see"},
      {{"-f", "-"}, "-f - would read standard input"},
      {{"-"}, "'-' would be standard input; the editor needs a file to save (see chvoxcfg --help)"},
      {{"-C", "boards", "-"}, "'-' would be standard input"},
      {{"-f", "alt.cfg", "plain.cfg"}, "-f and 'plain.cfg' both name the file to edit; give one (see"},
      {{""}, "the file to edit needs a name, not an empty one (see chvoxcfg --help)"},
  };
  for (const RefusalCase& c : cases) {
    const std::string got = Describe(Read(c.arguments));
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    EXPECT_TRUE(got.starts_with(std::string("refuse chvoxcfg: ") + c.reason)) << got;
    EXPECT_NE(got.find("chvoxcfg --help"), std::string::npos) << got;
    // The first newline must also be the last character, which rules out both a second line and a
    // missing end.
    EXPECT_EQ(got.find('\n'), got.size() - 1) << got;
  }
}

}  // namespace
}  // namespace chvox
