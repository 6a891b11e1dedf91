#pragma once
// The items of the current settings screen and the flags through which the
// line editor reports the key that ended an edit.
#include <array>
#include <cstdint>
#include <string>

namespace chvox {

struct FormSlot {
  uint8_t row = 0;     // screen row of the value (of the prompt on the colour screens)
  int16_t maxLen = 0;  // length limit of the value
  std::string value;   // up to 255 characters
  std::string prompt;  // up to 255 characters
};

struct FormTable {
  std::array<FormSlot, 8> slots{};  // slots 1 to 7; slot 0 is unused
  uint8_t currentItem = 1;
  FormSlot& operator[](int slot) { return slots[static_cast<size_t>(slot)]; }
  const FormSlot& operator[](int slot) const { return slots[static_cast<size_t>(slot)]; }
};

struct NavFlags {
  bool escapeFlag = false;
  bool enterFlag = false;
  bool upFlag = false;
  bool downFlag = false;
};

}  // namespace chvox
