// The header of the generated program, written once per run before the
// first structure: its includes, resource ids, record types, the runtime's
// globals and functions.
#pragma once

#include "writers.h"

namespace part {

void write_program_header(OutputFile &out);

}  // namespace part
