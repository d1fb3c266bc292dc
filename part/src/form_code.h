// The code the final pass writes for one form: its loader, for each key
// member the entry box, the key mover and the lookup, its sample handler,
// and the openers of the files its set file names.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "writers.h"

namespace part {

struct FormCode {
  int position = 0;                // <f>: among the non-empty forms
  std::vector<std::string> names;  // the set file's name list
  std::string code_file;           // read back for the model line
  std::string sample_1, sample_2;  // <base>.f1, <base>.f2
};

// Run-wide: a unique (duplicate) key member has written sample file 1 (2).
// The functions written so far in the run, by name: a form that shares
// another's index or data file (a form that refers to another) gets no
// second definition of the same function, which would not compile.
struct SampleFlags {
  bool unique = false;
  bool duplicate = false;
  std::set<std::string> defined;
};

// Appends the form's code to `code` (open at its end); the sample files are
// written meanwhile, with `code` closed and opened again.
void write_form_code(OutputFile &code, const FormCode &form, SampleFlags &flags);

// The model line of the code file: the text after the first '@' among its
// first 160 bytes, up to the line's end; empty when there is none.
std::string model_line(const std::string &code_file);

// The whole content of a file; false when it cannot be read.
bool read_all(const std::string &path, std::string &bytes);

}  // namespace part
