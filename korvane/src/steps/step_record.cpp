// Step records in the elements of the table container. Only the low byte
// of the form, row and column words is written; the three bytes after each
// keep what the element held.
#include "steps/step_record.h"

#include <algorithm>
#include <cstring>

#include "korvane/table.h"

namespace korvane::steps {
namespace {

constexpr int kFormAt = TBL_FORM_AT - TBL_PAYLOAD_AT;
constexpr int kRowAt = TBL_ROW_AT - TBL_PAYLOAD_AT;
constexpr int kColAt = TBL_COL_AT - TBL_PAYLOAD_AT;
constexpr int kTextAt = TBL_STATEMENT_AT - TBL_PAYLOAD_AT;

}  // namespace

bool table_in_memory() { return tbl_list != nullptr; }

int highest_step() {
  if (tbl_list == nullptr) return 0;
  const long highest = tbl_highest();
  return highest < 0 ? 0 : highest > TBL_MAX_ELEMENTS ? TBL_MAX_ELEMENTS : static_cast<int>(highest);
}

bool read_step(int n, StepRecord &step) {
  if (tbl_list == nullptr || n < 1) return false;
  const auto *payload = reinterpret_cast<const unsigned char *>(tbl_element(n));
  if (payload == nullptr) return false;
  step.form = payload[kFormAt];
  step.row = payload[kRowAt];
  step.col = payload[kColAt];
  // The text need not end with a NUL when all 11 bytes are used.
  const char *text = reinterpret_cast<const char *>(payload + kTextAt);
  step.text.assign(text, strnlen(text, kStatementBytes));
  return true;
}

bool make_step_current(int n) { return tbl_list != nullptr && n >= 1 && tbl_element(n) != nullptr; }

bool write_current_step(const StepRecord &step) {
  if (tbl_current == nullptr) return false;
  unsigned char *payload = tbl_current + TBL_PAYLOAD_AT;
  payload[kFormAt] = static_cast<unsigned char>(step.form);
  payload[kRowAt] = static_cast<unsigned char>(step.row);
  payload[kColAt] = static_cast<unsigned char>(step.col);
  std::memset(payload + kTextAt, 0, kStatementBytes);
  std::memcpy(payload + kTextAt, step.text.data(), std::min<std::size_t>(step.text.size(), kStatementBytes));
  return true;
}

}  // namespace korvane::steps
