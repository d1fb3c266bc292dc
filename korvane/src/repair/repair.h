// The index repair mode: compares a form's index with its data file for one
// key at a time and mends them by hand. Every repair key of data entry calls
// repair_index in the repair state (TaskMode) that the key selected.
#pragma once

#include <os2.h>

namespace korvane::repair {

// 0 when the command completed or showed its information; -999 when no key
// has been found yet; -99 when the key is not in its index; -990 when an
// inserted entry would duplicate a unique key; -1, -2, -3, -8, -9 on I/O
// failures; or the code of the entry checks.
int repair_index(HWND hwnd, int index);

// The record number of the last key of the index as End showed it (after a
// deletion, the deleted entry's record number); 0 before the first End.
long &last_index_number();

// Forgets what the repair mode found (a new form is taken into use).
void reset();

}  // namespace korvane::repair
