// Everything the generator keeps from one message to the next, in one
// structure owned by generator.cpp: the run (gen()), the answers of an
// unattended run, the output files that failed and the main window.
// reset_program (part_app.h) puts it back as a fresh process has it.
#pragma once

#include <os2.h>

#include <string>

#include "generator.h"
#include "messages.h"

namespace part {

struct PartState {
  Generator generator;        // gen()
  Unattended unattended;      // unattended()
  std::string failed_writes;  // failed_writes(): the output files a write failed on
  int cut_short_slot = 0;     // scan_form: the form slot whose record is cut short
  HWND main_window = NULLHANDLE;
};

extern PartState g_part;

}  // namespace part
