#include "form/edit_fields.h"

#include "form/draw_field.h"
#include "form/edit_line.h"
#include "form/form_colours.h"

namespace chvox {
namespace {

void Highlight(Console& console, const FormTable& form, const FieldRun& run,
               const std::function<void(int item)>& highlightOther, int item) {
  if (item >= run.first && item <= run.last) {
    DrawSlot(console, form, item, form_colour::kActive);
  } else {
    highlightOther(item);
  }
}

}  // namespace

void EditFields(Console& console, FormTable& form, NavFlags& nav, const FieldRun& run,
                const std::function<void(int item)>& highlightOther) {
  do {
    const int item = form.currentItem;
    FormSlot& slot = form[item];
    slot.value = EditLine(console, nav, slot.row, slot.maxLen, slot.value);
    // Both tests are made on the item edited, as the screens always have.
    if (nav.enterFlag || nav.downFlag) {
      const int next = item < run.last ? item + 1 : run.afterLast;
      DrawSlot(console, form, item, form_colour::kInactive);
      Highlight(console, form, run, highlightOther, next);
      form.currentItem = static_cast<uint8_t>(next);
      nav.enterFlag = false;
      nav.downFlag = false;
    }
    if (nav.upFlag) {
      const int previous = item > run.first ? item - 1 : run.beforeFirst;
      DrawSlot(console, form, item, form_colour::kInactive);
      Highlight(console, form, run, highlightOther, previous);
      form.currentItem = static_cast<uint8_t>(previous);
      nav.upFlag = false;
    }
  } while (form.currentItem >= run.first && form.currentItem <= run.last && !nav.escapeFlag);
}

}  // namespace chvox
