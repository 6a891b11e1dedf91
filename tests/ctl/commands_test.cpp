// chvoxctl's commands, run in-process on a scratch directory: what each prints,
// its exit status, and what it leaves in CHVOX.CFG.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>

#include "ctl/command_table.h"
#include "ctl/ctl_fixture.h"
#include "ctl/text_codec.h"
#include "settings/record_fixture.h"
#include "text/printable.h"

namespace chvox::test {
namespace {

using ::testing::HasSubstr;
using Status = ctl::Status;
using Bytes = std::vector<uint8_t>;

enum class Before { kMissing, kFirstRun };
enum class After { kUntouched, kAbsent };

struct ArgumentCase {
  std::vector<std::string> arguments;
  Before before;
  Status status;
  std::string out;  // a part of standard output ("" for none expected)
  std::string err;  // a part of standard error, one line ("" for none)
  After after;
};

// Usage errors, refused values and missing files: the status, the message,
// and the file neither made nor touched.
TEST(CtlArguments, StatusOutputAndTheFileLeftAlone) {
  const auto missing = Before::kMissing;
  const auto present = Before::kFirstRun;
  const ArgumentCase cases[] = {
      {{}, present, Status::kUsage, "", "no command given", After::kUntouched},
      {{"frob"}, missing, Status::kUsage, "", "unknown command 'frob' (chvoxctl --help", After::kAbsent},
      // The names nearest a mistyped one; letter case alone always.
      {{"lst"}, missing, Status::kUsage, "", "unknown command 'lst'; did you mean 'list'? (", After::kAbsent},
      {{"help", "lst"},
       missing,
       Status::kUsage,
       "",
       "help: unknown command 'lst'; did you mean 'list'?",
       After::kAbsent},
      {{"set", "fgtext=1"},
       missing,
       Status::kUsage,
       "",
       "unknown setting 'fgtext'; did you mean 'fgText'? (",
       After::kAbsent},
      {{"get", "FGTEXT"},
       present,
       Status::kUsage,
       "",
       "unknown setting 'FGTEXT'; did you mean 'fgText'?",
       After::kUntouched},
      {{"get", "xgText"}, present, Status::kUsage, "", "did you mean 'fgText' or 'bgText'?", After::kUntouched},
      {{"--bogus", "list"}, present, Status::kUsage, "", "unknown option '--bogus'", After::kUntouched},
      {{"get", "--bogus", "fgText"}, present, Status::kUsage, "", "get: unknown option '--bogus'", After::kUntouched},
      {{"reset", "--names"}, present, Status::kUsage, "", "reset: unknown option '--names'", After::kUntouched},
      {{"-f"}, present, Status::kUsage, "", "option '-f' needs a value", After::kUntouched},
      {{"--file"}, present, Status::kUsage, "", "option '--file' needs a value", After::kUntouched},
      {{"-f", "", "get", "fgText"}, present, Status::kUsage, "", "option '-f' needs a file name", After::kUntouched},
      {{"--version=3"}, missing, Status::kUsage, "", "option '--version' takes no value", After::kAbsent},
      {{"--help=x"}, missing, Status::kUsage, "", "option '--help' takes no value", After::kAbsent},
      {{"--bogus=1", "list"}, present, Status::kUsage, "", "unknown option '--bogus=1'", After::kUntouched},
      {{"get", "--json=1", "fgText"},
       present,
       Status::kUsage,
       "",
       "get: option '--json' takes no value",
       After::kUntouched},
      {{"get", "--json", "-x\x1b", "fgText"},
       present,
       Status::kUsage,
       "",
       "get: unknown option '-x' (chvoxctl get --help",
       After::kUntouched},
      {{"get"}, present, Status::kUsage, "", "get: missing arguments", After::kUntouched},
      {{"dump", "extra"}, present, Status::kUsage, "", "dump: unexpected argument 'extra'", After::kUntouched},
      {{"get", "fgText", "fgTxt"}, present, Status::kUsage, "", "unknown setting 'fgTxt'", After::kUntouched},
      {{"set", "fgTxt=1"}, missing, Status::kUsage, "", "unknown setting 'fgTxt'", After::kAbsent},
      {{"set", "fgText"}, present, Status::kUsage, "", "set: 'fgText' is not NAME=VALUE", After::kUntouched},
      // NAME VALUE is one name and one value, nothing more.
      {{"set", "fgText", "3", "bgText"},
       present,
       Status::kUsage,
       "",
       "set: 'fgText' is not NAME=VALUE",
       After::kUntouched},
      {{"set", "fgText=3", "4"}, present, Status::kUsage, "", "set: '4' is not NAME=VALUE", After::kUntouched},
      {{"set", "fgtext", "3"},
       missing,
       Status::kUsage,
       "",
       "unknown setting 'fgtext'; did you mean 'fgText'?",
       After::kAbsent},
      {{"set", "fgText", "16"}, missing, Status::kInvalidValue, "", "fgText: invalid value '16'", After::kAbsent},
      {{"get", "-v", "fgText"}, present, Status::kUsage, "", "get: unknown option '-v'", After::kUntouched},
      {{"set", "-x", "fgText=3"}, present, Status::kUsage, "", "set: unknown option '-x'", After::kUntouched},
      // After "--" a word that looks like an option is an operand.
      {{"set", "--json", "--", "-h=1"}, missing, Status::kUsage, "", "unknown setting '-h'", After::kAbsent},
      {{"set", "fgText=1", "fgText=2"}, present, Status::kUsage, "", "fgText is given twice", After::kUntouched},
      {{"set", "fgText=16"}, missing, Status::kInvalidValue, "", "fgText: invalid value '16'", After::kAbsent},
      {{"set", "fgText=3", "bgText=8"},
       present,
       Status::kInvalidValue,
       "",
       "bgText: invalid value '8'",
       After::kUntouched},
      {{"get", "fgText"}, missing, Status::kMissingFile, "", "no such settings file", After::kAbsent},
      {{"list"}, missing, Status::kMissingFile, "", "no such settings file", After::kAbsent},
      {{"dump"}, missing, Status::kMissingFile, "", "no such settings file", After::kAbsent},
      {{"check"}, missing, Status::kMissingFile, "", "no such settings file", After::kAbsent},
      {{"list", "--names"}, missing, Status::kOk, "outputPath\nseparator\nfgContinue\n", "", After::kAbsent},
      {{"load", "no-such.toml"}, present, Status::kFileError, "", "no-such.toml: cannot open", After::kUntouched},
      {{"--help"}, missing, Status::kOk, "Usage: chvoxctl [-C DIR] [-f FILE] COMMAND", "", After::kAbsent},
      {{"set", "--help"},
       missing,
       Status::kOk,
       "Usage: chvoxctl [-C DIR] [-f FILE] set [-v | -n] [--json]",
       "",
       After::kAbsent},
      {{"help"}, missing, Status::kOk, "Usage: chvoxctl [-C DIR] [-f FILE] COMMAND", "", After::kAbsent},
      {{"help", "set"}, missing, Status::kOk, "  -n, --dry-run", "", After::kAbsent},
      {{"help", "set", "get"}, missing, Status::kUsage, "", "help: unexpected argument 'get'", After::kAbsent},
      {{"--version"}, missing, Status::kOk, "chvoxctl 2.0.0\n", "", After::kAbsent},
      {{"get", "fgText", "useHostMorePrompt", "moreMessage"},
       present,
       Status::kOk,
       "13\nno\nPress ENTER for more ...\n",
       "",
       After::kUntouched},
  };
  for (const ArgumentCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    CtlFixture ctl;
    if (c.before == Before::kFirstRun) ctl.Write(FirstRunBytes());
    const FileState before = ctl.State();
    const CtlRun run = ctl.Run(c.arguments);
    EXPECT_EQ(run.status, c.status) << run.err;
    if (c.out.empty()) {
      EXPECT_EQ(run.out, "");
    } else {
      EXPECT_THAT(run.out, HasSubstr(c.out));
    }
    if (c.err.empty()) {
      EXPECT_EQ(run.err, "");
    } else {
      EXPECT_THAT(run.err, HasSubstr(c.err));
      EXPECT_TRUE(run.err.starts_with("chvoxctl: ")) << run.err;
      if (c.status == Status::kUsage) {
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
      }
    }
    if (c.after == After::kAbsent) {
      EXPECT_FALSE(ctl.Bytes().has_value());
    } else {
      EXPECT_EQ(ctl.State(), before);
    }
  }
}

struct RoundTrip {
  std::string assignment;
  std::string shown;  // what get prints afterwards
  BytePatch stored;   // where the file keeps it, stated apart from the table
};

// One setting of every kind, set on a missing file: the file is made from the
// first-run defaults with only that change, and get reads it back.
TEST(CtlSetAndGet, EveryKindRoundTripsThroughTheFile) {
  using namespace std::string_view_literals;
  const RoundTrip cases[] = {
      {"outputPath=D:\\BBS\\",
       "D:\\BBS\\",
       {0,
        "\x07"
        "D:\\BBS\\\0\0\0\0\0\0"sv}},
      {"separator=\u2550\u256C\u00E9", "\u2550\u256C\u00E9", {67, "\x03\xCD\xCE\x82\0\0"sv}},
      {"ansiCodeChar=", "", {341, "\x00\x00"sv}},
      {"useHostMorePrompt=Y", "yes", {337, "\x01"sv}},
      {"disableStopKey=TRUE", "yes", {338, "\x01"sv}},
      {"rowsBeforeMore=65535", "65535", {335, "\xFF\xFF"sv}},
      {"bulletinsBeforeStop=00258", "258", {339, "\x02\x01"sv}},
      {"fgText=Light-Cyan", "11", {149, "\x0B\x00"sv}},
      {"fgMore=0", "0", {159, "\x00\x00"sv}},
      {"fgDate=-0", "0", {155, "\x00\x00"sv}},
      {"rowsBeforeMore=-0", "0", {335, "\x00\x00"sv}},
      {"bgMore=light-grey", "7", {173, "\x07\x00"sv}},
  };
  for (const RoundTrip& c : cases) {
    SCOPED_TRACE(c.assignment);
    CtlFixture ctl;
    const CtlRun set = ctl.Run({"set", c.assignment});
    ASSERT_EQ(set.status, Status::kOk) << set.err;
    RecordBytes expected = FirstRunBytes();
    for (size_t i = 0; i < c.stored.bytes.size(); ++i)
      expected[c.stored.offset + i] = static_cast<uint8_t>(c.stored.bytes[i]);
    EXPECT_EQ(ctl.Bytes(), AsBytes(expected));
    const std::string name = c.assignment.substr(0, c.assignment.find('='));
    const CtlRun get = ctl.Run({"get", name});
    EXPECT_EQ(get.status, Status::kOk);
    EXPECT_EQ(get.out, c.shown + "\n");
  }
}

struct Refusal {
  std::string assignment;
  std::string reason;
};

// Any invalid value stops the whole set with the setting, the value and the
// reason, and the file stays byte for byte (and inode for inode) as it was.
TEST(CtlSetAndGet, InvalidValuesAreRefusedBeforeAnythingIsWritten) {
  const Refusal cases[] = {
      {"outputPath=" + std::string(67, 'x'), "longer than its capacity 66: 67 characters"},
      {"ansiCodeChar=%%", "longer than its capacity 1: 2 characters"},
      {"moreMessage=\u65E5", "'\u65E5' (U+65E5) is not in code page 437"},
      {"outputPath=x\u009B2J", "'\\xC2\\x9B' (U+009B) is not in code page 437"},
      {"separator=a\x1b[2Jb", "control character U+001B"},
      {"ansiCodeChar=\u263A", "stands for control code 1"},
      {"separator=\xFF", "not valid UTF-8"},
      {"fgText=16", "16 is outside the text colours 0-15"},
      {"fgDate=-1", "-1 is outside the text colours 0-15"},
      {"bgBox=8", "8 is outside the background colours 0-7"},
      {"bgBox=yellow", "yellow (14) is outside the background colours 0-7"},
      {"fgText=purple", "not a colour"},
      {"rowsBeforeMore=65536", "65536 is outside a count 0-65535"},
      {"rowsBeforeMore=99999999999", "is outside a count 0-65535"},
      {"rowsBeforeMore=-1", "not a whole number 0-65535"},
      {"rowsBeforeMore=-", "not a whole number 0-65535"},
      {"fgText=1O", "not a colour"},
      {"bgText=0x1", "not a colour"},
      {"rowsBeforeMore=1.5", "not a whole number 0-65535"},
      {"bulletinsBeforeStop=", "not a whole number 0-65535"},
      {"useHostMorePrompt=maybe", "not yes or no"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.assignment);
    CtlFixture ctl;
    ctl.Write(FirstRunBytes());
    const FileState before = ctl.State();
    const CtlRun run = ctl.Run({"set", "fgHeading=1", c.assignment});
    EXPECT_EQ(run.status, Status::kInvalidValue);
    const std::string name = c.assignment.substr(0, c.assignment.find('='));
    EXPECT_THAT(run.err, HasSubstr(name + ": invalid value '"));
    EXPECT_THAT(run.err, HasSubstr(c.reason));
    EXPECT_TRUE(Inert(run.err)) << "the message echoes a raw control character: " << run.err;
    EXPECT_EQ(ctl.State(), before);
  }
}

// A record unlike both default sets in every field, texts at full capacity
// with code page 437 letters and symbols among them.
RecordBytes EveryFieldChanged() {
  SettingsRecord r;
  r.outputPath = std::string(60, '\xB0') + "\\\"'#=\x82";
  r.separator = std::string(79, '\xCD');
  r.fgContinue = 0, r.fgText = 1, r.fgHeading = 2, r.fgLine = 3, r.fgDate = 4, r.fgBox = 5, r.fgMore = 15;
  r.bgText = 1, r.bgHeading = 2, r.bgLine = 3, r.bgDate = 4, r.bgBox = 5, r.bgContinue = 6, r.bgMore = 7;
  r.continueMessage = "Weiter mit ENTER \x81\x84\x94 \xE1";
  r.moreMessage = "";
  r.rowsBeforeMore = 65535;
  r.useHostMorePrompt = 1;
  r.disableStopKey = 1;
  r.bulletinsBeforeStop = 12345;
  r.ansiCodeChar = "\xFF";
  return EncodeRecord(r);
}

// The document with CRLF line ends, as an editor on Windows saves it.
std::string WithCrLf(const std::string& text) {
  std::string crlf;
  for (const char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return crlf;
}

// dump then load, into another file that holds something else, gives the
// same bytes, with either line end; and dump | load on the file itself
// writes nothing at all.
TEST(CtlDumpAndLoad, EverySoundRecordSurvivesByteForByte) {
  for (const RecordBytes& record : {FirstRunBytes(), RecoveryBytes(), EveryFieldChanged()}) {
    CtlFixture source;
    source.Write(record);
    const CtlRun dump = source.Run({"dump"});
    ASSERT_EQ(dump.status, Status::kOk) << dump.err;

    for (const std::string& document : {dump.out, WithCrLf(dump.out)}) {
      CtlFixture target;
      target.Write(record == FirstRunBytes() ? EveryFieldChanged() : FirstRunBytes());
      const CtlRun load = target.Run({"load", "-"}, document);
      ASSERT_EQ(load.status, Status::kOk) << load.err << document;
      EXPECT_EQ(target.Bytes(), AsBytes(record)) << document;
    }

    const FileState before = source.State();
    EXPECT_EQ(source.Run({"load"}, dump.out).status, Status::kOk);
    EXPECT_EQ(source.State(), before);
  }
}

TEST(CtlDumpAndLoad, TheDocumentNamesEachSettingAfterItsMeaning) {
  CtlFixture ctl;
  ctl.Write(FirstRunBytes());
  const std::string dump = ctl.Run({"dump"}).out;
  EXPECT_THAT(dump, HasSubstr("\n# directory that receives the generated files NEWS.ANS and NEWS.ASC (text of capacity "
                              "66)\noutputPath = 'C:\\SBBS\\TEXT\\'\n"));
  EXPECT_THAT(dump, HasSubstr("\n# text colour of bulletin text (text colour 0-15)\nfgText = 13  # light-magenta\n"));
  EXPECT_THAT(dump, HasSubstr("\nuseHostMorePrompt = false\n"));
  EXPECT_LT(dump.find("fgContinue ="), dump.find("fgText ="));
  EXPECT_LT(dump.find("bgBox ="), dump.find("bgContinue ="));
}

// A damaged text keeps every byte in the document: controls as TOML escapes.
// Loading it back is refused, since the control bytes would be written again.
TEST(CtlDumpAndLoad, ControlBytesAreEscapedAndNotLoadedBack) {
  CtlFixture ctl;
  RecordBytes bytes = FirstRunBytes();
  const std::string_view damaged =
      "\x04"
      "a\x1b\x7f\x01";
  std::copy(damaged.begin(), damaged.end(), bytes.begin() + 67);
  ctl.Write(bytes);
  const CtlRun dump = ctl.Run({"dump"});
  EXPECT_THAT(dump.out, HasSubstr("\nseparator = \"a\\u001B\\u007F\\u0001\"\n"));
  const FileState before = ctl.State();
  const CtlRun load = ctl.Run({"load"}, dump.out);
  EXPECT_EQ(load.status, Status::kInvalidValue);
  EXPECT_THAT(load.err, HasSubstr("separator: invalid value 'a\\x1B\\x7F\\x01': control character U+001B"));
  EXPECT_EQ(ctl.State(), before);

  // Every control byte, in a text with an apostrophe and in one without (a
  // literal string cannot hold a line feed): one line of valid TOML, which
  // the load reads and refuses for that byte alone.
  std::vector<uint8_t> controls{0x7F};
  for (uint8_t b = 0; b < 0x20; ++b) controls.push_back(b);
  for (const uint8_t control : controls) {
    for (const std::string& text : {std::string("a") + char(control) + "b", std::string("it's") + char(control)}) {
      SCOPED_TRACE(::testing::PrintToString(text));
      RecordBytes record = FirstRunBytes();
      record[67] = static_cast<uint8_t>(text.size());
      std::copy(text.begin(), text.end(), record.begin() + 68);
      ctl.Write(record);
      const std::string document = ctl.Run({"dump"}).out;
      const size_t start = document.find("\nseparator = ") + 1;
      const std::string line = document.substr(start, document.find('\n', start) - start);
      EXPECT_TRUE(std::none_of(line.begin(), line.end(), [](char c) {
        return ctl::IsControl(static_cast<uint8_t>(c));
      })) << line;
      char code[8];
      std::snprintf(code, sizeof code, "U+%04X", control);
      EXPECT_THAT(ctl.Run({"load"}, document).err, HasSubstr(std::string(": control character ") + code)) << line;
    }
  }
}

// Every error of the document, each at its line, and nothing written.
TEST(CtlDumpAndLoad, ErrorsNameTheirLines) {
  CtlFixture ctl;
  ctl.Write(FirstRunBytes());
  const FileState before = ctl.State();
  const std::string document =
      "# a comment\n"
      "fgText = 14\n"
      "bgText = 9\n"
      "\n"
      "separator = 5\n"
      "fgTxt = 1\n"
      "rowsBeforeMore = 2.5\n"
      "useHostMorePrompt = 'maybe'\n"
      "[colours]\n"
      "fgLine = 1\n";
  const CtlRun run = ctl.Run({"load", "-"}, document);
  EXPECT_EQ(run.status, Status::kInvalidValue);
  EXPECT_EQ(run.err,
            "chvoxctl: standard input:3: bgText: invalid value '9': 9 is outside the background colours 0-7\n"
            "chvoxctl: standard input:5: separator: expected a text in quotes\n"
            "chvoxctl: standard input:6: unknown setting 'fgTxt'; did you mean 'fgText'?\n"
            "chvoxctl: standard input:7: rowsBeforeMore: expected a whole number\n"
            "chvoxctl: standard input:8: useHostMorePrompt: invalid value 'maybe': not yes or no (yes, no, y, n, "
            "true, false, 1 or 0)\n"
            "chvoxctl: standard input:9: unknown setting 'colours'\n");
  EXPECT_EQ(ctl.State(), before);

  // Non-ASCII characters where the parser looks for whitespace.
  const CtlRun keys = ctl.Run({"load"}, "\"\u00E9t\u00E9\" = 1\nseparator = \"\"\"a\\\n  \u00E9\"\"\"\nb\u00B4 = 1\n");
  EXPECT_EQ(keys.status, Status::kInvalidValue);
  EXPECT_THAT(keys.err, HasSubstr(":4: Error while parsing key-value pair: expected '=', saw '\u00B4'"));
  const CtlRun quoted = ctl.Run({"load"}, "\"\u00E9t\u00E9\" = 1\nseparator = \"\"\"a\\\n  \u00E9\"\"\"\n");
  EXPECT_EQ(quoted.err, "chvoxctl: standard input:1: unknown setting '\u00E9t\u00E9'\n");
  EXPECT_EQ(ctl.State(), before);

  const std::filesystem::path file = ctl.Directory() / "board.toml";
  std::ofstream(file) << "fgText = 14\nfgText = 15\n";
  const CtlRun twice = ctl.Run({"load", file.string()});
  EXPECT_EQ(twice.status, Status::kInvalidValue);
  EXPECT_THAT(twice.err, HasSubstr(file.string() + ":2: "));
  EXPECT_EQ(ctl.State(), before);
}

std::string Repeat(std::string_view text, size_t times) {
  std::string out;
  for (size_t i = 0; i < times; ++i) out += text;
  return out;
}

struct HostileDocument {
  std::string name;
  std::string document;
  std::string error;  // standard error after "chvoxctl: standard input"; "" for a document that loads
};

// Documents made to break the parser or slip past the checks: nesting too
// deep for its recursion (refused before it runs, however the depth is
// built), characters of the plane that shields it, a key given twice, what
// the parser asserts it never meets (a table header's name beginning with a
// character outside ASCII or another no name begins with, a '}' in an
// array; keys elsewhere it refuses itself). What only looks deep (brackets
// and dots in texts and comments) is no depth. diff reads a document as load
// does and refuses the same.
TEST(CtlDumpAndLoad, HostileDocumentsAreRefusedWithoutHarm) {
  const std::string tooDeep = ":1: nested more than 32 levels deep: not a settings document\n";
  const std::string bareName = " (a bare name is ASCII letters, digits, '_' and '-'; quote any other)\n";
  const std::string notAKey = ": Error while parsing root table: expected keys, tables, whitespace or comments, saw ";
  const std::string notAPart =
      ": Error while parsing key: expected bare key starting character or string delimiter, saw ";
  const HostileDocument cases[] = {
      {"a dotted key of 200,000 parts", Repeat("a.", 199'999) + "a = 1\n", tooDeep},
      {"a table header of 200,000 parts", "[" + Repeat("a.", 199'999) + "a]\n", tooDeep},
      {"an array-of-tables header", "[[" + Repeat("a.", 199'999) + "a]]\n", tooDeep},
      {"inline tables in inline tables", "a = " + Repeat("{a = ", 100'000) + "1" + Repeat("}", 100'000), tooDeep},
      {"a dotted key in an inline table", "a = {" + Repeat("a.", 99'999) + "a = 1}\n", tooDeep},
      {"arrays in arrays", "a = " + Repeat("[", 100'000) + Repeat("]", 100'000) + "\n", tooDeep},
      {"quoted parts", Repeat("\"a\".'a'.", 40) + "a = 1\n", tooDeep},
      {"too deep on line 3", "fgText = 1\n# [[[\n" + Repeat("a.", 40) + "a = 1\n",
       ":3: nested more than 32 levels deep: not a settings document\n"},
      {"32 parts are not too deep", Repeat("a.", 31) + "a = 1\n", ":1: unknown setting 'a'\n"},
      {"a key in 32 inline tables", "a = " + Repeat("{a = ", 32) + "1" + Repeat("}", 32) + "\n", tooDeep},
      {"a key in 31 inline tables is not too deep", "a = " + Repeat("{a = ", 31) + "1" + Repeat("}", 31) + "\n",
       ":1: unknown setting 'a'\n"},
      {"brackets and dots in texts and comments are no depth",
       "# " + Repeat("[{.", 100) + "\nseparator = \"" + Repeat("[{.", 20) + "\\\"\"\noutputPath = '" + Repeat("[", 60) +
           "'\ncontinueMessage = \"\"\"" + Repeat("{", 70) + "\"\"\"\"\nmoreMessage = '''" + Repeat("[.", 30) + "'''\n",
       ""},
      {"an escape for a shielding character", "separator = \"\\U000F00A0\"\n",
       ":1: character U+F00A0 is not in code page 437\n"},
      {"the plane's last, in lower case", "fgText = 1\nseparator = \"\"\"\n\\U000fffff\"\"\"\n",
       ":3: character U+FFFFF is not in code page 437\n"},
      {"the plane's first", "separator = \"\\U000F0000\"\n", ":1: character U+F0000 is not in code page 437\n"},
      {"a shielding character itself", "separator = \"\U000F00A0\"\n",
       ":1: character U+F00A0 is not in code page 437\n"},
      {"a quoted key twice", "\"fgText\" = 1\n\n'fgText' = 2\n", ":3: fgText is given twice (first on line 1)\n"},
      {"a non-ASCII table header", "[\u00E9]\n", ":1: a table header's name cannot begin with '\u00E9'" + bareName},
      {"an emoji array-of-tables header", "[[\U0001F600]]\n",
       ":1: a table header's name cannot begin with '\U0001F600'" + bareName},
      {"a header with spaces, on line 3", "fgText = 1\n\n[ \u00E9 ]\n",
       ":3: a table header's name cannot begin with '\u00E9'" + bareName},
      {"an array header with spaces", "[[ \u00E9 ]]\n",
       ":1: a table header's name cannot begin with '\u00E9'" + bareName},
      {"a dotted header", "[\u00E9.a]\n", ":1: a table header's name cannot begin with '\u00E9'" + bareName},
      {"a third bracket", "[[[a]]]\n", ":1: a table header's name cannot begin with '['" + bareName},
      {"a header cut short", "[\n", ":1: a table header's name cannot begin with the line's end" + bareName},
      {"a dotted header's second part", "[a.\u00E9]\n", ":1" + notAPart + "'\u00E9'\n"},
      {"a bare key", "\u00E9 = 1\n", ":1" + notAKey + "'\u00E9'\n"},
      {"an emoji key after a header", "[a]\n\U0001F600 = 1\n", ":2" + notAKey + "'\U0001F600'\n"},
      {"a dotted key", "a . \u00E9 = 1\n", ":1" + notAPart + "'\u00E9'\n"},
      {"a brace where an array's first value would be", "fgText = [\n }\n",
       ":2: '}' inside an array, which ends with ']'\n"},
      {"a brace after an array's comma", "a = [{b = [1, }]}]\n", ":1: '}' inside an array, which ends with ']'\n"},
  };
  for (const HostileDocument& c : cases) {
    SCOPED_TRACE(c.name);
    CtlFixture ctl;
    ctl.Write(FirstRunBytes());
    const FileState before = ctl.State();
    const CtlRun run = ctl.Run({"load"}, c.document);
    if (c.error.empty()) {
      EXPECT_EQ(run.status, Status::kOk) << run.err;
      EXPECT_NE(ctl.State(), before);
    } else {
      EXPECT_EQ(run.status, Status::kInvalidValue);
      EXPECT_EQ(run.err, "chvoxctl: standard input" + c.error);
      EXPECT_EQ(ctl.State(), before);
      const CtlRun diff = ctl.Run({"diff", "-"}, c.document);
      EXPECT_EQ(diff.status, Status::kInvalidValue);
      EXPECT_EQ(diff.err, run.err);
    }
  }
}

// Keys left out keep their values; colours and Yes/No take the set forms.
TEST(CtlDumpAndLoad, APartialDocumentChangesOnlyItsKeys) {
  CtlFixture ctl;
  ctl.Write(RecoveryBytes());
  const CtlRun run = ctl.Run({"load"},
                             "fgText = 'yellow'\nuseHostMorePrompt = true\nmoreMessage = \"More \u2592\"\n"
                             "rowsBeforeMore = -0\nbgText = -0\nseparator = 'a.b.c'\n");
  ASSERT_EQ(run.status, Status::kOk) << run.err;
  EXPECT_EQ(
      ctl.Run({"get", "fgText", "fgDate", "useHostMorePrompt", "moreMessage", "rowsBeforeMore", "bgText", "separator"})
          .out,
      "14\n14\nyes\nMore \u2592\n0\n0\na.b.c\n");
}

struct CheckCase {
  std::string name;
  Bytes file;
  std::vector<std::string> findings;  // "code setting" per finding, in order
  std::string message;                // a part of the first finding's line
};

Bytes Patch(RecordBytes bytes, size_t offset, std::string_view patch) {
  std::copy(patch.begin(), patch.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
  return AsBytes(bytes);
}

// Three kinds of damage at once; the length above the capacity takes in the
// zeros after the text, which are control bytes.
RecordBytes Damaged() {
  RecordBytes b = FirstRunBytes();
  b[0] = 80;
  b[338] = 0xFF;
  b[174] = 0x01;  // bgMore 256
  return b;
}

// Each kind of damage on a crafted file: one line each, status 1, and the
// file left as it was; a sound file gives nothing and status 0.
TEST(CtlCheck, NamesEachDamage) {
  using namespace std::string_view_literals;
  Bytes longFile = AsBytes(FirstRunBytes());
  longFile.resize(400, 'x');
  const Bytes shortFile(longFile.begin(), longFile.begin() + 100);
  const CheckCase cases[] = {
      {"sound", AsBytes(FirstRunBytes()), {}, ""},
      {"short",
       shortFile,
       {"size -"},
       "the file holds 100 bytes, not 343: chvoxcfg would beep and use the recovery set"},
      {"empty", {}, {"size -"}, "the file holds 0 bytes"},
      {"long", longFile, {"size -"}, "the file holds 400 bytes, not 343: chvoxcfg reads the first 343"},
      {"length",
       Patch(FirstRunBytes(), 341, "\x02%"sv),
       {"length ansiCodeChar"},
       "ansiCodeChar: length byte 2 is above its capacity 1; it reads as 1 character\n"},
      {"yes/no",
       Patch(FirstRunBytes(), 337, "\x00\x02"sv),
       {"yes-no disableStopKey"},
       "disableStopKey: byte 2 is neither 0 (no) nor 1 (yes)"},
      {"text colour",
       Patch(FirstRunBytes(), 149, "\x10\x00"sv),
       {"colour-range fgText"},
       "fgText: 16 is outside the text colours 0-15"},
      {"negative colour", Patch(FirstRunBytes(), 155, "\xFF\xFF"sv), {"colour-range fgDate"}, "fgDate: -1 is outside"},
      {"background",
       Patch(FirstRunBytes(), 169, "\x08\x00"sv),
       {"colour-range bgBox"},
       "bgBox: 8 is outside the background colours 0-7"},
      {"controls",
       Patch(FirstRunBytes(), 67, "\x05/\x1b*\x07/"sv),
       {"control-bytes separator"},
       "separator: 2 control bytes in the text, the first 27 at character 2"},
      {"after the text",
       Patch(FirstRunBytes(), 341, "\x00%"sv),
       {"bytes-after-text ansiCodeChar"},
       "ansiCodeChar: 1 non-zero byte after the text, from offset 342"},
      {"several",
       AsBytes(Damaged()),
       {"length outputPath", "control-bytes outputPath", "colour-range bgMore", "yes-no disableStopKey"},
       "outputPath: length byte 80 is above its capacity 66; it reads as 66 characters"},
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.name);
    CtlFixture ctl;
    ctl.Write(c.file);
    const FileState before = ctl.State();
    const CtlRun text = ctl.Run({"check"});
    const CtlRun json = ctl.Run({"check", "--json"});
    EXPECT_EQ(ctl.State(), before);
    EXPECT_EQ(text.status, c.findings.empty() ? Status::kOk : Status::kFindings);
    EXPECT_EQ(json.status, text.status);
    EXPECT_EQ(text.err, "");
    EXPECT_EQ(static_cast<size_t>(std::count(text.out.begin(), text.out.end(), '\n')), c.findings.size()) << text.out;
    if (!c.findings.empty()) {
      EXPECT_THAT(text.out, HasSubstr(ctl.File() + ": " + c.message)) << text.out;
    }

    const auto parsed = nlohmann::json::parse(json.out);
    EXPECT_EQ(parsed["sound"], c.findings.empty());
    EXPECT_EQ(parsed["size"], c.file.size());
    std::vector<std::string> found;
    for (const auto& f : parsed["findings"]) {
      found.push_back(f["finding"].get<std::string>() + " " +
                      (f["setting"].is_null() ? "-" : f["setting"].get<std::string>()));
    }
    EXPECT_EQ(found, c.findings);
  }
}

// A short file reads as the editor reads it, with a warning; set then writes
// the whole record from the recovery set.
TEST(CtlShortFile, ReadsAsTheRecoverySetWithAWarning) {
  CtlFixture ctl;
  ctl.Write(Bytes(10, 0));
  const CtlRun get = ctl.Run({"get", "fgDate"});
  EXPECT_EQ(get.status, Status::kOk);
  EXPECT_EQ(get.out, "14\n");
  EXPECT_THAT(get.err, HasSubstr("warning: " + ctl.File() + " holds 10 bytes, not 343"));
  EXPECT_EQ(ctl.Bytes(), Bytes(10, 0));

  EXPECT_EQ(ctl.Run({"set", "fgText=1"}).status, Status::kOk);
  RecordBytes expected = RecoveryBytes();
  expected[149] = 1;
  EXPECT_EQ(ctl.Bytes(), AsBytes(expected));
}

enum class Start { kMissing, kFirstRun, kShort };

struct ChangeCase {
  Start start;
  std::vector<std::string> arguments;
  std::string input;  // standard input
  Status status;
  std::string out;  // all of standard output; FILE stands for the file's name
  bool written;     // else the file is as it was (or still missing)
};

// set, load and reset say nothing unless asked; with --verbose a line for each
// setting changed and none for what stayed; --dry-run the same lines, nothing
// written. A file made or rewritten with no setting changing says so.
TEST(CtlChanges, VerboseAndDryRunShowEachChange) {
  const ChangeCase cases[] = {
      {Start::kFirstRun, {"set", "fgText=yellow"}, "", Status::kOk, "", true},
      {Start::kFirstRun,
       {"set", "--verbose", "fgText=yellow"},
       "",
       Status::kOk,
       "fgText: 13 light-magenta -> 14 yellow\n",
       true},
      {Start::kFirstRun, {"set", "--verbose", "fgText=13", "bgBox=black"}, "", Status::kOk, "", false},
      {Start::kFirstRun,
       {"set", "-v", "fgText=yellow"},
       "",
       Status::kOk,
       "fgText: 13 light-magenta -> 14 yellow\n",
       true},
      {Start::kFirstRun,
       {"set", "-n", "fgText=yellow"},
       "",
       Status::kOk,
       "fgText: 13 light-magenta -> 14 yellow\n",
       false},
      // As git config takes it: one name and its value, which may hold "=".
      {Start::kFirstRun,
       {"set", "-v", "fgText", "yellow"},
       "",
       Status::kOk,
       "fgText: 13 light-magenta -> 14 yellow\n",
       true},
      {Start::kFirstRun,
       {"set", "-n", "moreMessage", "a=b"},
       "",
       Status::kOk,
       "moreMessage: \"Press ENTER for more ...\" -> \"a=b\"\n",
       false},
      {Start::kFirstRun,
       {"set", "--dry-run", "fgText=yellow", "moreMessage=more?", "useHostMorePrompt=no"},
       "",
       Status::kOk,
       "fgText: 13 light-magenta -> 14 yellow\nmoreMessage: \"Press ENTER for more ...\" -> \"more?\"\n",
       false},
      {Start::kMissing,
       {"set", "--dry-run", "fgText=13"},
       "",
       Status::kOk,
       "FILE: would be made from the first-run defaults\n",
       false},
      {Start::kMissing,
       {"reset", "--verbose", "--recovery"},
       "",
       Status::kOk,
       "FILE: made from the first-run defaults\nfgContinue: 7 light-grey -> 9 light-blue\nfgText: 13 light-magenta -> "
       "11 "
       "light-cyan\nfgHeading: 15 white -> 13 light-magenta\nfgLine: 9 light-blue -> 1 blue\nfgDate: 7 light-grey -> "
       "14 "
       "yellow\nfgBox: 9 light-blue -> 1 blue\nfgMore: 7 light-grey -> 9 light-blue\n",
       true},
      {Start::kShort,
       {"set", "--verbose", "fgText=11"},
       "",
       Status::kOk,
       "FILE: rewritten as chvoxcfg writes it; no setting changes\n",
       true},
      {Start::kFirstRun,
       {"load", "--verbose"},
       "bgBox = 'red'\nfgText = 13\n",
       Status::kOk,
       "bgBox: 0 black -> 4 red\n",
       true},
      {Start::kFirstRun, {"load", "--dry-run"}, "bgBox = 'red'\nfgText = 16\n", Status::kInvalidValue, "", false},
      {Start::kFirstRun, {"reset", "--dry-run"}, "", Status::kOk, "", false},
  };
  for (const ChangeCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    CtlFixture ctl;
    if (c.start == Start::kFirstRun) ctl.Write(FirstRunBytes());
    if (c.start == Start::kShort) ctl.Write(Bytes(10, 0));
    const FileState before = ctl.State();
    const CtlRun run = ctl.Run(c.arguments, c.input);
    EXPECT_EQ(run.status, c.status) << run.err;
    std::string out = c.out;
    if (const size_t at = out.find("FILE"); at != std::string::npos) out.replace(at, 4, ctl.File());
    EXPECT_EQ(run.out, out);
    EXPECT_EQ(ctl.State() != before, c.written);
  }
}

// --json reports whether the file changed (or would), whether it was made,
// and each change with its typed values; a second run changes nothing.
TEST(CtlChanges, JsonReportsChangedAndTheChanges) {
  CtlFixture ctl;
  const auto dry = nlohmann::json::parse(ctl.Run({"set", "--json", "--dry-run", "useHostMorePrompt=yes"}).out);
  nlohmann::json expected = nlohmann::json::parse(R"({"changed": true, "created": true,
      "dryRun": true, "changes": [{"setting": "useHostMorePrompt", "old": false, "new": true}]})");
  expected["file"] = ctl.File();
  expected["path"] = ctl.File();
  EXPECT_EQ(dry, expected);
  EXPECT_FALSE(ctl.Bytes().has_value());

  const auto first = nlohmann::json::parse(ctl.Run({"set", "--json", "useHostMorePrompt=yes", "moreMessage=m"}).out);
  EXPECT_EQ(first["changed"], true);
  EXPECT_EQ(first["created"], true);
  EXPECT_EQ(first["changes"][0], nlohmann::json::parse(R"({"setting": "moreMessage", "old": "Press ENTER for more ...",
                                                         "new": "m"})"));
  const auto again = nlohmann::json::parse(ctl.Run({"set", "--json", "useHostMorePrompt=yes"}).out);
  EXPECT_EQ(again["changed"], false);
  EXPECT_EQ(again["created"], false);
  EXPECT_EQ(again["changes"], nlohmann::json::array());
}

struct DiffCase {
  std::vector<std::string> arguments;
  std::string input;
  Status status;
  std::string out;  // all of standard output; with --json, its changes
  std::string err;  // a part of standard error
};

// diff: status 0 when the two sides agree, 1 with a line for each difference
// (the file's value, then the other side's), chvoxctl's other statuses for
// its other failures; the file is never touched.
TEST(CtlDiff, AgreesDiffersOrFails) {
  const DiffCase cases[] = {
      {{"diff"}, "fgText = 'blue'\nbgBox = 0\n", Status::kOk, "", ""},
      {{"diff", "--json"}, "fgText = 1\n", Status::kOk, "[]", ""},
      {{"diff", "--json"}, "fgText = 14\n", Status::kFindings, R"([{"setting": "fgText", "old": 1, "new": 14}])", ""},
      {{"diff"},
       "fgText = 14\nuseHostMorePrompt = true\n",
       Status::kFindings,
       "fgText: 1 blue -> 14 yellow\nuseHostMorePrompt: no -> yes\n",
       ""},
      {{"diff", "fgText = 14"}, "", Status::kFileError, "", "cannot open"},
      {{"diff"}, "fgText = 16\n", Status::kInvalidValue, "", "standard input:1: "},
      {{"diff", "--record", "other.cfg"},
       "",
       Status::kFindings,
       "outputPath: \"C:\\SBBS\\TEXT\\\" -> \"C:\\BBS\"\nbgBox: 0 black -> 2 green\n",
       ""},
      {{"diff", "--record", "same.cfg"}, "", Status::kOk, "", ""},
      {{"diff", "--record", "none.cfg"}, "", Status::kMissingFile, "", "none.cfg: no such settings file"},
      {{"-f", "-", "diff", "--record", "same.cfg"},
       std::string(reinterpret_cast<const char*>(RecoveryBytes().data()), kRecordSize),
       Status::kFindings,
       "fgContinue: 9 light-blue -> 7 light-grey\nfgText: 11 light-cyan -> 1 blue\nfgHeading: 13 light-magenta -> 15 "
       "white\nfgLine: 1 blue -> 9 light-blue\nfgDate: 14 yellow -> 7 light-grey\nfgBox: 1 blue -> 9 "
       "light-blue\nfgMore: "
       "9 light-blue -> 7 light-grey\n",
       ""},
      {{"-f", "-", "diff"}, "", Status::kUsage, "", "cannot both be standard input"},
      {{"-f", "none.cfg", "diff"}, "", Status::kMissingFile, "", "no such settings file"},
      {{"diff", "a", "b"}, "", Status::kUsage, "", "unexpected argument 'b'"},
  };
  for (const DiffCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments) + " " + c.input);
    CtlFixture ctl;
    ctl.Write(FirstRunBytes());
    ctl.Run({"-f", "same.cfg", "set", "fgText=1"});
    ctl.Run({"-f", "other.cfg", "set", "fgText=1", "outputPath=C:\\BBS", "bgBox=2"});
    ctl.Run({"set", "fgText=1"});
    const FileState before = ctl.State();
    // A document named on the command line is read from where chvoxctl
    // started, not from -C's directory: name the scratch files in full.
    std::vector<std::string> arguments = c.arguments;
    if (arguments.back().ends_with(".cfg")) arguments.back() = (ctl.Directory() / arguments.back()).string();
    const CtlRun run = ctl.Run(arguments, c.input);
    EXPECT_EQ(run.status, c.status) << run.err;
    if (std::find(c.arguments.begin(), c.arguments.end(), "--json") != c.arguments.end()) {
      const auto report = nlohmann::json::parse(run.out);
      EXPECT_EQ(report["differ"], c.status == Status::kFindings);
      EXPECT_EQ(report["changes"], nlohmann::json::parse(c.out));
    } else {
      EXPECT_EQ(run.out, c.out);
    }
    if (c.err.empty()) {
      EXPECT_EQ(run.err, "");
    } else {
      EXPECT_THAT(run.err, HasSubstr(c.err));
    }
    EXPECT_EQ(ctl.State(), before);
  }
}

TEST(CtlReset, WritesEitherDefaultSet) {
  CtlFixture ctl;
  ctl.Write(EveryFieldChanged());
  EXPECT_EQ(ctl.Run({"reset", "--recovery"}).status, Status::kOk);
  EXPECT_EQ(ctl.Bytes(), AsBytes(RecoveryBytes()));
  EXPECT_EQ(ctl.Run({"reset"}).status, Status::kOk);
  EXPECT_EQ(ctl.Bytes(), AsBytes(FirstRunBytes()));

  // A longer file whose first 343 bytes are the defaults already is cut to them.
  Bytes longer = AsBytes(FirstRunBytes());
  longer.resize(400, 'x');
  ctl.Write(longer);
  EXPECT_EQ(ctl.Run({"reset"}).status, Status::kOk);
  EXPECT_EQ(ctl.Bytes(), AsBytes(FirstRunBytes()));
  EXPECT_EQ(ctl.Run({"check"}).status, Status::kOk);
}

// list and get --json for tools: the same values as the plain forms.
TEST(CtlJson, ListAndGetGiveTypedValues) {
  CtlFixture ctl;
  ctl.Write(EveryFieldChanged());
  const auto list = nlohmann::json::parse(ctl.Run({"list", "--json"}).out);
  ASSERT_EQ(list.size(), 23U);
  EXPECT_EQ(list[0]["name"], "outputPath");
  EXPECT_EQ(list[0]["capacity"], 66);
  EXPECT_EQ(list[0]["default"], "C:\\SBBS\\TEXT\\");
  EXPECT_EQ(list[3]["name"], "fgText");
  EXPECT_EQ(list[3]["kind"], "text colour 0-15");
  EXPECT_EQ(list[3]["default"], 13);
  EXPECT_EQ(list[3]["recovery"], 11);
  EXPECT_EQ(list[3]["value"], 1);
  EXPECT_EQ(list[19]["value"], true);
  EXPECT_EQ(list[22]["value"], "\u00A0");

  const auto get = nlohmann::json::parse(ctl.Run({"get", "--json", "continueMessage", "rowsBeforeMore"}).out);
  EXPECT_EQ(get, nlohmann::json::parse(R"({"continueMessage": "Weiter mit ENTER \u00FC\u00E4\u00F6 \u00DF",
                                           "rowsBeforeMore": 65535})"));

  // Any byte but 0 reads as Yes, as the editor reads it.
  RecordBytes two = FirstRunBytes();
  two[337] = 2;
  CtlFixture damaged;
  damaged.Write(two);
  EXPECT_EQ(damaged.Run({"get", "useHostMorePrompt"}).out, "yes\n");
  EXPECT_EQ(nlohmann::json::parse(damaged.Run({"get", "--json", "useHostMorePrompt"}).out)["useHostMorePrompt"], true);
  EXPECT_EQ(nlohmann::json::parse(damaged.Run({"list", "--json"}).out)[19]["value"], true);

  const std::string text = ctl.Run({"list"}).out;
  EXPECT_THAT(text, HasSubstr("fgText               text colour 0-15       13 light-magenta"));
  EXPECT_THAT(text, HasSubstr("\"Weiter mit ENTER \u00FC\u00E4\u00F6 \u00DF\""));
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Every help text, the general one and each command's, fits an 80-column
// terminal; `help COMMAND` is `COMMAND --help`, and `help` is `--help`.
TEST(CtlHelp, EveryTextFitsEightyColumns) {
  CtlFixture ctl;
  std::vector<std::vector<std::string>> asked{{"--help"}, {"-h"}, {"help"}};
  for (const ctl::Command& command : ctl::Commands()) {
    asked.push_back({std::string(command.name), "--help"});
    asked.push_back({"help", std::string(command.name)});
  }
  for (const auto& arguments : asked) {
    SCOPED_TRACE(::testing::PrintToString(arguments));
    const CtlRun run = ctl.Run(arguments);
    EXPECT_EQ(run.status, Status::kOk) << run.err;
    EXPECT_THAT(run.out, ::testing::StartsWith("Usage: chvoxctl "));
    for (const std::string& line : Lines(run.out)) EXPECT_LE(Characters(line), 80U) << line;
  }
  EXPECT_EQ(ctl.Run({"help"}).out, ctl.Run({"--help"}).out);
  for (const ctl::Command& command : ctl::Commands()) {
    const std::string name(command.name);
    EXPECT_EQ(ctl.Run({"help", name}).out, ctl.Run({name, "--help"}).out) << name;
    // The general help names every command.
    EXPECT_THAT(ctl.Run({"help"}).out, HasSubstr("\n  " + name + " ")) << name;
  }
}

// list on a terminal fits its width, every word of the table still there;
// through a pipe, and on a terminal wide enough, one whole line a setting.
TEST(CtlList, FitsTheTerminalAndGivesAPipeWholeLines) {
  CtlFixture ctl;
  ctl.Write(EveryFieldChanged());
  const std::string piped = ctl.Run({"list"}).out;
  EXPECT_EQ(Lines(piped).size(), 24U);
  EXPECT_EQ(ctl.Run({"list"}, "", 400).out, piped);
  // Whole lines from exactly the longest one's width on; a column less wraps.
  size_t longest = 0;
  for (const std::string& line : Lines(piped)) longest = std::max(longest, Characters(line));
  EXPECT_EQ(ctl.Run({"list"}, "", longest).out, piped);
  EXPECT_NE(ctl.Run({"list"}, "", longest - 1).out, piped);
  for (const size_t width : {longest - 1, size_t{80}, size_t{60}, size_t{40}}) {
    for (const std::string& line : Lines(ctl.Run({"list"}, "", width).out)) {
      EXPECT_LE(Characters(line), width) << line;
    }
  }
  // At 80 columns the names and kinds stay whole and the rest wraps at spaces;
  // only a word wider than its cell is cut.
  std::string words;
  for (const std::string& line : Lines(ctl.Run({"list"}, "", 80).out)) words += line + ' ';
  std::istringstream all(piped);
  for (std::string word; all >> word;) {
    if (Characters(word) <= 16) {
      EXPECT_NE(words.find(word), std::string::npos) << word;
    }
  }
  EXPECT_THAT(ctl.Run({"list"}, "", 80).out,
              HasSubstr("fgText               text colour 0-15       13 light-magenta   1 blue\n"
                        "    text colour of bulletin text\n"));
  EXPECT_EQ(ctl.Run({"list", "--json"}, "", 80).out, ctl.Run({"list", "--json"}).out);
}

// -f - reads the record from standard input for the commands that only read,
// as a file of that content reads; -C does not apply to it; a change refuses it.
TEST(CtlPaths, StandardInputIsTheRecordForTheReadingCommands) {
  CtlFixture ctl;
  const RecordBytes changed = EveryFieldChanged();
  const std::string piped(changed.begin(), changed.end());
  const CtlRun get = ctl.Run({"-f", "-", "get", "fgText", "rowsBeforeMore"}, piped);
  EXPECT_EQ(get.status, Status::kOk) << get.err;
  EXPECT_EQ(get.out, "1\n65535\n");

  CtlFixture other;
  other.Write(changed);
  EXPECT_EQ(ctl.Run({"-f", "-", "dump"}, piped).out, other.Run({"dump"}).out);

  const CtlRun check = ctl.Run({"-f", "-", "check"}, piped + "junk");
  EXPECT_EQ(check.status, Status::kFindings);
  EXPECT_THAT(check.out, HasSubstr("standard input: the file holds 347 bytes"));
  const CtlRun empty = ctl.Run({"-f", "-", "get", "fgDate"}, "");
  EXPECT_EQ(empty.out, "14\n");  // the recovery set, as for an empty file
  EXPECT_THAT(empty.err, HasSubstr("warning: standard input holds 0 bytes"));

  for (const auto& change : {std::vector<std::string>{"set", "fgText=1"}, {"load"}, {"reset"}}) {
    auto arguments = change;
    arguments.insert(arguments.begin(), {"-f", "-"});
    const CtlRun refused = ctl.Run(arguments, "fgText = 1\n");
    EXPECT_EQ(refused.status, Status::kUsage) << change[0];
    EXPECT_THAT(refused.err, HasSubstr("-f - reads standard input"));
  }
  EXPECT_FALSE(ctl.Bytes().has_value());
  EXPECT_FALSE(std::filesystem::exists(ctl.Directory() / "-"));
}

// Standard input gives at most 1 MiB, a record as a document: a record of
// 344 bytes to that is a long file; one byte more is refused with the
// document's status and words, whichever command reads it.
TEST(CtlPaths, StandardInputIsReadUpToOneMebibyte) {
  constexpr size_t kMebibyte = size_t{1} << 20;
  const std::string record = [] {
    const RecordBytes bytes = FirstRunBytes();
    return std::string(bytes.begin(), bytes.end());
  }();
  const auto padded = [](std::string text, size_t size) {
    text.resize(size, 'x');
    return text;
  };
  const std::string comment = padded("# ", kMebibyte - 1) + "\n";
  const std::string tooLong = "chvoxctl: standard input: more than 1 MiB, not a settings document\n";
  struct Case {
    std::vector<std::string> arguments;
    std::string input;
    Status status;
    std::string out;  // a part of standard output
    std::string err;  // all of standard error
  };
  const Case cases[] = {
      {{"-f", "-", "check"}, padded(record, 344), Status::kFindings, "standard input: the file holds 344 bytes", ""},
      {{"-f", "-", "check"}, padded(record, kMebibyte), Status::kFindings, "the file holds 1048576 bytes", ""},
      {{"-f", "-", "check"}, padded(record, kMebibyte + 1), Status::kInvalidValue, "", tooLong},
      {{"-f", "-", "get", "fgText"}, padded(record, kMebibyte + 1), Status::kInvalidValue, "", tooLong},
      {{"load"}, comment, Status::kOk, "", ""},
      {{"load"}, comment + "x", Status::kInvalidValue, "", tooLong},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments) + " " + std::to_string(c.input.size()));
    CtlFixture ctl;
    ctl.Write(FirstRunBytes());
    const CtlRun run = ctl.Run(c.arguments, c.input);
    EXPECT_EQ(run.status, c.status);
    if (c.out.empty()) {
      EXPECT_EQ(run.out, "");
    } else {
      EXPECT_THAT(run.out, HasSubstr(c.out));
    }
    EXPECT_EQ(run.err, c.err);
  }
}

// A file named from the root, in the platform's spelling, names its own
// directory: the messages add none.
TEST(CtlPaths, AFileFromTheRootNeedsNoDirectoryInMessages) {
  CtlFixture ctl;
  EXPECT_EQ(
      ctl.Run({"get", "fgText"}).err,
      "chvoxctl: " + ctl.File() + ": no such settings file (chvoxcfg, or chvoxctl set, load or reset, makes it)\n");
  const std::string document = (ctl.Directory() / "gone.toml").string();
  const CtlRun load = ctl.Run({"load", document});
  EXPECT_THAT(load.err, ::testing::StartsWith("chvoxctl: " + document + ": cannot open: "));
  EXPECT_THAT(load.err, ::testing::Not(HasSubstr("(in ")));
}

// -C as git takes it: each relative to the one before; -f inside the last.
TEST(CtlPaths, DirectoriesAndFileNamesCompose) {
  CtlFixture ctl;
  std::filesystem::create_directories(ctl.Directory() / "boards" / "two");
  EXPECT_EQ(ctl.Run({"-C", "boards", "-C", "", "-C", "two", "-f", "alt.cfg", "reset"}).status, Status::kOk);
  EXPECT_TRUE(std::filesystem::exists(ctl.Directory() / "boards" / "two" / "alt.cfg"));
  EXPECT_FALSE(ctl.Bytes().has_value());
}

}  // namespace
}  // namespace chvox::test
