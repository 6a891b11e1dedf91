#pragma once
// The state shared by the menu and the settings screens for one run.
#include <cstdint>
#include <functional>
#include <optional>

#include "console/console.h"
#include "form/form_table.h"
#include "screens/color_table.h"
#include "settings/store/settings_record.h"

namespace chvox {

struct State {
  explicit State(Device& device) : console(device) {}
  Console console;
  SettingsRecord settings;
  FormTable form;
  NavFlags nav;
  uint8_t lastKey = 0;
  ColorTable colors;
  // The file's record as last read: the base the person's changes are told
  // from (at the start, the record the load gave).
  SettingsRecord lastRead;
  // The file read again once the host's watch saw it change: its whole
  // record, or nothing. Set by the program's run; without it a change on
  // disk changes nothing.
  std::function<std::optional<SettingsRecord>()> reread;
};

}  // namespace chvox
