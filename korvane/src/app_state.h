// Everything the korvane program keeps from one message to the next, in one
// structure owned by app_state.cpp. Each area reaches its part through its
// own accessor (state(), designer_state(), run_state(), ...) or through
// g_app; reset_program (korvane_app.h) puts the whole back as a fresh
// process has it. The screen's own state, blink, task_mode and the buffers,
// is the library's (kv::reset_runtime).
#pragma once

#include <os2.h>

#include <string>
#include <vector>

#include "designer/designer_state.h"
#include "entry/entry.h"
#include "files/directory_dialog.h"
#include "korvane_app.h"
#include "listing/listing_state.h"
#include "program_states.h"
#include "steps/interpreter.h"
#include "steps/step_codes.h"

namespace korvane {

namespace repair {

// The key the last look-up found, and its index slot.
struct Found {
  int slot = -1;
  std::string key;
};

// The relational forms visited after Insert .DBF has appended the record.
struct RelatedVisit {
  bool active = false;
  int base = 0;  // the form the repair started on
  int next = 0;  // the next form slot to look at
};

// Where the visible part of a text written on the status row lies.
struct Span {
  int from, to;  // columns [from, to)
};

struct RepairState {
  Found found;
  RelatedVisit visit;
  std::vector<Span> row_spans;  // the texts of the status row written in this call
  long last_index_number = 0;   // last_index_number()
};

}  // namespace repair

namespace listing {

// The printer job of the print command under way (F5, F6).
struct PrintJobState {
  bool in_job = false;
  HFILE job = 0;
};

}  // namespace listing

namespace steps {

// The printer of a run (printer_output.h).
struct RunPrinter {
  HFILE handle = 0;
  bool open = false;
};

}  // namespace steps

// The Source dialog's listing.
struct SourceListing {
  int list_start = 1;           // the step the next List begins with
  bool page_continues = false;  // the last page was full and all of it accepted
};

struct AppState {
  ProgramState program;
  DesignerState designer;
  FileDialogState file_dialog;
  entry::RelatedSearch related;            // related()
  int return_form = entry::kNoReturnForm;  // return_form()
  listing::Position listing;               // listing::position()
  listing::PrintJobState print_job;
  repair::RepairState repair;
  steps::RunState run;
  steps::EntryState step_entry;  // steps::entry_state()
  steps::RunPrinter run_printer;
  SourceListing source;
  bool new_step_file = false;  // Oop-Open created a step file that still needs Table-Alloc
  ReferencePrompt reference_asked = ReferencePrompt::kNone;
};

extern AppState g_app;

}  // namespace korvane
