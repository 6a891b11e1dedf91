/*
 * Carries a settings file change into the running editor: the key wait reports it, and the
 * caller's callback merges the file with the edits in hand and repaints around the cursor.
 */
#include "screens/file_change.h"

#include "settings/store/settings_merge.h"

namespace chvox {

bool TakeChangeOnDisk(State& state, const SettingsRecord& mine) {
  const std::optional<SettingsRecord> theirs = state.reread ? state.reread() : std::nullopt;
  if (!theirs) return false;
  const EditedSettings next = TakeFileChange({state.lastRead, mine}, *theirs);
  state.lastRead = next.lastRead;
  state.settings = next.mine;
  // Compared with the caller's edits, so typing not yet stored does not count as a change.
  return next.mine != mine;
}

uint8_t ReadKeyFollowingFile(State& state, const std::function<void()>& onChange) {
  for (;;) {
    const Console::TextCode read = state.console.ReadKeyOrChange();
    if (!read.fileChanged) return read.code;
    onChange();
  }
}

void RepaintInPlace(Console& console, const std::function<void()>& repaint) {
  const uint8_t column = console.CursorColumn();
  const uint8_t row = console.CursorRow();
  const uint8_t attribute = console.Attribute();
  repaint();
  console.MoveCursor(column, row);
  console.SetAttribute(attribute);
}

}  // namespace chvox
