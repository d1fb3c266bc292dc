// Shared pieces of the index listing and the print commands.
#include "listing_state.h"

#include <algorithm>
#include <cstring>

#include "korvane/cells.h"
#include "kv/index_node.h"
#include "korvane/screen.h"
#include "korvane/status.h"
#include "app_state.h"

namespace korvane::listing {
namespace {

constexpr int kRecordField = 10;  // blanks cleared before the record number

std::string name_in(const unsigned char *text) {
  const char *chars = reinterpret_cast<const char *>(text);
  return std::string(chars, strnlen(chars, max_col));
}

// The key code of the n-th key field of the form in wbuf (grid order, a
// name key through its commas); 0 when the form has fewer.
unsigned char nth_key_code(int n) {
  if (wbuf == nullptr) return 0;
  int found = -1;
  for (int cell = 0; cell < KV_CELLS; ++cell) {
    const auto code = static_cast<unsigned char>(wbuf[cell]);
    if (!is_key_code(code)) continue;
    if (++found == n) return code;
    // Skip the rest of this run.
    while (cell + 1 < KV_CELLS) {
      const auto next = static_cast<unsigned char>(wbuf[cell + 1]);
      if (next == code || (code == FLD_ALPNAMEKY && next == ',')) ++cell;
      else break;
    }
  }
  return 0;
}

}  // namespace

Position &position() { return g_app.listing; }

int key_width() { return static_cast<int>(strnlen(indexKey, sizeof indexKey - 1)); }
std::size_t key_len() { return static_cast<std::size_t>(key_width()) + 1; }
int entry_size() { return static_cast<int>(kv::entry_bytes(key_len())); }

int entry_count(const AVL_TREE &node) { return static_cast<int>(kv::entries_in_node(node.Used, key_len())); }

std::string entry_key(const AVL_TREE &node, int at) {
  return std::string(kv::entry_key(node.buffer, key_len(), static_cast<std::size_t>(at)));
}

long entry_record(const AVL_TREE &node, int at) {
  return kv::entry_number(node.buffer, key_len(), static_cast<std::size_t>(at));
}

std::string index_file_name() {
  if (cur_form < 0 || cur_form >= MXFILS || cur_index < 0 || cur_index >= _NFILE) return {};
  return name_in(CurDat[cur_form].keyList[cur_index]);
}

std::string data_file_name() {
  if (wbuf == nullptr) return {};
  std::string name(wbuf + 3, strnlen(wbuf + 3, max_col - 3));
  if (name.size() >= 3) name.replace(name.size() - 3, 3, "DBF");
  return name;
}

bool read_node(HWND hwnd, long node, AVL_TREE *into) {
  const std::string title = data_file_name();
  auto node_failure = [&](const char *text) {
    Beep();
    WinMessageBox(HWND_DESKTOP, hwnd, text, title.c_str(), 0, MB_OK | MB_ERROR);
    return false;
  };
  // A node cut short by the end of the file keeps the rest of the buffer.
  errcde = kv::read_index_node(RDBMS[cur_index].Handle, Korvane[cur_index].locked, node, into);
  switch (errcde) {
    case 0: return true;
    case KV_LOCK_FAILED: return node_failure("Error: lock failed.");
    case KV_UNLOCK_FAILED: return node_failure("Error: unlock failed.");
    case KV_READ_FAILED: disk_error(hwnd, "form_rd() : ", KV_READ_FAILED, false); return false;
    default:
      node_failure("Error: seek error.");
      WinMessageBox(HWND_DESKTOP, hwnd, "Disk I/O error.", errfunc, 0, MB_OK | MB_ERROR);
      return false;
  }
}

bool numeric_unique_index() {
  unsigned char code = RDBMS[cur_index].sign;
  if (!is_key_code(code)) code = nth_key_code(cur_index);
  return is_unique_key_code(code) != 0;
}

void show_record_number(HWND hwnd, long record) {
  init_pair(CLR_BLACK, CLR_DARKCYAN);
  mvaddstr(hwnd, 0, 0, std::string(kRecordField, ' ').c_str());
  mvprintw(hwnd, 0, 0, const_cast<char *>("%ld"), record);
}

}  // namespace korvane::listing
