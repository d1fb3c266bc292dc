/*
 * Turns the code of a refused entry or record into the title and text shown for it. The table
 * supplies the title and the status group, and the text is then looked up in the status list by
 * group and code, so wording is kept in one place.
 */
#include "kv/entry_messages.h"

#include "kv/status_table.h"

namespace kv::forms {

namespace {

using kv::status::Group;

constexpr std::string_view kDifferentType = "Error: different type.";

// The title of each refusal; the texts are those of the status list.
struct Refusal {
  int code;
  Group group;
  std::string_view title;
};
constexpr Refusal kRefusals[] = {
    {KV_ENTRY_ALPHA, Group::entry, kDifferentType},  {KV_ENTRY_NAME, Group::entry, kDifferentType},
    {KV_ENTRY_NUMBER, Group::entry, kDifferentType}, {KV_ENTRY_ALPNUM, Group::entry, kDifferentType},
    {KV_ENTRY_ASCII, Group::entry, kDifferentType},  {KV_ENTRY_YEAR, Group::entry, "Error:"},
    {KV_ENTRY_MONTH, Group::entry, "Error:"},        {KV_ENTRY_DAY, Group::entry, "Error:"},
    {KV_MISSING_KEY, Group::records, "Missing:"},    {KV_DATA_FILE_FULL, Group::records, "Database is FULL."},
    {KV_DUPLICATE_KEY, Group::records, ""},
};

}  // namespace

EntryMessage entry_message(int code) {
  for (const Refusal &r : kRefusals)
    if (r.code == code) return {kv::status::message(r.group, code), r.title};
  // A code without a row, 0 included, yields a default EntryMessage.
  return {};
}

}  // namespace kv::forms
