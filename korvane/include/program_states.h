// The states of the korvane program by name: its screen mode and activity
// (blink, from the runtime's kv/screen_mode.h, and task_mode, in
// task_states.h), the pending command a left click confirms (AUTO)
// and the values of errcde that mean the referential form number is being
// asked for. The globals keep their C names and int types because
// generated programs and the C headers see them; the program's C++ code
// reads and writes them only through these names.
#pragma once

#include <os2.h>

#include "korvane/forms.h"
#include "korvane/screen.h"
#include "kv/screen_mode.h"
#include "task_states.h"

namespace korvane {

using kv::form_on_screen;
using kv::screen_mode;
using kv::screen_mode_is;
using kv::ScreenMode;
using kv::set_screen_mode;

// AUTO: the last data-entry command (its virtual key), or the dialog button
// that closed the last dialog. A left click in the ready state repeats a
// search, an insert or the related-form search.
enum class PendingCommand : int {
  kNone = 0,                   // nothing pending yet
  kSearch = VK_F1,             // a search was made: the browse keys work
  kPatch = VK_F3,              // repair: F3 patches the shown record
  kInsert = VK_F4,             // a record (repair: an index entry) was inserted
  kDelete = VK_F7,             // a deletion is under way
  kRepair = VK_F9,             // the index repair mode was entered
  kLastKey = VK_END,           // repair: End showed the index's last key
  kRelatedSearch = VK_INSERT,  // the related-form search (Insert) walks the set
  kCleared = VK_DELETE,        // the fields were cleared (Delete)
  kEscaped = VK_ESC,           // Esc returned to the ready state
  kCreateFile = 112,           // the Directory/Path dialog ended with "Create"
  kPaintFields = 138,          // Field types "Set": keys paint field cells
  kTypeText = 139,             // Field types "Text": keys type label text
  kTableLoad = 20013,          // Table-Load (IDM_TABLE_LOAD) found no form: a click loads again
};

inline PendingCommand pending() { return static_cast<PendingCommand>(AUTO); }
inline void set_pending(PendingCommand c) { AUTO = static_cast<int>(c); }
inline bool pending_is(PendingCommand c) { return pending() == c; }

// errcde while the referential form number of the form in the buffers is
// asked for. Any other value is an ordinary status.
enum class ReferencePrompt : int {
  kNone = 0,          // nothing asked for
  kMissing = -10,     // opening found none (NO_REFERENCE): the user types it
  kOutOfRange = -3,   // it was 0, above 16 or the form's own (BAD_REFERENCE)
  kOnDesignGrid = 1,  // the designer asked for it (or for fewer key
                      // fields): keys type on the grid instead of painting
};

inline ReferencePrompt reference_prompt() { return static_cast<ReferencePrompt>(errcde); }
inline void set_reference_prompt(ReferencePrompt p) { errcde = static_cast<int>(p); }
inline bool reference_prompt_is(ReferencePrompt p) { return reference_prompt() == p; }

// Opening a form asks for its referential form number (kMissing or
// kOutOfRange): errcde takes the value, and in the ready state the typed
// characters and Enter go to the number's cells for as long as errcde
// keeps it. The prompt is remembered besides errcde, because the same
// values are also plain failure codes (-3: a write failed): a failed
// command must not send the next keys into the number's cells.
void ask_reference_number(ReferencePrompt why);
void end_reference_prompt();  // the number was taken, or another form is used
bool typing_reference_number();

}  // namespace korvane
