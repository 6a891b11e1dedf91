#include <array>
#include <string>

#include "console/click_map.h"
#include "form/draw_field.h"
#include "form/edit_fields.h"
#include "form/form_colors.h"
#include "form/help_box.h"
#include "screens/file_change.h"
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

// A click on a field's row moves there.
constexpr auto kClickPlaces = [] {
  std::array<ClickPlace, kItems.size()> places{};
  for (size_t i = 0; i < kItems.size(); ++i) places[i] = ItemPlace(kItems[i].row, static_cast<uint8_t>(i + 1));
  return places;
}();

constexpr std::array kHelpRow1{
    Explanation("Use arrowkeys "),
    KeyName("(Up/Down)"),
    Explanation(" to move. Type in correct settings on the current"),
};
constexpr std::array kHelpRow2{
    Explanation("row. "),
    KeyName("ESC"),
    Explanation(" exits."),
};

void Start(State& state) {
  FormTable& form = state.form;
  form.currentItem = 1;
  for (size_t i = 0; i < kItems.size(); ++i)
    form[static_cast<int>(i) + 1] =
        FormSlot{kItems[i].row, kMaxLen, state.settings.*kItems[i].field, std::string(kItems[i].prompt)};

  Console& console = state.console;
  console.ClearScreen();
  ColorWrite(console, form_color::kTitle, " String config... ");
  for (int slot = 1; slot <= kLastSlot; ++slot)
    DrawSlot(console, form, slot, slot == 1 ? form_color::kActive : form_color::kInactive);
  HelpBox(console, kHelpRow1, kHelpRow2);
}

void StoreItems(SettingsRecord& settings, const State& state) {
  for (size_t i = 0; i < kItems.size(); ++i)
    settings.*kItems[i].field = state.form[static_cast<int>(i) + 1].value.substr(0, kMessageCapacity);
}

void Leave(State& state) {
  state.nav.escapeFlag = false;
  StoreItems(state.settings, state);
}

// A change on disk: each text the person has not changed takes the file's
// value. The field being edited, always the current one here, takes it into
// the form only, for the edit's end; the others, never highlighted then, are
// drawn again.
void TakeChange(State& state) {
  SettingsRecord mine = state.settings;
  StoreItems(mine, state);
  if (!TakeChangeOnDisk(state, mine)) return;
  RepaintInPlace(state.console, [&] {
    for (size_t i = 0; i < kItems.size(); ++i) {
      const int slot = static_cast<int>(i) + 1;
      if (state.settings.*kItems[i].field == mine.*kItems[i].field) continue;
      state.form[slot].value = state.settings.*kItems[i].field;
      if (slot != state.form.currentItem) DrawSlot(state.console, state.form, slot, form_color::kInactive);
    }
  });
}

}  // namespace

void StringSettingsScreen(State& state) {
  const ClicksWhileShown clicks(state.console, ClickMap{kClickPlaces, &state.form.currentItem});
  Start(state);
  // All three items are text fields, and both ends wrap.
  EditFields(state.console, state.form, state.nav, FieldRun{1, kLastSlot, 1, kLastSlot}, {},
             [&](std::string_view) { TakeChange(state); });
  Leave(state);
}

}  // namespace chvox
