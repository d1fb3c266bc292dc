// F2: the keys of the current index on the screen, one per row, with Up,
// Down and '+' to move through them. The list walks the leaves of the index
// in key order along their sibling links.
#include <cstring>
#include <memory>

#include "handlers.h"
#include "korvane/screen.h"
#include "listing_state.h"

namespace korvane {
namespace {

using namespace listing;

constexpr char kHelpLine[] = "UP: UpArrow | Down: DownArrow | PICK: Enter | NEXT: + (at the bottom line)";

int selected_entry() { return position().page_first + position().row - kFirstRow; }

void select_row(HWND hwnd, int row) {
  Position &p = position();
  p.row = row;
  show_record_number(hwnd, entry_record(*B_tree, selected_entry()));
  cur_row = row;
  cur_col = 0;
  wmove(hwnd, row, 0);
}

// A page of the node in B_tree from entry `first`, the first of them
// selected.
MRESULT list_page(HWND hwnd, int first) {
  Position &p = position();
  clear(hwnd);
  clrmes(hwnd);
  init_pair(CLR_RED, CLR_BLACK);
  mvaddstr(hwnd, ROW_MESSAGE, 0, kHelpLine);
  p.page_length = 24;
  p.page_first = first;
  const int count = entry_count(*B_tree);
  int row = kFirstRow;
  int at = first;
  for (; row <= kLastRow && at < count; ++row, ++at) {
    init_pair(CLR_BLACK, CLR_WHITE);
    mvaddch(hwnd, row, 0, ' ');
    std::string key = entry_key(*B_tree, at);
    for (char &ch : key)
      if (static_cast<unsigned char>(ch) < 0x20) ch = ' ';  // nothing but text reaches the screen
    init_pair(CLR_DARKBLUE, CLR_DARKCYAN);
    mvaddstr(hwnd, row, kKeyColumn, key.c_str());
  }
  p.listed = at;
  if (at >= count) {
    p.page_length = row;
    mvaddstr(hwnd, 3, 55, "     ");  // the short page's mark
  }
  set_mode(TaskMode::kIndexListing);
  if (at == first) {
    // An empty node: nothing to select.
    p.row = kFirstRow;
    show_record_number(hwnd, RDBMS[cur_index].SaveKey);
  } else {
    select_row(hwnd, kFirstRow);
  }
  WinShowCursor(hwnd, TRUE);
  set_screen_mode(ScreenMode::kMenu);
  return 0;
}

// The node of the last search is read again from the file: B_tree may hold
// another node by now. Without a usable stored position the key is located.
bool load_start_node(HWND hwnd) {
  if (B_tree == nullptr && init_tree_buffers() != 0) return false;
  long node = RDBMS[cur_index].Curr_Node;
  if (node < 1 || node > Korvane[cur_index].End_Node) {
    if (locate_index(cur_index, reinterpret_cast<unsigned char *>(indexKey)) == KV_FAILED) {
      disk_error(hwnd, errfunc, errcde);
      return false;
    }
    node = RDBMS[cur_index].Curr_Node;
    if (node < 1) node = Korvane[cur_index].R_Justified;
  }
  if (node < 1) {
    std::memset(B_tree, 0, sizeof *B_tree);
    position().node = 0;
    return true;
  }
  if (!read_node(hwnd, node, B_tree)) return false;
  // Only leaves hold records; an inner node's numbers are child nodes.
  if (B_tree->Leaf != 0) B_tree->Used = 0;
  position().node = node;
  return true;
}

constexpr long kReadFailed = -1;

// Follows the right sibling links from the node on screen to the next leaf
// with entries and leaves it in B_tree: its number, 0 when there is none
// (B_tree then holds the node on screen again), kReadFailed after a failed
// read. Each node is visited at most once whatever the links say.
long next_filled_leaf(HWND hwnd) {
  const long on_screen = position().node;
  const long end = Korvane[cur_index].End_Node;
  std::unique_ptr<AVL_TREE> shown(new AVL_TREE(*B_tree));
  long next = B_tree->RChild;
  for (long visits = 0; next >= 1 && next <= end && next != on_screen && visits < end; ++visits) {
    WinShowCursor(hwnd, FALSE);
    if (!read_node(hwnd, next, B_tree)) {
      *B_tree = *shown;  // Up, Down and Enter go on with the page on screen
      return kReadFailed;
    }
    if (B_tree->Leaf == 0 && entry_count(*B_tree) > 0) return next;
    next = B_tree->RChild;
  }
  *B_tree = *shown;
  return 0;
}

bool searched() { return pending_is(PendingCommand::kSearch) && cur_index >= 0 && cur_index < _NFILE; }

}  // namespace

MRESULT continue_index_listing(HWND hwnd) {
  position().shown_record = RDBMS[cur_index].SaveKey;
  if (!load_start_node(hwnd)) return restore_cursor(hwnd);
  cur_row = kFirstRow;
  cur_col = 0;
  return list_page(hwnd, 0);
}

MRESULT show_index_listing(HWND hwnd) {
  if (records_flag == 0) return home_cursor(hwnd);
  if (cur_form >= 0 && cur_form < MXFILS && CurDat[cur_form].Flag == 'C') {
    Beep();
    WinMessageBox(HWND_DESKTOP, hwnd, "Assign and read forms file before any other option.",
                  "Point-and-click File-Open.", 0, MB_OK | MB_INFORMATION);
    return 0;
  }
  if (!searched()) {
    Beep();
    WinMessageBox(HWND_DESKTOP, hwnd, "Find any key record first.", "Ctrl-F1 or Alt-F1", 0, MB_OK | MB_INFORMATION);
    return restore_cursor(hwnd);
  }
  if (numeric_unique_index()) {
    WinMessageBox(HWND_DESKTOP, hwnd, "No listing for numeric unique keys.", "Option : ", 0, MB_OK | MB_ERROR);
    return home_cursor(hwnd);
  }
  if (std::strlen(indexKey) > kMaxShownKey) {
    WinMessageBox(HWND_DESKTOP, hwnd, "Display format is out of range.", "Error : ", 0, MB_OK | MB_ERROR);
    return home_cursor(hwnd);
  }
  WinShowCursor(hwnd, FALSE);
  if (opnIDXfl() != 0) {
    Beep();
    const std::string text = "Open failed on " + index_file_name();
    WinMessageBox(HWND_DESKTOP, hwnd, text.c_str(), "opnIDXfl() : ", 0, MB_OK | MB_INFORMATION);
    return restore_cursor(hwnd);
  }
  // The node access locks through the handle just opened.
  Korvane[cur_index].locked = RDBMS[cur_index].Handle;
  return continue_index_listing(hwnd);
}

MRESULT listing_previous_line(HWND hwnd) {
  if (B_tree == nullptr) return restore_cursor(hwnd);
  const Position &p = position();
  if (p.row > kFirstRow && p.listed > p.page_first) select_row(hwnd, p.row - 1);
  return restore_cursor(hwnd);
}

MRESULT listing_next_line(HWND hwnd) {
  if (B_tree == nullptr) return restore_cursor(hwnd);
  const Position &p = position();
  const bool more = selected_entry() + 1 < p.listed;
  if (more && p.row < kLastRow && p.row < p.page_length - 1) select_row(hwnd, p.row + 1);
  return restore_cursor(hwnd);
}

MRESULT listing_next_page(HWND hwnd) {
  if (B_tree == nullptr) return restore_cursor(hwnd);
  Position &p = position();
  const int count = entry_count(*B_tree);
  if (p.listed < count) {
    // More of this node: only from the bottom line, as the help line says.
    if (p.row < kLastRow) return restore_cursor(hwnd);
    WinShowCursor(hwnd, FALSE);
    return list_page(hwnd, p.listed);
  }
  // The next leaf in key order that holds entries (deletions can leave a
  // leaf empty); at the last one the listing stays.
  const long next = next_filled_leaf(hwnd);
  if (next == kReadFailed) return restore_cursor(hwnd);
  if (next == 0) {
    if (p.listed > p.page_first) RDBMS[cur_index].SaveKey = entry_record(*B_tree, selected_entry());
    show_record_number(hwnd, RDBMS[cur_index].SaveKey);
    return restore_cursor(hwnd);
  }
  p.node = next;
  return list_page(hwnd, 0);
}

}  // namespace korvane
