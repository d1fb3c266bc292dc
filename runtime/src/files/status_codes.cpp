// Compile-time checks of the status codes (korvane/status_codes.h): the
// codes one routine can return differ from each other, so that a caller
// can tell them apart. Numbers repeat only across groups, or within a group
// where different routines give them (KV_NO_FILES and KV_CREATE_FAILED).
#include <initializer_list>
#include <string_view>

#include "korvane/forms.h"
#include "kv/status_table.h"

namespace {

using kv::status::Group;

constexpr bool distinct(std::initializer_list<int> codes) {
  for (const int *a = codes.begin(); a != codes.end(); ++a)
    for (const int *b = a + 1; b != codes.end(); ++b)
      if (*a == *b) return false;
  return true;
}

static_assert(distinct({KV_OK, KV_SEEK_FAILED, KV_READ_FAILED, KV_WRITE_FAILED, KV_NO_MEMORY, KV_LOCK_FAILED,
                        KV_UNLOCK_FAILED}),
              "the index engine's codes");
static_assert(distinct({KV_OK, KV_FAILED, KV_KEY_NOT_FOUND}), "locate_index");
static_assert(distinct({KV_OK, KV_FAILED, KV_NO_NEXT_KEY}), "to_next");

// do_Add, do_Delete and do_Update, as data entry and kvtool tell them apart.
static_assert(distinct({KV_OK, KV_SEEK_FAILED, KV_READ_FAILED, KV_WRITE_FAILED, KV_NO_MEMORY, KV_LOCK_FAILED,
                        KV_UNLOCK_FAILED, KV_DUPLICATE_KEY, KV_MISSING_KEY, KV_DATA_FILE_FULL, KV_LAYOUT_KEY_TOO_WIDE,
                        KV_LAYOUT_TOO_MANY_KEYS}),
              "the record operations");
// The entry messages: each code of a refused record has its own text.
static_assert(distinct({KV_ENTRY_ALPHA, KV_ENTRY_NAME, KV_ENTRY_NUMBER, KV_ENTRY_ALPNUM, KV_ENTRY_ASCII, KV_ENTRY_YEAR,
                        KV_ENTRY_MONTH, KV_ENTRY_DAY, KV_MISSING_KEY, KV_DATA_FILE_FULL, KV_DUPLICATE_KEY,
                        KV_REPAIR_DUPLICATE_KEY, KV_SEEK_FAILED, KV_READ_FAILED, KV_WRITE_FAILED, KV_NO_MEMORY,
                        KV_LOCK_FAILED, KV_UNLOCK_FAILED}),
              "the entry refusals and the I/O codes");
// The repair routine's results.
static_assert(distinct({KV_OK,
                        KV_REPAIR_NOTHING_FOUND,
                        KV_REPAIR_KEY_NOT_FOUND,
                        KV_REPAIR_DUPLICATE_KEY,
                        KV_SEEK_FAILED,
                        KV_READ_FAILED,
                        KV_WRITE_FAILED,
                        KV_NO_MEMORY,
                        KV_LOCK_FAILED,
                        KV_UNLOCK_FAILED,
                        KV_ENTRY_ALPHA,
                        KV_ENTRY_NAME,
                        KV_ENTRY_NUMBER,
                        KV_ENTRY_ALPNUM,
                        KV_ENTRY_ASCII,
                        KV_ENTRY_YEAR,
                        KV_ENTRY_MONTH,
                        KV_ENTRY_DAY,
                        KV_MISSING_KEY,
                        KV_DATA_FILE_FULL}),
              "the index repair");
static_assert(distinct({KV_OK, KV_OPEN_FAILED, KV_NO_FILES, KV_LOCK_FAILED, KV_UNLOCK_FAILED, KV_NO_MEMORY,
                        KV_NO_REFERENCE, KV_OPEN_INDEX_TWICE, KV_OPEN_KEY_WIDTH, KV_OPEN_RECORD_SIZE, KV_OPEN_DATA_SIZE,
                        KV_OPEN_TOO_LARGE}),
              "initTree and do_Open");
static_assert(distinct({KV_OK, KV_OPEN_FAILED, KV_CREATE_FAILED, KV_BAD_REFERENCE, KV_REFERENCE_WITHOUT_INDEX,
                        KV_LOCK_FAILED, KV_UNLOCK_FAILED, KV_NO_REFERENCE, KV_NEXT_INDEX_NAME}),
              "do_Create");
static_assert(distinct({KV_OK, KV_NO_SET_FILE, KV_SEEK_FAILED, KV_READ_FAILED, KV_LOCK_FAILED, KV_UNLOCK_FAILED}),
              "reading a set file");

constexpr bool group_distinct(Group g) {
  for (const auto &a : kv::status::kCodes)
    for (const auto &b : kv::status::kCodes)
      if (&a != &b && a.group == g && b.group == g && a.value == b.value) return false;
  return true;
}
static_assert(group_distinct(Group::layout), "form_chk's layout codes");
static_assert(group_distinct(Group::entry), "check_entries' codes");
static_assert(group_distinct(Group::form_file), "form_rd and form_wr");
static_assert(group_distinct(Group::form_new), "File-New");
static_assert(group_distinct(Group::form_list), "the form list");
static_assert(group_distinct(Group::date), "gregor_date");
static_assert(group_distinct(Group::table), "tbl_load and tbl_alloc");
static_assert(group_distinct(Group::repair), "the index repair");

// The texts korvane's Form-Build shows for a key field too wide are those of the list.
static_assert(kv::status::message(Group::layout, KV_LAYOUT_KEY_TOO_WIDE) == std::string_view(LAYOUT_KEY_TOO_WIDE_TEXT));

}  // namespace
