#pragma once
// The state shared by the menu and the settings screens for one run.
#include <cstdint>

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
};

}  // namespace chvox
