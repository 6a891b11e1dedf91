#include <array>
#include <string>

#include "form/draw_field.h"
#include "form/edit_line.h"
#include "form/help_box.h"
#include "screens/number_text.h"
#include "screens/screens.h"

namespace chvox {
namespace {

struct YesNoItem {
  uint8_t row;
  std::string_view prompt;
  uint8_t SettingsRecord::*field;
};

// Both prompts are 60 columns, so the answers line up in column 61.
constexpr std::array kYesNoItems{
    YesNoItem{3, "Use NC's own Press ENTER for more                         : ", &SettingsRecord::useHostMorePrompt},
    YesNoItem{4, "Disable user from pressing the 'S'-key to stop bulletins  : ", &SettingsRecord::disableStopKey},
};
constexpr int kAnswerColumn = 61;

// A text item edits either a count (shown in decimal, read back as a number)
// or a text (cut to its field's capacity on the way back).
struct TextItem {
  uint8_t row;
  int16_t maxLen;
  std::string_view prompt;
  bool quotesMoreMessage;  // the prompt goes on with moreMessage and promptTail
  std::string_view promptTail;
  uint16_t SettingsRecord::*count;
  std::string SettingsRecord::*text;
  size_t capacity;
};

constexpr int kFirstTextSlot = 3;
constexpr std::array kTextItems{
    TextItem{7, 5, "Bulletins before stop compile (0 = All in NEWS.TXT) ? ", false, "",
             &SettingsRecord::bulletinsBeforeStop, nullptr, 0},
    TextItem{10, 3, "Enter the number of rows before '", true, "'-message...", &SettingsRecord::rowsBeforeMore, nullptr,
             0},
    TextItem{13, 66, "Path for the generated files (NEWS.ANS/NEWS.ASC):", false, "", nullptr,
             &SettingsRecord::outputPath, kOutputPathCapacity},
    TextItem{16, 1, "Character to specify ANSI-codes on bulletin lines:", false, "", nullptr,
             &SettingsRecord::ansiCodeChar, kAnsiCodeCharCapacity},
};
constexpr int kLastSlot = kFirstTextSlot + static_cast<int>(kTextItems.size()) - 1;

constexpr std::array kHelpRow1{
    HelpSegment{"Use arrowkeys ", 7},
    HelpSegment{"(Up/Down)", 14},
    HelpSegment{" to move. In Yes/No questions use ", 7},
    HelpSegment{"Y", 14},
    HelpSegment{" or ", 7},
    HelpSegment{"N", 14},
    HelpSegment{" to change.", 7},
};
constexpr std::array kHelpRow2{
    HelpSegment{"In other questions just type in correct settings. ", 7},
    HelpSegment{"ESC", 14},
    HelpSegment{" exits.", 7},
};

// The two Yes/No answers are kept as the bytes stored: anything but 0 shows as
// Yes and goes back unchanged unless N is pressed.
using Answers = std::array<uint8_t, kYesNoItems.size()>;

void DrawAnswer(Console& console, const Answers& answers, int item, uint8_t colour) {
  const auto index = static_cast<size_t>(item - 1);
  console.MoveCursor(kAnswerColumn, kYesNoItems[index].row);
  ColorWrite(console, colour, answers[index] != 0 ? "Yes" : "No ");
}

void DrawSlot(State& state, int slot, uint8_t colour) {
  const FormSlot& s = state.form[slot];
  DrawField(state.console, s.row, colour, s.maxLen, s.prompt, s.value);
}

Answers Start(State& state) {
  const SettingsRecord& settings = state.settings;
  FormTable& form = state.form;
  Answers answers{};
  for (size_t i = 0; i < kYesNoItems.size(); ++i) {
    form[static_cast<int>(i) + 1] = FormSlot{kYesNoItems[i].row, 0, "", std::string(kYesNoItems[i].prompt)};
    answers[i] = settings.*kYesNoItems[i].field;
  }
  for (size_t i = 0; i < kTextItems.size(); ++i) {
    const TextItem& item = kTextItems[i];
    FormSlot& slot = form[kFirstTextSlot + static_cast<int>(i)];
    slot.row = item.row;
    slot.maxLen = item.maxLen;
    slot.prompt = std::string(item.prompt);
    if (item.quotesMoreMessage) slot.prompt += settings.moreMessage + std::string(item.promptTail);
    slot.prompt += "\r\n";
    slot.value = item.count ? std::to_string(settings.*item.count) : settings.*item.text;
  }
  form.currentItem = 1;

  Console& console = state.console;
  console.ClearScreen();
  ColorWrite(console, 14, " General options config... ");
  for (size_t i = 0; i < kYesNoItems.size(); ++i) {
    console.MoveCursor(1, kYesNoItems[i].row);
    ColorWrite(console, 13, kYesNoItems[i].prompt);
    DrawAnswer(console, answers, static_cast<int>(i) + 1, i == 0 ? 15 : 9);
  }
  for (int slot = kFirstTextSlot; slot <= kLastSlot; ++slot) DrawSlot(state, slot, 9);
  console.SetBackColor(0);
  HelpBox(console, HelpLine{kHelpRow1, 1}, HelpLine{kHelpRow2, 15});
  console.MoveCursor(kAnswerColumn + 3, kYesNoItems[0].row);
  return answers;
}

uint8_t UpperCase(uint8_t key) { return key >= 'a' && key <= 'z' ? static_cast<uint8_t>(key - ('a' - 'A')) : key; }

// One key for the Yes/No item in hand. Enter or Down on item 2 moves to the
// first text field, which the caller then edits in the same pass.
void ReadAnswerKey(State& state, Answers& answers) {
  Console& console = state.console;
  NavFlags& nav = state.nav;
  FormTable& form = state.form;
  state.lastKey = console.ReadKeyCode();
  if (state.lastKey == 0) {
    const uint8_t scan = console.ReadKeyCode();
    if (scan == 72) nav.upFlag = true;
    if (scan == 80) nav.downFlag = true;
    state.lastKey = 0;
  }
  const int item = form.currentItem;
  uint8_t& answer = answers[static_cast<size_t>(item - 1)];
  const uint8_t key = UpperCase(state.lastKey);
  if (key == 'Y' && answer == 0) {
    answer = 1;
    DrawAnswer(console, answers, item, 15);
  } else if (key == 'N' && answer != 0) {
    answer = 0;
    DrawAnswer(console, answers, item, 15);
  }
  if (state.lastKey == 13 || nav.downFlag) {
    if (item == 1) {
      DrawAnswer(console, answers, 1, 9);
      DrawAnswer(console, answers, 2, 15);
      form.currentItem = 2;
    } else {
      DrawAnswer(console, answers, 2, 9);
      DrawSlot(state, kFirstTextSlot, 15);
      form.currentItem = kFirstTextSlot;
    }
    nav.enterFlag = false;
    nav.downFlag = false;
  }
  if (nav.upFlag) {
    if (form.currentItem == 2) {
      DrawAnswer(console, answers, 2, 9);
      DrawAnswer(console, answers, 1, 15);
      form.currentItem = 1;
    } else if (form.currentItem == 1) {
      DrawAnswer(console, answers, 1, 9);
      DrawSlot(state, kLastSlot, 15);
      form.currentItem = kLastSlot;
    }
    nav.upFlag = false;
  }
}

void RunFields(State& state, const Answers& answers) {
  FormTable& form = state.form;
  NavFlags& nav = state.nav;
  do {
    const int item = form.currentItem;
    FormSlot& slot = form[item];
    slot.value = EditLine(state.console, nav, slot.row, slot.maxLen, slot.value);
    if (nav.enterFlag || nav.downFlag) {
      DrawSlot(state, item, 9);
      if (item < kLastSlot) {
        DrawSlot(state, item + 1, 15);
        form.currentItem = static_cast<uint8_t>(item + 1);
      } else {
        DrawAnswer(state.console, answers, 1, 15);
        form.currentItem = 1;
      }
      nav.enterFlag = false;
      nav.downFlag = false;
    }
    if (nav.upFlag) {
      DrawSlot(state, item, 9);
      if (item > kFirstTextSlot) {
        DrawSlot(state, item - 1, 15);
        form.currentItem = static_cast<uint8_t>(item - 1);
      } else {
        // Light cyan rather than the white of a highlight, until it is next drawn.
        DrawAnswer(state.console, answers, 2, 11);
        form.currentItem = 2;
      }
      nav.upFlag = false;
    }
  } while (form.currentItem >= kFirstTextSlot && !nav.escapeFlag);
}

void Leave(State& state, const Answers& answers) {
  SettingsRecord& settings = state.settings;
  for (size_t i = 0; i < kYesNoItems.size(); ++i) settings.*kYesNoItems[i].field = answers[i];
  for (size_t i = 0; i < kTextItems.size(); ++i) {
    const TextItem& item = kTextItems[i];
    const std::string& value = state.form[kFirstTextSlot + static_cast<int>(i)].value;
    if (item.count) {
      settings.*item.count = NumberFromText(value);
    } else {
      settings.*item.text = value.substr(0, item.capacity);
    }
  }
  state.nav.escapeFlag = false;
}

}  // namespace

void GeneralOptionsScreen(State& state) {
  Answers answers = Start(state);
  do {
    ReadAnswerKey(state, answers);
    if (state.form.currentItem >= kFirstTextSlot) RunFields(state, answers);
  } while (state.lastKey != 27 && !state.nav.escapeFlag);
  Leave(state, answers);
}

}  // namespace chvox
