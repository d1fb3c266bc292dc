// Print Screen, F5 (every record of the index in key order) and F6 (the
// same with the records of every form that refers to the form in use).
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "form_print.h"
#include "handlers.h"
#include "korvane/forms.h"
#include "kv/index_node.h"
#include "korvane/screen.h"
#include "listing_state.h"

namespace korvane {
namespace {

using namespace listing;

// The number in the form's first two cells, read as atoi reads it ("01",
// " 1" and "1 " are form 1), as the index of its form slot.
constexpr int kNoForm = -1;
int own_form_index() {
  if (wbuf == nullptr) return kNoForm;
  int at = wbuf[0] == ' ' ? 1 : 0;
  int n = 0;
  bool digits = false;
  for (; at < 2 && wbuf[at] >= '0' && wbuf[at] <= '9'; ++at, digits = true) n = n * 10 + (wbuf[at] - '0');
  return digits && n >= 1 && n <= MXFILS ? n - 1 : kNoForm;
}

enum class Walk { kGoOn, kNextNode, kEnd };

class RecordPrinter {
 public:
  RecordPrinter(HWND hwnd, bool related) : hwnd_(hwnd), related_(related), node_(new AVL_TREE{}) {}

  // Every leaf from the node of the last search rightwards.
  void run() {
    if (!start()) return;
    long node = start_node();
    // Each node is visited at most once, whatever the sibling links say.
    for (long visits = 0; node >= 1 && node <= Korvane[cur_index].End_Node && visits <= Korvane[cur_index].End_Node;
         ++visits) {
      if (!read_node(hwnd_, node, B_tree)) return;
      *node_ = *B_tree;             // the searches below reuse B_tree
      if (node_->Leaf != 0) break;  // not a leaf: the walk has lost the leaf level
      // Counted with the searched key's width: the walk rewrites indexKey.
      const int entries = static_cast<int>(kv::entries_in_node(node_->Used, key_len()));
      for (int at = 0; at < entries; ++at) {
        const Walk w = print_entry(at);
        if (w == Walk::kEnd) return;
        if (w == Walk::kNextNode) break;
      }
      node = node_->RChild;
    }
    finished_ = true;
  }
  bool finished() const { return finished_; }

 private:
  bool start() {
    base_form_ = own_form_index();
    if (base_form_ < 0) return false;
    cur_form = base_form_;
    if (B_tree == nullptr && init_tree_buffers() != 0) return false;
    if (rdIDXhd() != 0) {
      disk_error(hwnd_, "rdIDXhd() : ", errcde);
      return false;
    }
    key_.assign(indexKey, strnlen(indexKey, sizeof indexKey - 1));
    return true;
  }

  // The leaf of the last search; when its position was not kept, the
  // searched key is located again.
  long start_node() {
    long node = RDBMS[cur_index].Curr_Node;
    if (node >= 1) return node;
    if (locate_index(cur_index, reinterpret_cast<unsigned char *>(indexKey)) == KV_FAILED) return 0;
    node = RDBMS[cur_index].Curr_Node;
    return node >= 1 ? node : Korvane[cur_index].R_Justified;
  }

  Walk print_entry(int at) {
    cur_form = base_form_;
    if (rdIDXhd() != 0) {
      disk_error(hwnd_, "rdIDXhd() : ", errcde);
      return Walk::kEnd;
    }
    // Every key of the index has the width of the key searched for.
    std::memset(indexKey, 0, sizeof indexKey);
    const std::string_view key = kv::entry_key(node_->buffer, key_len(), static_cast<std::size_t>(at));
    std::memcpy(indexKey, key.data(), key.size());
    const long found = locate_index(cur_index, reinterpret_cast<unsigned char *>(indexKey));
    if (found == KV_KEY_NOT_FOUND) return Walk::kNextNode;
    if (found < 0) {
      disk_error(hwnd_, errfunc, errcde);
      return Walk::kEnd;
    }
    // The entry's own record: with equal keys the search gives the first.
    RDBMS[cur_index].SaveKey = record_of(at);
    if (do_Fetch() != 0) {
      disk_error(hwnd_, errfunc, errcde, false);
      return Walk::kEnd;
    }
    if (!print_form_or_report(hwnd_)) return Walk::kEnd;
    if (related_ && !print_related()) return Walk::kEnd;
    return Walk::kGoOn;
  }

  // The same record in every form whose referential number names this one,
  // then the form we started from again, also when a related form failed.
  bool print_related() {
    const int start_fpt = FPT;
    bool switched = false;
    bool printed = true;
    for (int form = 0; form < MXFILS; ++form) {
      if (form == base_form_ || related_forms[form] != base_form_ + 1) continue;
      FPT = form * FORM_BYTES;
      switched = true;
      if (form_rd(hwnd_) != 0) {
        disk_error(hwnd_, "form_rd() : ", errcde, false);
        printed = false;
        break;
      }
      cur_form = form;
      if (do_Fetch() != 0) {
        disk_error(hwnd_, errfunc, errcde, false);
        printed = false;
        break;
      }
      if (!print_form_or_report(hwnd_)) {
        printed = false;
        break;
      }
    }
    cur_form = base_form_;
    FPT = start_fpt;
    if (switched && form_rd(hwnd_) != 0) {
      disk_error(hwnd_, "form_rd() : ", errcde, false);
      return false;
    }
    return printed;
  }

  std::size_t key_len() const { return key_.size() + 1; }
  long record_of(int at) const { return kv::entry_number(node_->buffer, key_len(), static_cast<std::size_t>(at)); }

  HWND hwnd_;
  bool related_;
  std::unique_ptr<AVL_TREE> node_;
  std::string key_;
  int base_form_ = -1;
  bool finished_ = false;
};

MRESULT print_all(HWND hwnd, bool related) {
  if (records_flag == 0) return home_cursor(hwnd);
  if (cur_index < 0 || cur_index >= _NFILE || RDBMS[cur_index].fndfg != 1) {
    Beep();
    WinMessageBox(HWND_DESKTOP, hwnd, "Find any key record first.", "Ctrl-F1 or Alt-F1", 0, MB_OK | MB_INFORMATION);
    return restore_cursor(hwnd);
  }
  RecordPrinter printer(hwnd, related);
  {
    PrintJob job;
    printer.run();
    // The records were read without drawing; the form shows the last one
    // read, as the buffers hold it, so that what the user sees is what F3
    // would store.
    justify_fields(hwnd);
    if (const APIRET rc = job.finish(); rc != NO_ERROR && printer.finished()) {
      disk_error(hwnd, "PRN : ", static_cast<int>(rc));
      return restore_cursor(hwnd);
    }
  }
  if (!printer.finished()) return restore_cursor(hwnd);
  RDBMS[cur_index].fndfg = 0;
  Beep();
  WinMessageBox(HWND_DESKTOP, hwnd, "End of print-out.", "Listing", 0, MB_OK | MB_INFORMATION);
  return home_cursor(hwnd);
}

}  // namespace

MRESULT print_screen(HWND hwnd) {
  listing::print_form_or_report(hwnd);
  return 0;  // the caller homes the cursor
}

MRESULT print_index_listing(HWND hwnd) {
  if (in_repair_mode()) return 0;
  return print_all(hwnd, false);
}

MRESULT print_records(HWND hwnd) {
  if (in_repair_mode()) return home_cursor(hwnd);
  return print_all(hwnd, true);
}

void release_index_buffer() {
  std::free(B_tree);
  B_tree = nullptr;
}

}  // namespace korvane
