#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/click_map.h"
#include "console/keys.h"
#include "form/draw_field.h"
#include "form/edit_fields.h"
#include "form/form_colors.h"
#include "form/help_box.h"
#include "screens/file_change.h"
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
constexpr int kAnswerWidth = 3;  // "Yes" or "No "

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

// A click on an answer, or on a text field's row, moves there.
constexpr auto kClickPlaces = [] {
  std::array<ClickPlace, kYesNoItems.size() + kTextItems.size()> places{};
  for (size_t i = 0; i < kYesNoItems.size(); ++i) {
    places[i] =
        ItemPlace(kYesNoItems[i].row, static_cast<uint8_t>(i + 1), kAnswerColumn, kAnswerColumn + kAnswerWidth - 1);
  }
  for (size_t i = 0; i < kTextItems.size(); ++i)
    places[kYesNoItems.size() + i] = ItemPlace(kTextItems[i].row, static_cast<uint8_t>(kFirstTextSlot + i));
  return places;
}();

constexpr std::array kHelpRow1{
    Explanation("Use arrowkeys "),
    KeyName("(Up/Down)"),
    Explanation(" to move. In Yes/No questions use "),
    KeyName("Y"),
    Explanation(" or "),
    KeyName("N"),
    Explanation(" to change."),
};
constexpr std::array kHelpRow2{
    Explanation("In other questions just type in correct settings. "),
    KeyName("ESC"),
    Explanation(" exits."),
};

// The two Yes/No answers are kept as the bytes stored: anything but 0 shows as
// Yes and goes back unchanged unless N is pressed.
using Answers = std::array<uint8_t, kYesNoItems.size()>;

void DrawAnswer(Console& console, const Answers& answers, int item, uint8_t color) {
  const auto index = static_cast<size_t>(item - 1);
  console.MoveCursor(kAnswerColumn, kYesNoItems[index].row);
  ColorWrite(console, color, answers[index] != 0 ? "Yes" : "No ");
}

bool SameValue(const SettingsRecord& a, const SettingsRecord& b, const TextItem& item) {
  return item.count ? a.*item.count == b.*item.count : a.*item.text == b.*item.text;
}

std::string ValueOf(const SettingsRecord& settings, const TextItem& item) {
  return item.count ? std::to_string(settings.*item.count) : settings.*item.text;
}

std::string PromptOf(const SettingsRecord& settings, const TextItem& item) {
  std::string prompt(item.prompt);
  if (item.quotesMoreMessage) prompt += settings.moreMessage + std::string(item.promptTail);
  return prompt + "\r\n";
}

Answers FillForm(State& state) {
  const SettingsRecord& settings = state.settings;
  FormTable& form = state.form;
  Answers answers{};
  for (size_t i = 0; i < kYesNoItems.size(); ++i) {
    form[static_cast<int>(i) + 1] = FormSlot{kYesNoItems[i].row, 0, "", std::string(kYesNoItems[i].prompt)};
    answers[i] = settings.*kYesNoItems[i].field;
  }
  for (size_t i = 0; i < kTextItems.size(); ++i) {
    const TextItem& item = kTextItems[i];
    form[kFirstTextSlot + static_cast<int>(i)] =
        FormSlot{item.row, item.maxLen, ValueOf(settings, item), PromptOf(settings, item)};
  }
  form.currentItem = 1;
  return answers;
}

uint8_t ColorOf(const State& state, int item) {
  return item == state.form.currentItem ? form_color::kActive : form_color::kInactive;
}

// The highlighted item in the active colour, the others inactive. A field
// being edited (`editing`) is drawn with its text as edited so far.
void DrawScreen(State& state, const Answers& answers, std::optional<std::string_view> editing = std::nullopt) {
  Console& console = state.console;
  console.ClearScreen();
  ColorWrite(console, form_color::kTitle, " General options config... ");
  for (size_t i = 0; i < kYesNoItems.size(); ++i) {
    const int item = static_cast<int>(i) + 1;
    console.MoveCursor(1, kYesNoItems[i].row);
    ColorWrite(console, form_color::kPrompt, kYesNoItems[i].prompt);
    DrawAnswer(console, answers, item, ColorOf(state, item));
  }
  for (int slot = kFirstTextSlot; slot <= kLastSlot; ++slot) {
    const FormSlot& s = state.form[slot];
    const bool edited = editing && slot == state.form.currentItem;
    DrawField(console, s.row, ColorOf(state, slot), s.maxLen, s.prompt, edited ? *editing : s.value);
  }
  console.SetBackColor(palette::kBlack);
  HelpBox(console, kHelpRow1, kHelpRow2);
  console.MoveCursor(kAnswerColumn + 3, kYesNoItems[0].row);
}

// What the screen does with a change on disk, given the text of the field
// being edited, if one is (TakeChange).
using OnChange = std::function<void(std::optional<std::string_view> editing)>;

uint8_t UpperCase(uint8_t key) { return key >= 'a' && key <= 'z' ? static_cast<uint8_t>(key - ('a' - 'A')) : key; }

// Up and Down come as flags, as from the line editor; lastKey keeps the code.
void ReadKey(State& state, const OnChange& onChange) {
  state.lastKey = ReadKeyFollowingFile(state, [&] { onChange(std::nullopt); });
  if (state.lastKey != key_code::kExtended) return;
  const uint8_t scan = state.console.ReadKeyCode();
  if (scan == scan_code::kUp) state.nav.upFlag = true;
  if (scan == scan_code::kDown) state.nav.downFlag = true;
  state.lastKey = 0;
}

// Y makes a No a Yes, N a Yes a No; the other way round draws nothing.
void ChangeAnswer(State& state, Answers& answers) {
  const int item = state.form.currentItem;
  uint8_t& answer = answers[static_cast<size_t>(item - 1)];
  const uint8_t key = UpperCase(state.lastKey);
  if (key == 'Y' && answer == 0) {
    answer = 1;
    DrawAnswer(state.console, answers, item, form_color::kActive);
  } else if (key == 'N' && answer != 0) {
    answer = 0;
    DrawAnswer(state.console, answers, item, form_color::kActive);
  }
}

// From an answer to the other answer or to a text field.
void MoveFromAnswer(State& state, const Answers& answers, int to) {
  DrawAnswer(state.console, answers, state.form.currentItem, form_color::kInactive);
  if (to < kFirstTextSlot) {
    DrawAnswer(state.console, answers, to, form_color::kActive);
  } else {
    DrawSlot(state.console, state.form, to, form_color::kActive);
  }
  state.form.currentItem = static_cast<uint8_t>(to);
}

// Enter or Down: the next answer, or from the second the first text field.
void MoveDown(State& state, const Answers& answers) {
  MoveFromAnswer(state, answers, state.form.currentItem == 1 ? 2 : kFirstTextSlot);
  state.nav.enterFlag = false;
  state.nav.downFlag = false;
}

// Up: the first answer, or from the first the last text field. Tested on
// the item after MoveDown, as the screen always has: Up after a move to the
// text fields does nothing.
void MoveUp(State& state, const Answers& answers) {
  if (state.form.currentItem == 2)
    MoveFromAnswer(state, answers, 1);
  else if (state.form.currentItem == 1)
    MoveFromAnswer(state, answers, kLastSlot);
  state.nav.upFlag = false;
}

// One key for the Yes/No item in hand. Enter or Down on item 2 moves to the
// first text field, which the caller then edits in the same pass.
void AnswerKey(State& state, Answers& answers, const OnChange& onChange) {
  ReadKey(state, onChange);
  ChangeAnswer(state, answers);
  if (state.lastKey == key_code::kEnter || state.nav.downFlag) MoveDown(state, answers);
  if (state.nav.upFlag) MoveUp(state, answers);
}

// Down past the last field goes to the first answer; Up from the first field
// to the second answer, drawn light cyan rather than in the white of a
// highlight until it is next drawn.
void EditTextFields(State& state, const Answers& answers, const OnChange& onChange) {
  const auto highlightAnswer = [&](int item) {
    DrawAnswer(state.console, answers, item, item == 1 ? form_color::kActive : palette::kLightCyan);
  };
  EditFields(state.console, state.form, state.nav, FieldRun{kFirstTextSlot, kLastSlot, 1, 2}, highlightAnswer,
             [&](std::string_view editing) { onChange(editing); });
}

// The answers and the fields' values into `settings`, as the screen stores
// them when it is left.
void StoreItems(SettingsRecord& settings, const State& state, const Answers& answers) {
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
}

void Leave(State& state, const Answers& answers) {
  StoreItems(state.settings, state, answers);
  state.nav.escapeFlag = false;
}

// A change on disk: each answer and field the person has not changed takes
// the file's value and is drawn again in its colour; a field being edited
// (`editing`) takes it into the form only, for the edit's end. A new
// more-message changes the rows field's prompt, whose length the fields
// below it stand by: the screen is drawn again as at its start, from the
// same attribute, with the highlight where it is.
void TakeChange(State& state, Answers& answers, uint8_t startAttribute, std::optional<std::string_view> editing) {
  SettingsRecord mine = state.settings;
  StoreItems(mine, state, answers);
  if (!TakeChangeOnDisk(state, mine)) return;
  const SettingsRecord& now = state.settings;
  const int held = editing ? state.form.currentItem : 0;
  std::vector<int> changed;
  for (size_t i = 0; i < kYesNoItems.size(); ++i) {
    if (now.*kYesNoItems[i].field == mine.*kYesNoItems[i].field) continue;
    answers[i] = now.*kYesNoItems[i].field;
    changed.push_back(static_cast<int>(i) + 1);
  }
  for (size_t i = 0; i < kTextItems.size(); ++i) {
    FormSlot& slot = state.form[kFirstTextSlot + static_cast<int>(i)];
    slot.prompt = PromptOf(now, kTextItems[i]);
    if (SameValue(now, mine, kTextItems[i])) continue;
    slot.value = ValueOf(now, kTextItems[i]);
    if (kFirstTextSlot + static_cast<int>(i) != held) changed.push_back(kFirstTextSlot + static_cast<int>(i));
  }
  RepaintInPlace(state.console, [&] {
    if (now.moreMessage != mine.moreMessage) {
      state.console.SetAttribute(startAttribute);
      DrawScreen(state, answers, editing);
      return;
    }
    for (const int item : changed) {
      if (item < kFirstTextSlot) {
        DrawAnswer(state.console, answers, item, ColorOf(state, item));
      } else {
        DrawSlot(state.console, state.form, item, ColorOf(state, item));
      }
    }
  });
}

}  // namespace

void GeneralOptionsScreen(State& state) {
  const ClicksWhileShown clicks(state.console, ClickMap{kClickPlaces, &state.form.currentItem});
  Answers answers = FillForm(state);
  const uint8_t startAttribute = state.console.Attribute();
  DrawScreen(state, answers);
  const OnChange onChange = [&](std::optional<std::string_view> editing) {
    TakeChange(state, answers, startAttribute, editing);
  };
  do {
    AnswerKey(state, answers, onChange);
    if (state.form.currentItem >= kFirstTextSlot) EditTextFields(state, answers, onChange);
  } while (state.lastKey != key_code::kEscape && !state.nav.escapeFlag);
  Leave(state, answers);
}

}  // namespace chvox
