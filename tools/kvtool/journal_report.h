// What kvtool says of a journal it cannot put back: which journal, why,
// and what to do about it.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

namespace kvtool {

// Reports why a file of form_file could not be taken: the refused journal
// (last_problem) when there is one, else that it is in use.
void report_refusal(std::ostream &err, std::string_view form_file, const std::string &name, int rc);

}  // namespace kvtool
