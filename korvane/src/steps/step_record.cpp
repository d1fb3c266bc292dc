// Step records in the elements of the table container, read and written
// through the table format's own step accessors.
#include "steps/step_record.h"

#include "korvane/table.h"
#include "kv/table_format.h"

namespace korvane::steps {

bool table_in_memory() { return tbl_list != nullptr; }

int highest_step() {
  if (tbl_list == nullptr) return 0;
  const long highest = tbl_highest();
  return highest < 0 ? 0 : highest > TBL_MAX_ELEMENTS ? TBL_MAX_ELEMENTS : static_cast<int>(highest);
}

bool read_step(int n, StepRecord &step) {
  if (tbl_list == nullptr || n < 1 || tbl_element(n) == nullptr || tbl_current == nullptr) return false;
  const kv::table::Step s = kv::table::read_step(tbl_current);
  step.form = s.form;
  step.row = s.row;
  step.col = s.col;
  step.text = s.statement;
  return true;
}

bool make_step_current(int n) { return tbl_list != nullptr && n >= 1 && tbl_element(n) != nullptr; }

bool write_current_step(const StepRecord &step) {
  if (tbl_current == nullptr) return false;
  kv::table::write_step(tbl_current, {step.form, step.row, step.col, step.text});
  return true;
}

}  // namespace korvane::steps
