// The process-wide state of the data files and of the record operations.
// The library defines it because generated programs declare CurDat and
// CurDHdr extern.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "data/data_state.h"
#include "korvane/records.h"
#include "process_state.h"

namespace {
constexpr int kNoIndex = -1;        // no search has chosen an index slot
constexpr int kNoRelatedForm = 32;  // related_forms where none is known
}  // namespace

extern "C" {

struct DRec CurDat[MXFILS] = {};
struct dfile CurDHdr[MXFILS] = {};
int cur_form = 0;          // set by data entry, the step interpreter, do_Add
int cur_index = kNoIndex;  // set by the search of data entry
int records_flag = 0;      // data entry; do_Read and do_Add set it
int key_count = 0;         // do_Count
char set_name[max_col] = {};
char dlg_file_name[80] = {};  // written by the file dialog
int related_forms[MXFILS] = {kNoRelatedForm, kNoRelatedForm, kNoRelatedForm, kNoRelatedForm, kNoRelatedForm,
                             kNoRelatedForm, kNoRelatedForm, kNoRelatedForm, kNoRelatedForm, kNoRelatedForm,
                             kNoRelatedForm, kNoRelatedForm, kNoRelatedForm, kNoRelatedForm, kNoRelatedForm,
                             kNoRelatedForm, kNoRelatedForm};
int k_cnt = 0, last_ln = 0, TARGET = 0;
long slot = 0, savenodeads = 0, savecurnoads = 0, savenoads = 0;

}  // extern "C"

kv::data::DataState kv::data::g_data;

// The data files are forgotten, not closed: what a case left open belongs
// to files it has done with.
void kv::reset::data() {
  std::fill(std::begin(CurDat), std::end(CurDat), DRec{});
  std::fill(std::begin(CurDHdr), std::end(CurDHdr), dfile{});
  cur_form = 0;
  cur_index = kNoIndex;
  records_flag = 0;
  key_count = 0;
  std::memset(set_name, 0, sizeof set_name);
  std::memset(dlg_file_name, 0, sizeof dlg_file_name);
  std::fill(std::begin(related_forms), std::end(related_forms), kNoRelatedForm);
  k_cnt = last_ln = TARGET = 0;
  slot = savenodeads = savecurnoads = savenoads = 0;
  kv::data::g_data = kv::data::DataState{};
}
