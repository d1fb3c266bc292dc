// Data entry on a form in use: the shared state of its commands and the
// small steps they have in common (messages, head-line texts, the record
// shown in the fields, the search by key). The commands themselves are the
// handlers of handlers.h.
#pragma once

#include <os2.h>

#include <string>
#include <string_view>
#include <vector>

#include "disk_error.h"
#include "handlers.h"
#include "kv/form_tools.h"
#include "korvane/index.h"

namespace korvane::entry {

// The related-form search walks the related-form table (related_forms of
// the library) from the position P for the forms that refer to the base
// form C. D lets each press move on by one form; M marks a search made
// during the walk.
struct RelatedSearch {
  int pos = 0;                                    // P
  int base = 0;                                   // C: the index of the base form
  int step = -1;                                  // D: 1 or -1
  PendingCommand marker = PendingCommand::kNone;  // M: none, kSearch or kRelatedSearch
};
RelatedSearch &related();

// A search typed on the referenced form of a relational form returns to the
// relational form (index 0..16), or kNoReturnForm.
inline constexpr int kNoReturnForm = -1;
int &return_form();

using korvane::in_repair_mode;

// ---- Texts on the screen ---------------------------------------------------

// Draws text at (row, col) in the given colours, cut at the end of the row.
void put_text(HWND hwnd, int row, int col, std::string_view text, LONG fg, LONG bg);
// The head-line status texts: black on dark cyan.
void head_text(HWND hwnd, int row, int col, std::string_view text);
// White on black, the status row texts.
void status_text(HWND hwnd, int row, int col, std::string_view text);
void key_help_line(HWND hwnd);     // (26, 0) in the ready state
void browse_help_line(HWND hwnd);  // (26, 0) after a record is shown

// ---- Messages --------------------------------------------------------------

ULONG message(HWND hwnd, std::string_view text, std::string_view title, ULONG style, bool beep = true);
// "Disk I/O error." titled with errfunc and the code.
void library_error(HWND hwnd, int code, bool full_stop = true);
void find_key_first(HWND hwnd);          // "Find any key record first."
void key_not_found(HWND hwnd);           // "Key record could not be found." titled indexKey
void assign_form_file_first(HWND hwnd);  // the data file is closed
// The messages of a failed store (entry checks, do_Add results), after which
// the cursor is restored.
void store_failure(HWND hwnd, int code);

// ---- Forms -----------------------------------------------------------------

// The form's number in cells 0 and 1 and its referential form number in
// cells REFERENCE_CELL and the next, read as the library reads them (-1:
// no digits).
using kv::records::own_number;
using kv::records::reference_number;
// Reads form index `form` (0..16) into the buffers; shows "Disk I/O error"
// titled "form_rd() : " and the code and returns false on failure.
bool read_form(HWND hwnd, int form);
// The current form's data file name (for the titles of record I/O errors).
std::string data_file_name();
std::string index_file_name(int slot);
// Closes the current form's data file handle, if any, and forgets it.
void close_data_file();

// ---- Search and showing ----------------------------------------------------

// The cells whose data bytes make the record, in record order: one scan of
// rows 0..23 and positions 0..79 (position 79 is column 0 of the next row),
// up to the End-of-data marker; field cells and the commas of name fields.
std::vector<int> record_cells();
int key_field_count();

// The search key: the first key field in grid order whose text (now in
// indexKey) is not empty; the n-th key field is index slot n - 1. The text of
// a right-aligned key field is aligned as the entries are aligned before they
// are stored. Every key field passed records its type in RDBMS[].sign.
enum class KeyScan { found, none_filled, no_key_fields };
KeyScan collect_key(int &slot);

// Whether a key field's text is empty: for a right-aligned key (AlpKy (R),
// NumKy (R)) when all of it is blanks or ","s, for the others when its first
// character is a blank or ",".
bool key_text_empty(unsigned char code, std::string_view text);
// The key text of a field of the given code as the alignment of the entries
// leaves it: right-aligned keys moved to the field's right end, every other
// key unchanged.
std::string aligned_key(unsigned char code, std::string_view typed);

// The search from allocating B_tree on (steps 3 to 8).
MRESULT search_from_buffer(HWND hwnd);
// Shows the result of locate_index for the current index (steps 5 to 8).
MRESULT show_search_result(HWND hwnd, long found);
// Reads record SaveKey of the current form into the fields: true when it was
// shown; false after a message.
bool show_record(HWND hwnd);
// Whether record is the last of the current form's data file.
bool is_last_record(long record);
// When cursor.SaveKey is the last record: a beep, "<Last record>" on the
// head line and endfg set.
void mark_last_record(HWND hwnd, ISAM &cursor);
// Shows the record and ends the command by AUTO (the end of Showing).
MRESULT show_and_continue(HWND hwnd);
// Search all: back to the base form, whose key the user types next.
MRESULT search_all(HWND hwnd);
// The walk of the related-form search.
MRESULT walk_related(HWND hwnd);
// The rest of F7 after its record has been shown again.
MRESULT finish_delete(HWND hwnd);
// Step 3 of Clear: all fields blanked.
void empty_fields(HWND hwnd);

// ---- Repair mode -----------------------------------------------------------

// Hands a key to the repair routine in the state already set and shows the
// result.
MRESULT repair_key(HWND hwnd, USHORT vkey);

}  // namespace korvane::entry
