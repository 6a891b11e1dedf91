// The text colour and the background colour screens: one key loop over the
// colour table, told by a table of what differs between the two screens.
#include <array>
#include <string>

#include "console/click_map.h"
#include "console/keys.h"
#include "form/form_colors.h"
#include "form/help_box.h"
#include "screens/file_change.h"
#include "screens/screens.h"
#include "screens/show_preview.h"

namespace chvox {
namespace {

using ColorArray = std::array<int16_t, 8>;
using ColorField = int16_t SettingsRecord::*;

// The settings field of each colour slot 1 to 7. The file keeps the text
// colours and the backgrounds in different orders, hence two tables.
constexpr std::array<ColorField, kColorSlotCount> kFgFields{
    &SettingsRecord::fgText, &SettingsRecord::fgHeading,  &SettingsRecord::fgDate, &SettingsRecord::fgLine,
    &SettingsRecord::fgBox,  &SettingsRecord::fgContinue, &SettingsRecord::fgMore,
};
constexpr std::array<ColorField, kColorSlotCount> kBgFields{
    &SettingsRecord::bgText, &SettingsRecord::bgHeading,  &SettingsRecord::bgDate, &SettingsRecord::bgLine,
    &SettingsRecord::bgBox,  &SettingsRecord::bgContinue, &SettingsRecord::bgMore,
};

struct ColorScreenKind {
  std::string_view title;
  std::string_view promptLead;
  ColorArray ColorTable::*edited;
  const std::array<ColorField, kColorSlotCount>& fields;
  int16_t top;          // colours run 0 to top and wrap
  ColorArray defaults;  // what Alt-D sets; index 0 unused
};

constexpr ColorScreenKind kTextColors{
    " Textcolor config...", "Color for the ", &ColorTable::fg, kFgFields, 15, {0, 15, 15, 15, 1, 1, 9, 9},
};
constexpr ColorScreenKind kBackColors{
    " Background color config...", "Background-color for the ", &ColorTable::bg, kBgFields, 7, {0, 0, 0, 0, 0, 0, 0, 0},
};

constexpr std::array<std::string_view, 5> kPartNames{
    "bulletin text", "bulletin headings", "dates in bulletins", "lines", "boxes around bulletin headings",
};

constexpr std::array kHelpRow1{
    Explanation("Use arrowkeys "),    KeyName("(Up/Down)"), Explanation(" to move, and "), KeyName("(Left/Right)"),
    Explanation(" to change color."),
};
constexpr std::array kHelpRow2{
    KeyName("ALT-D"),
    Explanation(" restores default settings. "),
    KeyName("ESC"),
    Explanation(" exits."),
};

// Each slot's prompt has a row of its own, rows 3 to 9; a click there moves
// the highlight to it.
constexpr uint8_t SlotRow(int slot) { return static_cast<uint8_t>(slot + 2); }
constexpr auto kClickPlaces = [] {
  std::array<ClickPlace, kColorSlotCount> places{};
  for (int slot = kFirstColorSlot; slot <= kLastColorSlot; ++slot)
    places[static_cast<size_t>(slot - kFirstColorSlot)] = ItemPlace(SlotRow(slot), static_cast<uint8_t>(slot));
  return places;
}();

// The messages are quoted whole, however long: a long prompt runs on into
// the next row.
std::string Prompt(const ColorScreenKind& kind, const SettingsRecord& settings, int slot) {
  std::string prompt{kind.promptLead};
  if (slot <= SlotNumber(ColorSlot::kBox)) {
    prompt += kPartNames[static_cast<size_t>(slot - kFirstColorSlot)];
  } else {
    prompt += '\'';
    prompt += slot == SlotNumber(ColorSlot::kContinue) ? settings.continueMessage : settings.moreMessage;
    prompt += "'-message";
  }
  return prompt + "\r\n";
}

void Highlight(State& state, int slot) {
  Console& console = state.console;
  console.MoveCursor(1, state.form[slot].row);
  console.SetTextColor(palette::kWhite);
  console.SetBackColor(palette::kBlue);
  console.WriteText(state.form[slot].prompt);
  console.SetBackColor(palette::kBlack);
}

void Unhighlight(State& state, int slot) {
  state.console.MoveCursor(1, state.form[slot].row);
  ColorWrite(state.console, palette::kLightGrey, state.form[slot].prompt);
}

void MoveHighlight(State& state, int step) {
  const int from = state.form.currentItem;
  const int to = (from - kFirstColorSlot + step + kColorSlotCount) % kColorSlotCount + kFirstColorSlot;
  Unhighlight(state, from);
  Highlight(state, to);
  state.form.currentItem = static_cast<uint8_t>(to);
}

// Left wraps only below 0 and Right only above the top, so a damaged colour
// outside the range steps towards it one way and wraps at once the other.
// Counted in int so that the ends of the 16-bit range wrap as well.
void StepLeft(State& state, const ColorScreenKind& kind) {
  int16_t& color = (state.colors.*kind.edited)[state.form.currentItem];
  const int next = color - 1;
  color = static_cast<int16_t>(next < 0 ? kind.top : next);
  ShowPreview(state);
}

void StepRight(State& state, const ColorScreenKind& kind) {
  int16_t& color = (state.colors.*kind.edited)[state.form.currentItem];
  const int next = color + 1;
  color = static_cast<int16_t>(next > kind.top ? 0 : next);
  ShowPreview(state);
}

// The prompts, which quote the messages, and all fourteen colours, from the
// current settings.
void FillTables(State& state, const ColorScreenKind& kind) {
  for (int slot = kFirstColorSlot; slot <= kLastColorSlot; ++slot) {
    state.form[slot].row = SlotRow(slot);
    state.form[slot].prompt = Prompt(kind, state.settings, slot);
    state.colors.fg[static_cast<size_t>(slot)] = state.settings.*kFgFields[static_cast<size_t>(slot - kFirstColorSlot)];
    state.colors.bg[static_cast<size_t>(slot)] = state.settings.*kBgFields[static_cast<size_t>(slot - kFirstColorSlot)];
  }
}

// The current slot highlighted, the others not, in order: a long prompt's
// overflow into the next row is drawn over by the next prompt.
void DrawScreen(State& state, const ColorScreenKind& kind) {
  Console& console = state.console;
  console.SetBackColor(palette::kBlack);
  console.ClearScreen();
  ColorWrite(console, form_color::kTitle, kind.title);
  for (int slot = kFirstColorSlot; slot <= kLastColorSlot; ++slot) {
    if (slot == state.form.currentItem) {
      Highlight(state, slot);
    } else {
      Unhighlight(state, slot);
    }
  }
  ShowPreview(state);
  HelpBox(console, kHelpRow1, kHelpRow2);
}

void ExtendedKey(State& state, const ColorScreenKind& kind) {
  switch (state.lastKey) {
    case scan_code::kDown:
      MoveHighlight(state, 1);
      break;
    case scan_code::kUp:
      MoveHighlight(state, -1);
      break;
    case scan_code::kLeft:
      StepLeft(state, kind);
      break;
    case scan_code::kRight:
      StepRight(state, kind);
      break;
    case scan_code::kAltD:
      state.colors.*kind.edited = kind.defaults;
      ShowPreview(state);
      break;
    default:
      break;
  }
}

// The screen's own seven colours into `settings`.
void StoreEdited(SettingsRecord& settings, const State& state, const ColorScreenKind& kind) {
  for (int slot = kFirstColorSlot; slot <= kLastColorSlot; ++slot)
    settings.*kind.fields[static_cast<size_t>(slot - kFirstColorSlot)] =
        (state.colors.*kind.edited)[static_cast<size_t>(slot)];
}

void Leave(State& state, const ColorScreenKind& kind) {
  state.nav.escapeFlag = false;
  StoreEdited(state.settings, state, kind);
}

// A change on disk: the colours the person has not changed take the file's
// values, and the preview shows them; a message changed there changes the
// prompts that quote it too, and the screen is drawn again as at its start,
// from the same attribute, with the highlight where it is.
void TakeChange(State& state, const ColorScreenKind& kind, uint8_t startAttribute) {
  SettingsRecord mine = state.settings;
  StoreEdited(mine, state, kind);
  if (!TakeChangeOnDisk(state, mine)) return;
  const bool promptsChanged =
      state.settings.continueMessage != mine.continueMessage || state.settings.moreMessage != mine.moreMessage;
  FillTables(state, kind);
  RepaintInPlace(state.console, [&] {
    if (promptsChanged) {
      state.console.SetAttribute(startAttribute);
      DrawScreen(state, kind);
    } else {
      ShowPreview(state);
    }
  });
}

void RunColorScreen(State& state, const ColorScreenKind& kind) {
  const ClicksWhileShown clicks(state.console, ClickMap{kClickPlaces, &state.form.currentItem});
  state.form.currentItem = kFirstColorSlot;
  FillTables(state, kind);
  const uint8_t startAttribute = state.console.Attribute();
  DrawScreen(state, kind);
  do {
    // The scan code of an extended key takes the 0's place in lastKey.
    state.lastKey = ReadKeyFollowingFile(state, [&] { TakeChange(state, kind, startAttribute); });
    if (state.lastKey == key_code::kExtended) {
      state.lastKey = state.console.ReadKeyCode();
      ExtendedKey(state, kind);
    }
    // Tested after the scan code has replaced the 0, so an extended key whose
    // scan code is 27 leaves as well.
    if (state.lastKey == key_code::kEscape) state.nav.escapeFlag = true;
  } while (!state.nav.escapeFlag);
  Leave(state, kind);
}

}  // namespace

void TextColorScreen(State& state) { RunColorScreen(state, kTextColors); }
void BackColorScreen(State& state) { RunColorScreen(state, kBackColors); }

}  // namespace chvox
