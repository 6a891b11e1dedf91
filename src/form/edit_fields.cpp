#include "form/edit_fields.h"

#include <string>

#include "form/draw_field.h"
#include "form/edit_line.h"
#include "form/form_colors.h"

namespace chvox {
namespace {

void Highlight(Console& console, const FormTable& form, const FieldRun& run,
               const std::function<void(int item)>& highlightOther, int item) {
  if (item >= run.first && item <= run.last) {
    DrawSlot(console, form, item, form_color::kActive);
  } else {
    highlightOther(item);
  }
}

}  // namespace

void EditFields(Console& console, FormTable& form, NavFlags& nav, const FieldRun& run,
                const std::function<void(int item)>& highlightOther, const EditingChange& onFileChange) {
  do {
    const int item = form.currentItem;
    FormSlot& slot = form[item];
    const std::string before = slot.value;
    std::string edited = EditLine(console, nav, slot.row, slot.maxLen, before, onFileChange);
    if (edited != before) slot.value = std::move(edited);
    // Both tests below start from the item edited, not from the item the
    // first one moved the highlight to: a move is always one step from the
    // field the operator left.
    if (nav.enterFlag || nav.downFlag) {
      const int next = item < run.last ? item + 1 : run.afterLast;
      DrawSlot(console, form, item, form_color::kInactive);
      Highlight(console, form, run, highlightOther, next);
      form.currentItem = static_cast<uint8_t>(next);
      nav.enterFlag = false;
      nav.downFlag = false;
    }
    if (nav.upFlag) {
      const int previous = item > run.first ? item - 1 : run.beforeFirst;
      DrawSlot(console, form, item, form_color::kInactive);
      Highlight(console, form, run, highlightOther, previous);
      form.currentItem = static_cast<uint8_t>(previous);
      nav.upFlag = false;
    }
  } while (form.currentItem >= run.first && form.currentItem <= run.last && !nav.escapeFlag);
}

}  // namespace chvox
