// The record writes of the repair mode: appending the form's data as a
// given record number, and overwriting a record in place.
#pragma once

#include <os2.h>

namespace korvane::repair {

// Appends the form's data as record `number` of the current form's data
// file and makes the count number + 1. Nothing is written when the file
// already holds that record (`written` false). 0, -1 (open, position or the
// form does not fit the file), -8, -9, -3 (a write failed).
int append_record(long number, bool &written);
// Rewrites record `number` from the form, key fields included, with 0x15 at
// byte D: 0, -1, -8, -9, -3.
int patch_record(long number);

}  // namespace korvane::repair
