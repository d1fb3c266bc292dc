#include "kv/entry_messages.h"

#include "korvane/forms.h"
#include "korvane/records.h"

namespace kv::forms {

EntryMessage entry_message(int code) {
  switch (code) {
    case ENTRY_ALPHA:
    case ENTRY_NAME: return {"Entry must be alphabetic types.", "Error: different type."};
    case ENTRY_NUMBER: return {"Entry must be numeric type.", "Error: different type."};
    case ENTRY_ALPNUM: return {"Entry must be alphanumeric,'-', '.', ',', '#', or '/'.", "Error: different type."};
    case ENTRY_ASCII: return {"Entry must be ASCII from space to '~'", "Error: different type."};
    case ENTRY_YEAR: return {"Invalid year.", "Error:"};
    case ENTRY_MONTH: return {"Invalid month.", "Error:"};
    case ENTRY_DAY: return {"Invalid day.", "Error:"};
    case MISSING_KEY: return {"Please enter your key.", "Missing:"};
    case DATA_FILE_FULL: return {"No insertion performed.", "Database is FULL."};
    case DUPLICATE_KEY: return {"Duplicate key values are not allowed.", ""};
    default: return {};
  }
}

}  // namespace kv::forms
