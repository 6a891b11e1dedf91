#pragma once
// Editing a run of text fields, the highlight moving from one to the next.
#include <functional>

#include "console/console.h"
#include "form/edit_line.h"
#include "form/form_table.h"

namespace chvox {

// A run of text fields in the form's slots, edited one after another.
struct FieldRun {
  int first = 1;
  int last = 1;
  // Where Enter or Down on the last field goes, and Up on the first.
  int afterLast = 1;
  int beforeFirst = 1;
};

// Edits the current slot with the line editor, at least once, until Escape
// or until a move leaves the run. Enter and Down draw the field inactive and
// highlight the next one, Up the one above; beyond either end the move goes
// to `afterLast` or `beforeFirst`, a field of the run drawn by DrawSlot and
// any other item by `highlightOther`. The flags acted on are cleared.
//
// A change on disk during an edit goes to `onFileChange`, which may give the
// slots new values but draws the field being edited with the text as edited
// (EditLine). When the edit ends, its text is the field's value only if the
// person changed it in that edit: a field left as it was keeps whatever
// value the form holds by then, so a new value from disk shows as the edit
// ends, and never under the cursor.
void EditFields(Console& console, FormTable& form, NavFlags& nav, const FieldRun& run,
                const std::function<void(int item)>& highlightOther = {}, const EditingChange& onFileChange = {});

}  // namespace chvox
