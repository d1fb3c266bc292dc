// What data entry tells the user when the entry checks or an insertion
// refuse a record: one text and title per code, for korvane's message boxes
// and for every tool that takes records through the same checks. C++ only.
#pragma once

#include <string_view>

namespace kv::forms {

struct EntryMessage {
  std::string_view text;   // empty for a code that is not an entry refusal
  std::string_view title;  // empty where the title is the refused key
};

// The message of an entry-check code (ENTRY_*), MISSING_KEY, DATA_FILE_FULL
// or DUPLICATE_KEY; empty texts for any other code (an I/O failure).
EntryMessage entry_message(int code);

}  // namespace kv::forms
