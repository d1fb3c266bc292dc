// Shared pieces of the index listing and the print commands.
#include "listing_state.h"

#include <algorithm>
#include <cstring>

#include "korvane/cells.h"
#include "korvane/screen.h"
#include "korvane/status.h"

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

Position &position() {
  static Position p;
  return p;
}

int key_width() { return static_cast<int>(strnlen(indexKey, sizeof indexKey - 1)); }
int entry_size() { return key_width() + 5; }

int entry_count(const AVL_TREE &node) {
  const int fits = KV_NODE_ENTRY_BYTES / entry_size();
  return static_cast<int>(std::min<unsigned>(node.Used, static_cast<unsigned>(fits)));
}

std::string entry_key(const AVL_TREE &node, int at) {
  const char *key = reinterpret_cast<const char *>(node.buffer) + at * entry_size();
  return std::string(key, strnlen(key, static_cast<std::size_t>(key_width())));
}

long entry_record(const AVL_TREE &node, int at) {
  const unsigned char *p = node.buffer + at * entry_size() + key_width() + 1;
  const unsigned long v = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<unsigned long>(p[3]) << 24);
  return static_cast<long>(static_cast<int32_t>(v));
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

void disk_error(HWND hwnd, const char *text, const std::string &who, int code) {
  Beep();
  const std::string title = who + std::to_string(code);
  WinMessageBox(HWND_DESKTOP, hwnd, text, title.c_str(), 0, MB_OK | MB_ERROR);
}

bool read_node(HWND hwnd, long node, AVL_TREE *into) {
  const HFILE handle = RDBMS[cur_index].Handle;
  const HFILE locker = Korvane[cur_index].locked;
  const LONG offset = KV_INDEX_HEADER_BYTES + (node - 1) * KV_INDEX_NODE_BYTES;
  const std::string title = data_file_name();
  ULONG at = 0;
  auto node_failure = [&](const char *text, int code) {
    errcde = code;
    Beep();
    WinMessageBox(HWND_DESKTOP, hwnd, text, title.c_str(), 0, MB_OK | MB_ERROR);
    return false;
  };
  if (node < 1 || DosSetFilePtr(handle, offset, FILE_BEGIN, &at) != NO_ERROR) {
    node_failure("Error: seek error.", -1);
    WinMessageBox(HWND_DESKTOP, hwnd, "Disk I/O error.", errfunc, 0, MB_OK | MB_ERROR);
    return false;
  }
  if (lock(locker, offset, KV_INDEX_NODE_BYTES) != 0) return node_failure("Error: lock failed.", -8);
  if (fread_(into, handle) != 0) {
    errcde = -2;
    disk_error(hwnd, "Disk I/O error", "form_rd() : ", -2);
    return false;
  }
  if (DosSetFilePtr(handle, offset, FILE_BEGIN, &at) != NO_ERROR) {
    node_failure("Error: seek error.", -1);
    WinMessageBox(HWND_DESKTOP, hwnd, "Disk I/O error.", errfunc, 0, MB_OK | MB_ERROR);
    return false;
  }
  if (unlock(locker, offset, KV_INDEX_NODE_BYTES) != 0) return node_failure("Error: unlock failed.", -9);
  return true;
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
