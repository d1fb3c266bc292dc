// The files a generation run writes beside its member files: the output
// file and the working files named after it (the code file and the two
// sample files). A run that fails leaves the output as it found it.
#pragma once

#include <string>

namespace part {

// The working files of the output `out_file` (its .c1, .f1 and .f2).
void remove_working_files(const std::string &out_file);

// Notes the size of the run's output file now (or that there is none), and
// removes working files an earlier run may have left: they would be
// appended to.
void note_output_start();

// After a failed run: the output file cut back to the size it had when the
// run started (removed when the run made it), the working files and the
// member files it wrote removed.
void undo_run_output();

}  // namespace part
