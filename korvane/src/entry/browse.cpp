// Browsing the records of the current index after a search: first (Home),
// last (End), next (PageDown) and previous (PageUp) in key order.
#include <algorithm>
#include <cstring>

#include "entry/entry.h"
#include "entry/leaf.h"
#include "korvane/cells.h"
#include "korvane/forms.h"
#include "korvane/records.h"
#include "korvane/screen.h"

namespace korvane::entry {
namespace {

// A failed node access ends the command with its message.
MRESULT node_failure(HWND hwnd, int code) {
  const std::string file = data_file_name();
  switch (code) {
    case KV_SEEK_FAILED:
      message(hwnd, "Error: seek error.", file, MB_OK | MB_ERROR);
      message(hwnd, "Disk I/O error.", std::string_view(errfunc, strnlen(errfunc, ERRFUNC_SIZE)), MB_OK | MB_ERROR);
      break;
    case KV_LOCK_FAILED: message(hwnd, "Error: lock failed.", file, MB_OK | MB_ERROR); break;
    case KV_UNLOCK_FAILED: message(hwnd, "Error: unlock failed.", file, MB_OK | MB_ERROR); break;
    default: disk_error(hwnd, "form_rd() : ", code, false); break;
  }
  return restore_cursor(hwnd);
}

struct Position {
  long node = 0;
  unsigned long slot = 0;
  long record = 0;
  std::string key;
  bool none = false;  // the index has no entry there
};

class Browser {
 public:
  Browser(HFILE handle, const INDEX &header) : handle_(handle), header_(header) {}

  int first(Position &p) { return end_of(header_.L_Justified, true, p); }
  int last(Position &p) { return end_of(header_.R_Justified, false, p); }

  // One entry on from (node, slot); `none` at the end of the index.
  int next(Position &p) {
    long node = p.node == 0 ? header_.L_Justified : p.node;
    unsigned long slot = p.node == 0 ? 0 : p.slot;
    for (int hops = 0; node != 0 && hops <= header_.End_Node; ++hops) {
      if (const int rc = read_leaf(handle_, header_, node, leaf_); rc != 0) return rc;
      if (slot < leaf_.used) return take(node, slot + 1, p);
      node = leaf_.rchild;
      slot = 0;
    }
    p.none = true;
    return 0;
  }

  int previous(Position &p) {
    long node = p.node;
    unsigned long slot = p.slot;
    for (int hops = 0; node != 0 && hops <= header_.End_Node; ++hops) {
      if (const int rc = read_leaf(handle_, header_, node, leaf_); rc != 0) return rc;
      if (slot > leaf_.used) slot = leaf_.used + 1;
      if (slot > 1) return take(node, slot - 1, p);
      node = leaf_.lchild;
      slot = static_cast<unsigned long>(-1) / 2;  // the last entry of the left sibling
    }
    p.none = true;
    return 0;
  }

 private:
  int end_of(long node, bool first_entry, Position &p) {
    if (node == 0) {
      p = Position{};
      p.none = true;
      return 0;
    }
    if (const int rc = read_leaf(handle_, header_, node, leaf_); rc != 0) return rc;
    if (leaf_.used == 0) {
      p = Position{};
      p.node = node;
      p.none = true;
      return 0;
    }
    return take(node, first_entry ? 1 : leaf_.used, p);
  }

  int take(long node, unsigned long slot, Position &p) {
    p.node = node;
    p.slot = slot;
    p.record = leaf_.record(slot);
    p.key = leaf_.key(slot);
    p.none = false;
    return 0;
  }

  HFILE handle_;
  const INDEX &header_;
  Leaf leaf_;
};

void use_key(const std::string &key) {
  std::memset(indexKey, 0, sizeof indexKey);
  std::memcpy(indexKey, key.data(), std::min(key.size(), sizeof indexKey - 1));
}

}  // namespace
}  // namespace korvane::entry

namespace korvane {

MRESULT browse_records(HWND hwnd, USHORT vkey) {
  using namespace entry;
  if (vkey == VK_END && in_repair_mode()) {
    set_mode(TaskMode::kRepairLastKey);
    set_pending(PendingCommand::kLastKey);
    return repair_key(hwnd, VK_END);
  }
  if (step_code == steps::kLoad || step_code == steps::kFloat || step_code == steps::kInsert ||
      step_code == steps::kDelete || mode() == TaskMode::kStepRunning)
    return restore_cursor(hwnd);
  if (records_flag == 0) return home_cursor(hwnd);
  if (cur_form < 0 || cur_form >= MXFILS) return restore_cursor(hwnd);
  if (CurDat[cur_form].Flag == 'C') {
    assign_form_file_first(hwnd);
    return restore_cursor(hwnd);
  }
  if (!pending_is(PendingCommand::kSearch)) return home_cursor(hwnd);  // no search was made
  if (cur_index < 0 || cur_index >= _NFILE || RDBMS[cur_index].fndfg != 1) {
    find_key_first(hwnd);
    return restore_cursor(hwnd);
  }
  ISAM &cursor = RDBMS[cur_index];
  if (opnIDXfl() != 0) {
    message(hwnd, "Open failed on " + index_file_name(cur_index), "opnIDXfl() : ", MB_OK | MB_INFORMATION);
    return restore_cursor(hwnd);
  }
  // The header as it stands now: other programs may have changed the tree.
  INDEX header{};
  if (const int rc = read_index_header(cursor.Handle, &header); rc != 0) return node_failure(hwnd, rc);
  header.locked = cursor.Handle;
  Korvane[cur_index] = header;
  // On other than numeric keys the next and previous records are those of
  // the index listing, from the node of the current position.
  if ((vkey == VK_PAGEDOWN || vkey == VK_PAGEUP) && !is_unique_key_code(cursor.sign))
    return continue_index_listing(hwnd);

  Browser browser(cursor.Handle, header);
  Position p;
  p.node = cursor.Curr_Node;
  p.slot = cursor.Curr_No;
  int rc = 0;
  switch (vkey) {
    case VK_HOME:
      rc = browser.first(p);
      cursor.endfg = 0;
      break;
    case VK_END: rc = browser.last(p); break;
    case VK_PAGEDOWN:
      if (cursor.endfg != 0) p.none = true;
      else rc = browser.next(p);
      if (rc == 0 && p.none) {
        // Past the last record: the fields are emptied for a new one.
        cursor.endfg = cursor.fndfg = cursor.begfg = 0;
        clrhdln(hwnd);
        empty_fields(hwnd);
        return 0;
      }
      cursor.begfg = 0;
      break;
    default:  // VK_PAGEUP
      if (cursor.begfg != 0) return home_cursor(hwnd);
      rc = browser.previous(p);
      if (rc == 0 && p.none) {
        cursor.begfg = 1;
        cursor.endfg = 0;
        return home_cursor(hwnd);
      }
      break;
  }
  if (rc != 0) return node_failure(hwnd, rc);
  cursor.Curr_Node = p.node;
  cursor.Curr_No = static_cast<unsigned>(p.slot);
  cursor.SaveKey = p.none ? 0 : p.record;
  if (!p.none) use_key(p.key);
  if (vkey != VK_HOME) cursor.endfg = is_last_record(cursor.SaveKey) ? 1 : 0;
  return show_and_continue(hwnd);
}

}  // namespace korvane
