// The program body the final pass appends to the code file: main and the
// window procedure with its slots for the programmer's code, the samples
// inserted at their slots.
#pragma once

#include <string>
#include <vector>

#include "writers.h"

namespace part {

// The lines of a sample section, without their line feeds; an empty
// section leaves its slot empty.
using SampleLines = std::vector<std::string>;

struct Samples {
  SampleLines button1_unique;     // section 1 of <base>.f1
  SampleLines button1_duplicate;  // section 1 of <base>.f2
  SampleLines f1;                 // section 2 of <base>.f1
  SampleLines f2;                 // section 2 of <base>.f2
};

// Writes the body, then the banner after THE END and the marker line "?".
void write_program_body(OutputFile &code, const Samples &samples);

}  // namespace part
