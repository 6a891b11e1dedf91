// Text the terminal pastes between the paste marks: typed into a text field
// without its line breaks and other controls, one beep at most for what does
// not fit, and ignored where no text is edited. The marks are sent as a
// terminal sends them once the program has asked for bracketed paste.
#include <gtest/gtest.h>

#include "e2e_support.h"

namespace chvox::e2e {
namespace {

std::string Bracketed(std::string_view text) { return "\x1b[200~" + std::string(text) + "\x1b[201~"; }

// From the first Yes/No answer down to the output path field (slot 5).
void DownToThePathField(Session& session) {
  for (int i = 0; i < 4; ++i) session.PressKey(VTERM_KEY_DOWN);
  ASSERT_TRUE(session.WaitUntil([](const Screen& s) { return s.At(1, 13).fg == 15; })) << session.screen().All();
}

TEST(BracketedPaste, APathWithLineBreaksIsTypedIntoItsFieldAsOneLine) {
  ScratchDirectory dir;
  Session session(Options(dir));
  ASSERT_TRUE(WaitForMenu(session));
  ASSERT_TRUE(OpenScreen(session, kScreens[0])) << session.screen().All();
  DownToThePathField(session);
  for (int i = 0; i < 13; ++i) session.PressKey(VTERM_KEY_BACKSPACE);  // C:\SBBS\TEXT\ .
  ASSERT_TRUE(session.WaitUntil([](const Screen& s) { return s.Row(13).starts_with("\u2593\u2593"); }));
  // A tab, a lone Escape and line feeds inside, a line break at the end (an
  // Escape before a character would begin an escape sequence, dropped whole).
  session.SendBytes(Bracketed("/srv/\tbbs\x1b\n/news\n/\r\n"));
  // The edit goes on in the same field: the line breaks were no Enter.
  session.Type(U"out");
  ASSERT_TRUE(session.WaitForText(1, 13, "/srv/bbs/news/out\u2593")) << session.screen().All();
  EXPECT_EQ(session.screen().At(1, 13).fg, 15);
  EXPECT_EQ(session.screen().At(1, 16).fg, 9) << "the next field stayed inactive";
  EXPECT_EQ(session.screen().Bells(), 0);

  session.PressKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(WaitForMenu(session)) << session.screen().All();
  session.PressKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(ExitsWith(session, 0));
  EXPECT_TRUE(SameBytes(ReadFile(dir / kSettingsFile),
                        Record().Text(field::kOutputPath, field::kOutputPathCapacity, "/srv/bbs/news/out").bytes()));
}

// 300 characters into the separator, which has room for 74 more: the field
// fills, one beep sounds, and an Escape typed right behind the paste leaves
// the screen.
TEST(BracketedPaste, TooLongForItsFieldBeepsOnceAndTheKeyAfterItActs) {
  std::string text;
  for (int i = 0; i < 300; ++i) text += i % 40 == 39 ? '\n' : static_cast<char>('a' + i % 26);
  std::string kept;
  for (char c : text) {
    if (c != '\n' && kept.size() < 74) kept += c;
  }
  ScratchDirectory dir;
  Session session(Options(dir));
  ASSERT_TRUE(WaitForMenu(session));
  ASSERT_TRUE(OpenScreen(session, kScreens[1])) << session.screen().All();
  ASSERT_TRUE(session.WaitForText(1, 4, "/***/"));
  session.SendBytes(Bracketed(text) + "\x1b");
  ASSERT_TRUE(WaitForMenu(session)) << session.screen().All();
  EXPECT_EQ(session.screen().Bells(), 1);
  session.PressKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(ExitsWith(session, 0));
  EXPECT_TRUE(SameBytes(ReadFile(dir / kSettingsFile),
                        Record().Text(field::kSeparator, field::kMessageCapacity, "/***/" + kept).bytes()));
}

// What a terminal sends among the keys that is no text: its answers to the
// program's queries, inside a paste as well, the sequences pasted text may
// hold, and a malformed sequence. Each is dropped whole; the text around it
// stays, in the paste and out of it.
struct SequenceCase {
  const char* name;
  std::string bytes;
  std::string typed;
};
void PrintTo(const SequenceCase& c, std::ostream* out) { *out << c.name; }

class SequencesInTheSeparator : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(SequencesInTheSeparator, AreNeverTyped) {
  const SequenceCase& param = GetParam();
  ScratchDirectory dir;
  Session session(Options(dir));
  ASSERT_TRUE(WaitForMenu(session));
  ASSERT_TRUE(OpenScreen(session, kScreens[1])) << session.screen().All();
  ASSERT_TRUE(session.WaitForText(1, 4, "/***/"));
  session.SendBytes(param.bytes);
  // The last two characters typed, then the field's fill.
  ASSERT_TRUE(session.WaitUntil([](const Screen& s) { return s.Row(4).find("cd\u2593") != std::string::npos; }))
      << session.screen().All();
  EXPECT_TRUE(session.screen().Row(4).starts_with("/***/" + param.typed + "\u2593")) << session.screen().Row(4);
  session.PressKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(WaitForMenu(session)) << session.screen().All();
  session.PressKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(ExitsWith(session, 0));
  EXPECT_TRUE(SameBytes(ReadFile(dir / kSettingsFile),
                        Record().Text(field::kSeparator, field::kMessageCapacity, "/***/" + param.typed).bytes()));
}

INSTANTIATE_TEST_SUITE_P(
    E2e, SequencesInTheSeparator,
    ::testing::Values(SequenceCase{"KeyboardAnswerInAPaste", "ab" + Bracketed("xy\x1b[?0uz") + "cd", "abxyzcd"},
                      SequenceCase{"DeviceAttributesInAPaste", "ab" + Bracketed("xy\x1b[?62;22cz") + "cd", "abxyzcd"},
                      SequenceCase{"TerminalOutputInAPaste",
                                   "ab" + Bracketed("x\x1b[1;31my\x1b(B\x1b]0;title\az") + "cd", "abxyzcd"},
                      SequenceCase{"MalformedSequence", "ab\x1b[-97ucd", "abcd"}),
    ByName{});

// Pasted digits, Escapes and line breaks on the menu open nothing and leave
// nothing; on a colour screen they change no colour.
TEST(BracketedPaste, OnTheMenuAndAColourScreenIsIgnoredWhole) {
  ScratchDirectory dir;
  Session session(Options(dir));
  ASSERT_TRUE(WaitForMenu(session));
  session.SendBytes(Bracketed("3\r\x1b\x1b[C4\x1b"));
  // Had the paste opened a screen, the 2 would not open this one.
  ASSERT_TRUE(OpenScreen(session, kScreens[1])) << session.screen().All();
  session.PressKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(WaitForMenu(session));

  ASSERT_TRUE(OpenScreen(session, kScreens[2])) << session.screen().All();
  session.SendBytes(Bracketed("\x1b[C\x1b[C\x1bOC\x1b"));
  session.PressKey(VTERM_KEY_RIGHT);
  ASSERT_TRUE(session.WaitUntil([](const Screen& s) { return s.At(4, 15).fg == 14; })) << session.screen().All();
  session.PressKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(WaitForMenu(session)) << session.screen().All();
  session.PressKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(ExitsWith(session, 0));
  // One Right from the first-run 13, not three.
  EXPECT_TRUE(SameBytes(ReadFile(dir / kSettingsFile), Record().Word(field::kFgText, 14).bytes()));
  EXPECT_EQ(session.screen().Bells(), 0);
}

}  // namespace
}  // namespace chvox::e2e
