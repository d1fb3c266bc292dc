// What the index listing and the print commands share: the listed node, the
// selection on screen, and the small helpers around the current index.
#pragma once

#include <os2.h>

#include <string>
#include <string_view>

#include "disk_error.h"
#include "korvane/index.h"
#include "korvane/records.h"

namespace korvane::listing {

constexpr int kFirstRow = 1;  // the list uses rows 1 to 23
constexpr int kLastRow = 23;
constexpr int kKeyColumn = 3;     // key texts start here
constexpr int kMaxShownKey = 76;  // column 3 + 76 characters is the last screen column

// The position in the listing. Entries are counted from 0 within the node
// held in B_tree; `listed` of them have been shown so far.
struct Position {
  long node = 0;       // the node on screen (the node counter)
  int page_first = 0;  // entry shown on row 1
  int listed = 0;      // entries of the node listed so far
  int page_length = 24;
  int row = kFirstRow;     // row of the selected entry
  long shown_record = -1;  // the record shown when the listing began
};
Position &position();

// Entry geometry of the current index: the key width is that of indexKey.
int key_width();
int entry_size();
// Entries of the node in B_tree, never more than its buffer holds whatever
// its Used word says.
int entry_count(const AVL_TREE &node);
// The key text of entry `at` (the key width, or less where the text holds
// a NUL) and its record number.
std::string entry_key(const AVL_TREE &node, int at);
long entry_record(const AVL_TREE &node, int at);

// The index file name of the current index, for messages.
std::string index_file_name();
// The data file name of the current form, for the titles of node failures.
std::string data_file_name();

// Reads node `node` of the current index into `into` by the node access
// (seek, lock, read, seek, unlock). On failure it shows the node failure
// messages and returns false.
bool read_node(HWND hwnd, long node, AVL_TREE *into);

// True when the current index is that of a NumKy field (no listing).
bool numeric_unique_index();

// Shows the record number at (0, 0) as the listing does.
void show_record_number(HWND hwnd, long record);

}  // namespace korvane::listing
