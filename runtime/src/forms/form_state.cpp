// The process-wide state of the form file and the loaded form. The library
// defines it because generated programs declare fmname and FPT extern.
#include "korvane/forms.h"

extern "C" {

char fmname[max_col] = {};  // form file path (file dialog, generated programs)
int FPT = 0;                // offset of the current form (form list, form_fpt)
int form_number = 1;        // the form FPT was computed from (form_fpt)
int eod_row = 23;           // End-of-data cell of the loaded form (form_rd)
int eod_col = 77;
int form_has_fields = 0;  // form_rd, form_chk; read by Form-Build

}  // extern "C"
