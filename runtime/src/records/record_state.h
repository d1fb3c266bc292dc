// What the record operations keep from one call to the next, in one
// structure: the insertion or deletion under way (each resumes where it
// stopped) and the layout of the form in the buffers that insertion worked
// out, kept while the form stays as it is. A plain global, so that the record paths
// reach it as cheaply as a file-scope variable.
#pragma once

#include <vector>

#include "data/record_map.h"
#include "setfile/form_files.h"

namespace kv::data {

enum class InsertPhase { keys, related, finish };

struct Insertion {
  InsertPhase phase = InsertPhase::keys;
  bool active = false;           // a sequence (base form and its related forms) is under way
  int base = 0;                  // the form the sequence started on
  int related_next = 0;          // the next form slot to look at for a related form
  unsigned long recno = 0;       // the number the keys were inserted with
  int form = -1;                 // the form whose keys went in
  bool base_written = false;     // the base form's record is in its data file
  unsigned long base_recno = 0;  // and this is its number
};

struct Deletion {
  bool active = false;
  int next_key = 0;
  long recno = 0;  // the record every index deletes
};

// The record map and key fields of the form in the buffers, worked out
// again only when what they depend on changed: the form's cells before the
// End-of-data marker, and where that marker stands.
struct FormLayout {
  std::vector<char> cells;  // wbuf up to the marker
  int end = -1;             // the marker's cell (the cell count when there is none)
  int cell_count = -1;
  RecordMap map;
  kv::setfile::KeyFields keys;
  std::vector<unsigned char> image;  // space for the record's bytes, kept between insertions
};

struct RecordState {
  Insertion insertion;
  Deletion deletion;
  FormLayout insert_layout;
};

extern RecordState g_records;

}  // namespace kv::data
