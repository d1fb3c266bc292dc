/*
 * Words the error for a file that could not be taken, from the caller's code and the journal
 * library's last problem.
 */
#include "journal_report.h"

#include <kv/journal.h>

#include <ostream>

namespace kvtool {

void report_refusal(std::ostream &err, std::string_view form_file, const std::string &name, int rc) {
  const auto problem = kv::journal::last_problem();
  // The longer message needs both the kRefused code and a recorded problem to quote.
  if (rc != kv::journal::kRefused || !problem) {
    err << "kvtool: " << name << " is in use by another program\n";
    return;
  }
  err << "kvtool: " << name << ": the journal " << problem->journal
      << " of an operation cut short cannot be put back: " << problem->reason << "; nothing was changed.\n"
      << "  \"kvtool recover " << form_file << "\" shows what it holds and puts back what it can;\n"
      << "  \"kvtool recover " << form_file << " --discard\" sets it aside (then run kvtool check)\n";
}

}  // namespace kvtool
