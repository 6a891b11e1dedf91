#include <array>
#include <string>

#include "form/draw_field.h"
#include "form/edit_line.h"
#include "form/help_box.h"
#include "screens/screens.h"

namespace chvox {
namespace {

struct StringItem {
  uint8_t row;
  std::string_view prompt;
  std::string SettingsRecord::*field;
};

constexpr std::array kItems{
    StringItem{4, "String to separate the bulletins in the NEWS.TXT-file:\r\n", &SettingsRecord::separator},
    StringItem{7, "Enter the message displayed when prompting user to press [ENTER]:\r\n",
               &SettingsRecord::continueMessage},
    StringItem{10, "Enter the message displayed when asking to press [ENTER] for more:\r\n",
               &SettingsRecord::moreMessage},
};
constexpr int kLastSlot = static_cast<int>(kItems.size());
constexpr int16_t kMaxLen = static_cast<int16_t>(kMessageCapacity);

constexpr std::array kHelpRow1{
    HelpSegment{"Use arrowkeys ", 7},
    HelpSegment{"(Up/Down)", 14},
    HelpSegment{" to move. Type in correct settings on the current", 7},
};
constexpr std::array kHelpRow2{
    HelpSegment{"row. ", 7},
    HelpSegment{"ESC", 14},
    HelpSegment{" exits.", 7},
};

void DrawSlot(State& state, int slot, uint8_t colour) {
  const FormSlot& s = state.form[slot];
  DrawField(state.console, s.row, colour, s.maxLen, s.prompt, s.value);
}

}  // namespace

void StringSettingsScreen(State& state) {
  FormTable& form = state.form;
  NavFlags& nav = state.nav;
  form.currentItem = 1;
  for (size_t i = 0; i < kItems.size(); ++i)
    form[static_cast<int>(i) + 1] =
        FormSlot{kItems[i].row, kMaxLen, state.settings.*kItems[i].field, std::string(kItems[i].prompt)};

  state.console.ClearScreen();
  ColorWrite(state.console, 14, " String config... ");
  for (int slot = 1; slot <= kLastSlot; ++slot) DrawSlot(state, slot, slot == 1 ? 15 : 9);
  HelpBox(state.console, HelpLine{kHelpRow1, 3}, HelpLine{kHelpRow2, 60});

  // Both ends wrap: Down on the last item goes to the first, Up on the first to the last.
  do {
    const int item = form.currentItem;
    FormSlot& slot = form[item];
    slot.value = EditLine(state.console, nav, slot.row, slot.maxLen, slot.value);
    if (nav.enterFlag || nav.downFlag) {
      const int next = item < kLastSlot ? item + 1 : 1;
      DrawSlot(state, item, 9);
      DrawSlot(state, next, 15);
      form.currentItem = static_cast<uint8_t>(next);
      nav.enterFlag = false;
      nav.downFlag = false;
    }
    if (nav.upFlag) {
      const int previous = item > 1 ? item - 1 : kLastSlot;
      DrawSlot(state, item, 9);
      DrawSlot(state, previous, 15);
      form.currentItem = static_cast<uint8_t>(previous);
      nav.upFlag = false;
    }
  } while (!nav.escapeFlag);

  nav.escapeFlag = false;
  for (size_t i = 0; i < kItems.size(); ++i)
    state.settings.*kItems[i].field = form[static_cast<int>(i) + 1].value.substr(0, kMessageCapacity);
}

}  // namespace chvox
