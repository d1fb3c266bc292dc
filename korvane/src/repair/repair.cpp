// The repair routine: one call per repair key, acting by the repair state
// the key set in task_mode (TaskMode::kRepairLookUp to kRepairDeleteKey;
// any later state shows the data file's last record).
#include "repair/repair.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "entry/entry.h"
#include "entry/leaf.h"
#include "korvane/cells.h"
#include "korvane/forms.h"
#include "korvane/records.h"
#include "korvane/screen.h"
#include "repair/data_file.h"
#include "app_state.h"

namespace korvane::repair {
namespace {

// Where the visible part (after the leading blanks) of each text written on
// the status row in this call lies. A text that covers part of an earlier
// one blanks the rest of it, so that no half text remains: with a long key
// the record counts reach into the hint written before them.
std::vector<Span> &row_spans() { return g_app.repair.row_spans; }

void row_text(HWND hwnd, int row, int col, std::string_view text, LONG fg, LONG bg) {
  const int end = std::min(col + static_cast<int>(text.size()), 80);
  const std::size_t lead = text.find_first_not_of(' ');
  if (row == 24 && col >= 0 && col < end) {
    init_pair(CLR_WHITE, CLR_BLACK);
    for (Span &earlier : row_spans()) {
      if (earlier.to <= col || earlier.from >= end) continue;
      if (earlier.from < col) fill_area(hwnd, 24, 24, earlier.from, col - 1);
      if (earlier.to > end) fill_area(hwnd, 24, 24, end, earlier.to - 1);
      earlier.to = earlier.from;  // gone
    }
    if (lead != std::string_view::npos && col + static_cast<int>(lead) < end)
      row_spans().push_back({col + static_cast<int>(lead), end});
  }
  entry::put_text(hwnd, row, col, text, fg, bg);
}

void status_text(HWND hwnd, int row, int col, std::string_view text) {
  row_text(hwnd, row, col, text, CLR_WHITE, CLR_BLACK);
}

constexpr int kRowWidth = 78;  // texts with a key are laid out within it

// What the look-up found, kept for Delete index.
constexpr Found &found = g_app.repair.found;

constexpr RelatedVisit &visit = g_app.repair.visit;

std::string format(const char *pattern, long value) {
  char text[96];
  std::snprintf(text, sizeof text, pattern, value);
  return text;
}

void hint(HWND hwnd, int col, const char *text) { row_text(hwnd, 24, col, text, CLR_YELLOW, CLR_BLACK); }

std::string key_text() { return std::string(indexKey, strnlen(indexKey, sizeof indexKey)); }

void close_index(int k) {
  if (RDBMS[k].Handle != 0) DosClose(RDBMS[k].Handle);
  RDBMS[k].Handle = 0;
}

void help_lines(HWND hwnd) {
  entry::put_text(hwnd, 25, 25, "<F9>Repair Index system mode|<Esc>Quit|<F7>Delete index", CLR_BLACK, CLR_PINK);
  entry::put_text(hwnd, 26, 14, "<F1>Search|<End>Last|<F4>Insert index|<Insert> .DBF|<F3>Patch .DBF", CLR_BLACK,
                  CLR_PINK);
}

// The last record of the data file and the given index number.
void exist_info(HWND hwnd, long last_record, long index_number) {
  status_text(hwnd, 24, 20, format("            Last exist .DBF record #: %ld", last_record));
  status_text(hwnd, 24, 0, format("Last exist index #: %ld", index_number));
}

// The entries checked, the empty fields marked and the entries aligned.
int prepare_entries(HWND hwnd) {
  const int checked = check_entries(hwnd);
  // The check is over: its "Scanning, please wait..." goes.
  init_pair(CLR_WHITE, CLR_BLACK);
  fill_area(hwnd, 24, 24, 56, 79);
  if (checked < 0) return checked;
  mark_blank_fields();
  justify_fields(hwnd);
  return 0;
}

class Repair {
 public:
  Repair(HWND hwnd, long last_record) : hwnd_(hwnd), L_(last_record) {}

  int look_up() {
    int k = -1;
    if (entry::collect_key(k) != entry::KeyScan::found) return blank_keys();
    cur_index = k;
    RDBMS[k].fndfg = 0;
    if (mode() == TaskMode::kRepairInsertKey) return insert_index(k);
    if (const int rc = rdIDXhd(); rc != 0) return rc;
    ISAM &cursor = RDBMS[k];
    cursor.Curr_Node = 0;
    cursor.Curr_No = 0;
    cursor.SaveKey = locate_index(k, reinterpret_cast<unsigned char *>(indexKey));
    close_index(k);
    if (cursor.SaveKey == KV_FAILED) return KV_FAILED;
    if (cursor.SaveKey < 0) {
      if (mode() == TaskMode::kRepairPrepareInsertKey) {
        hint(hwnd_, 36, "<F4>Insert index");
        set_mode(TaskMode::kRepairLookUp);
      }
      return KV_REPAIR_KEY_NOT_FOUND;
    }
    cursor.fndfg = 1;
    found = Found{k, key_text()};
    if (cursor.SaveKey != L_ + 1) return show_last_key(k);
    // The entry points one past the last record: its record was never
    // written. Insert .DBF writes it with this number.
    last_index_number() = cursor.SaveKey;
    const long len = static_cast<long>(found.key.size());
    const bool pending_delete = mode() == TaskMode::kRepairDeleteKey;
    if (len + 58 <= kRowWidth) {
      if (pending_delete) hint(hwnd_, 68, "<F7>Delete");
      else hint(hwnd_, 66, "<End>Last key");
      // The blanks that lead the last record's text make room for the
      // entry's number, which is written after it so that it stays visible.
      status_text(hwnd_, 24, static_cast<int>(22 + len), format("           Last .DBF record #:%ld", L_));
      status_text(hwnd_, 24, 0, "Exist index: ");
      status_text(hwnd_, 24, 13, found.key);
      status_text(hwnd_, 24, static_cast<int>(13 + len), format(" Exist #:%ld", cursor.SaveKey));
    } else {
      if (pending_delete) hint(hwnd_, 68, "<F7>Delete");
      else hint(hwnd_, 65, "<End>Last key");
      status_text(hwnd_, 24, 15, format("            Last .DBF record #: %ld", L_));
      status_text(hwnd_, 24, 0, format("Exist index #: %ld", cursor.SaveKey));
    }
    if (pending_delete) set_mode(TaskMode::kRepairStrayShown);
    return 0;
  }

  int last_key(int k) {
    if (k < 0 || k >= _NFILE || RDBMS[k].fndfg != 1) return KV_REPAIR_NOTHING_FOUND;
    return show_last_key(k);
  }

  int insert_dbf() {
    if (last_index_number() != L_ + 1) {
      exist_info_dbf();
      return 0;
    }
    visit = RelatedVisit{true, cur_form, 0};
    return append_and_visit();
  }

  int patch_dbf(int k) {
    if (k < 0 || k >= _NFILE) return KV_REPAIR_NOTHING_FOUND;
    const bool insert_pending = pending_is(PendingCommand::kRelatedSearch);
    if (!insert_pending && RDBMS[k].fndfg != 1) return KV_REPAIR_NOTHING_FOUND;
    if (insert_pending) {
      // The pending Insert goes on with the related form now on screen.
      if (!visit.active) {
        if (last_index_number() != L_ + 1) {
          exist_info_dbf();
          return 0;
        }
        visit = RelatedVisit{true, cur_form, 0};
      }
      return append_and_visit();
    }
    // An entry past the last record has no record to patch: Insert .DBF
    // writes it.
    if (RDBMS[k].SaveKey < 0 || RDBMS[k].SaveKey > L_) {
      exist_info_dbf();
      return 0;
    }
    if (const int rc = prepare_entries(hwnd_); rc < 0) return rc;
    WinShowCursor(hwnd_, FALSE);
    return patch_record(RDBMS[k].SaveKey);
  }

  int first_f4() {
    if (last_index_number() >= L_) {
      exist_info(hwnd_, L_, last_index_number());
      if (cur_index >= 0 && cur_index < _NFILE) RDBMS[cur_index].fndfg = 0;
      return 0;
    }
    return look_up();
  }

  int delete_index(int k) {
    // Without a key found by a look-up, look it up first.
    if (k < 0 || k >= _NFILE || found.slot != k || RDBMS[k].fndfg != 1) return look_up();
    std::memset(indexKey, 0, sizeof indexKey);
    std::memcpy(indexKey, found.key.data(), std::min(found.key.size(), sizeof indexKey - 1));
    cur_index = k;
    if (const int rc = rdIDXhd(); rc != 0) return rc;
    ISAM &cursor = RDBMS[k];
    cursor.Curr_Node = 0;
    cursor.Curr_No = 0;
    last_index_number() = cursor.SaveKey;
    reset_insertion();  // an insertion pending on these keys no longer applies
    const int rc = avl_delete(k, reinterpret_cast<unsigned char *>(indexKey), cursor.SaveKey);
    if (rc < 0) {
      close_index(k);
      return rc;
    }
    cursor.SaveKey -= 1;
    // avl_delete wrote the header under its own lock; Korvane[k] may already
    // be older than the file.
    close_index(k);
    // The data file keeps its record count: lowering it would let new
    // records take the numbers of records that exist.
    status_text(hwnd_, 24, 17, "            done");
    status_text(hwnd_, 24, 0, format("Back to index #: %ld", cursor.SaveKey));
    cursor.fndfg = 0;
    found = Found{};
    Beep();
    return 0;
  }

  int other_state() {
    status_text(hwnd_, 24, 0, format("Last exist .DBF record #: %ld", L_));
    hint(hwnd_, 68, "<F1>Search");
    return 0;
  }

 private:
  // Every key field blank: the pending command decides, and the command
  // always ends here (a repeated look-up would find no key again).
  int blank_keys() {
    if (pending_is(PendingCommand::kPatch)) return insert_dbf();
    if (pending_is(PendingCommand::kLastKey) || pending_is(PendingCommand::kInsert) ||
        pending_is(PendingCommand::kDelete)) {
      exist_info(hwnd_, L_, last_index_number());
      if (cur_index >= 0 && cur_index < _NFILE) RDBMS[cur_index].fndfg = 0;
    }
    return 0;
  }

  // Insert .DBF when the last index number is not that of the record to
  // write.
  void exist_info_dbf() {
    exist_info(hwnd_, L_, L_ + 1);
    hint(hwnd_, 67, "<End>Last key");
  }

  int show_last_key(int k) {
    cur_index = k;
    if (const int rc = rdIDXhd(); rc != 0) return rc;
    ISAM &cursor = RDBMS[k];
    const INDEX &header = Korvane[k];
    entry::Leaf leaf;
    bool empty = header.R_Justified == 0;
    if (!empty) {
      const int rc = entry::read_leaf(cursor.Handle, header, header.R_Justified, leaf);
      if (rc != 0) {
        close_index(k);
        return rc == KV_SEEK_FAILED ? KV_READ_FAILED : rc == KV_READ_FAILED ? KV_SEEK_FAILED : rc;
      }
      empty = leaf.used == 0;
    }
    close_index(k);
    if (empty) {
      last_index_number() = 0;
      status_text(hwnd_, 24, 0, format("Last index #: %ld", 0));
    } else {
      last_index_number() = leaf.record(leaf.used);
      cursor.Curr_Node = header.R_Justified;
      cursor.Curr_No = static_cast<unsigned>(leaf.used);
      if (!pending_is(PendingCommand::kLastKey) && last_index_number() != cursor.SaveKey) {
        status_text(hwnd_, 24, 9, format("            Last index #: %ld", last_index_number()));
        status_text(hwnd_, 24, 0, format("Index #: %ld", cursor.SaveKey));
        return 0;
      }
      const std::string key = leaf.key(leaf.used);
      if (static_cast<long>(key.size()) + 32 <= kRowWidth) {
        status_text(hwnd_, 24, 0, "Last index: ");
        status_text(hwnd_, 24, 12, key);
        status_text(hwnd_, 24, static_cast<int>(12 + key.size()), format(" Index #: %ld", last_index_number()));
      } else {
        status_text(hwnd_, 24, 0, format("Last index #: %ld", last_index_number()));
      }
    }
    if (mode() == TaskMode::kRepairLookUp) hint(hwnd_, 67, "<End>Last key");
    else hint(hwnd_, 64, "<F4>Insert index");
    return 0;
  }

  int insert_index(int k) {
    if (k != entry::key_field_count() - 1) {
      status_text(hwnd_, 24, 20, "            done");
      status_text(hwnd_, 24, 0, format("Repair new index # : %ld", RDBMS[k].SaveKey));
      hint(hwnd_, 67, "<Insert> .DBF");
      return 0;
    }
    if (const int rc = prepare_entries(hwnd_); rc < 0) return rc;
    // The key as the alignment left it, as an insertion would store it.
    int again = -1;
    if (entry::collect_key(again) != entry::KeyScan::found || again != k) return blank_keys();
    const long recno = last_index_number();
    if (recno < 0) return KV_FAILED;
    cur_index = k;
    if (const int rc = rdIDXhd(); rc != 0) return rc;
    ISAM &cursor = RDBMS[k];
    cursor.Curr_Node = 0;
    cursor.Curr_No = 0;
    reset_insertion();  // an insertion pending on these keys no longer applies
    const int rc = avl_insert(k, reinterpret_cast<unsigned char *>(indexKey), recno, is_unique_key_code(cursor.sign));
    if (rc < 0) {
      close_index(k);
      return rc == KV_DUPLICATE_KEY ? KV_REPAIR_DUPLICATE_KEY : rc;
    }
    cursor.SaveKey = recno;
    // avl_insert wrote the header under its own lock, as for a deletion.
    close_index(k);
    status_text(hwnd_, 24, 20, "            done");
    status_text(hwnd_, 24, 0, format("Repair new index #: %ld", cursor.SaveKey));
    row_text(hwnd_, 24, 50, "<F4>Insert index|", CLR_CYAN, CLR_BLACK);
    hint(hwnd_, 67, "<Insert> .DBF");
    cursor.fndfg = 0;
    Beep();
    return 0;
  }

  // Appends the form on screen as record `last index number`, then takes the
  // next related form onto the screen, or finishes.
  int append_and_visit() {
    if (const int rc = prepare_entries(hwnd_); rc < 0) return rc;
    bool written = false;
    if (const int rc = append_record(last_index_number(), written); rc != 0) return rc;
    for (int j = visit.next; j < MXFILS; ++j) {
      if (j == visit.base || related_forms[j] != visit.base + 1) continue;
      visit.next = j + 1;
      cur_form = j;
      if (!read_form(j)) return errcde = KV_FAILED;
      if (const int rc = rdDBFhd(); rc != 0) return rc;
      entry::close_data_file();
      init_pair(CLR_BLACK, CLR_PINK);
      fill_area(hwnd_, 25, 26, 0, 44);
      help_lines(hwnd_);
      hint(hwnd_, 57, "<F3>Insert continue....");
      Beep();
      if (pending_is(PendingCommand::kRelatedSearch)) set_mode(TaskMode::kRepairInsertDbf);
      return 0;
    }
    const int ref = entry::reference_number();
    if (ref != entry::own_number() && ref >= 1 && ref <= MXFILS) {
      if (!read_form(ref - 1)) return errcde = KV_FAILED;
      cur_form = visit.base;
      init_pair(CLR_BLACK, CLR_PINK);
      fill_area(hwnd_, 25, 26, 0, 79);
      help_lines(hwnd_);
    }
    visit = RelatedVisit{};
    status_text(hwnd_, 24, 22, "            done");
    status_text(hwnd_, 24, 0, format("Repair .DBF record #: %ld", last_index_number()));
    Beep();
    return 0;
  }

  // Reading a form makes it ready for data entry; the repair mode goes on.
  bool read_form(int form) {
    const TaskMode repair_state = mode();
    const bool read = entry::read_form(hwnd_, form);
    set_mode(repair_state);
    return read;
  }

  HWND hwnd_;
  long L_;
};

}  // namespace

long &last_index_number() { return g_app.repair.last_index_number; }

void reset() {
  found = Found{};
  visit = RelatedVisit{};
  last_index_number() = 0;
}

int repair_index(HWND hwnd, int index) {
  records_flag = 1;
  init_pair(CLR_WHITE, CLR_BLACK);
  fill_area(hwnd, 24, 24, 0, 79);
  row_spans().clear();
  status_text(hwnd, 24, 0, "Please wait....");
  if (cur_form < 0 || cur_form >= MXFILS || wbuf == nullptr) return errcde = KV_FAILED;
  if (const int rc = rdDBFhd(); rc != 0) return rc;
  const long last_record = static_cast<long>(CurDHdr[cur_form].num_recs) - 1;
  entry::close_data_file();

  Repair repair(hwnd, last_record);
  switch (mode()) {
    case TaskMode::kRepairLookUp: return repair.look_up();
    case TaskMode::kRepairLastKey: return repair.last_key(index);
    case TaskMode::kRepairInsertDbf: return repair.insert_dbf();
    case TaskMode::kRepairPatchDbf: return repair.patch_dbf(index);
    case TaskMode::kRepairPrepareInsertKey: return repair.first_f4();
    case TaskMode::kRepairInsertKey: return repair.look_up();
    case TaskMode::kRepairDeleteKey: return repair.delete_index(index);
    default: return repair.other_state();
  }
}

}  // namespace korvane::repair
