// The process-wide state of the form file and the loaded form. The library
// defines it because generated programs declare fmname and FPT extern.
#include <cstring>

#include "forms/forms_state.h"
#include "korvane/forms.h"
#include "process_state.h"

namespace {
constexpr int kFirstForm = 1;
// Where a form without an End-of-data marker ends: the last cell of the grid.
constexpr int kEndRow = 23, kEndCol = 77;
}  // namespace

extern "C" {

char fmname[max_col] = {};     // form file path (file dialog, generated programs)
int FPT = 0;                   // offset of the current form (form list, form_fpt)
int form_number = kFirstForm;  // the form FPT was computed from (form_fpt)
int eod_row = kEndRow;         // End-of-data cell of the loaded form (form_rd)
int eod_col = kEndCol;
int form_has_fields = 0;  // form_rd, form_chk; read by Form-Build

}  // extern "C"

kv::forms::FormsState kv::forms::g_forms;

void kv::reset::forms() {
  std::memset(fmname, 0, sizeof fmname);
  FPT = 0;
  form_number = kFirstForm;
  eod_row = kEndRow;
  eod_col = kEndCol;
  form_has_fields = 0;
  kv::forms::g_forms = kv::forms::FormsState{};
}
