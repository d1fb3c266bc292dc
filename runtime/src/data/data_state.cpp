// The process-wide state of the data files and of the record operations.
// The library defines it because generated programs declare CurDat and
// CurDHdr extern.
#include "korvane/records.h"

extern "C" {

struct DRec CurDat[MXFILS] = {};
struct dfile CurDHdr[MXFILS] = {};
int cur_form = 0;      // set by data entry, the step interpreter, do_Add
int cur_index = -1;    // set by the search of data entry
int records_flag = 0;  // data entry; do_Read and do_Add set it
int key_count = 0;     // do_Count
char set_name[max_col] = {};
char dlg_file_name[80] = {};  // written by the file dialog
int related_forms[MXFILS] = {32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
int k_cnt = 0, last_ln = 0, TARGET = 0;
long slot = 0, savenodeads = 0, savecurnoads = 0, savenoads = 0;

}  // extern "C"
