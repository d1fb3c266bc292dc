// The form with its data as 24 printer lines.
#pragma once

#include <os2.h>

#include <string>

namespace korvane::listing {

// The text of the form in the cell buffers: rows 0 to 22 of 79 columns and
// row 23 of 76 (its referential form number is not printed), each line
// ended by a line feed and then a carriage return.
std::string form_print_text();

// One printer job for a whole print command (F5, F6): while one is open,
// every page printed goes into it instead of a job of its own, so a printer
// command runs once per command.
class PrintJob {
 public:
  PrintJob();
  ~PrintJob();
  PrintJob(const PrintJob &) = delete;
  PrintJob &operator=(const PrintJob &) = delete;
  // Ends the job: NO_ERROR, or the close's failure (a printer command that
  // failed).
  APIRET finish();
};

// Writes the form to the printer "PRN" (into the job under way, if any):
// NO_ERROR, or the code of the open, write or close that failed.
APIRET print_form();

// Prints the form; when the printer fails, sounds the alarm and shows
// "Disk I/O error." titled "PRN : " and the code. True when it printed.
bool print_form_or_report(HWND hwnd);

}  // namespace korvane::listing
