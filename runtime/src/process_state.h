// The reset of each area of the library, called in turn by kv::reset_runtime
// (kv/runtime_state.h). Each puts the area's globals and its own state
// back as a fresh process has them.
#pragma once

namespace kv::reset {

void screen();   // screen/globals.cpp: cell buffers, metrics, blink, task_mode, ...
void forms();    // forms/form_state.cpp: the form file and the loaded form
void data();     // data/data_state.cpp: data files, the record map kept
void records();  // records/record_state.cpp: record operations under way
void index();    // index/globals.cpp: index headers, cursors, the key
void status();   // files/status.cpp: errcde, errfunc
void locks();    // files/locks.cpp: the handles that hold an operation lock
void dates();    // dates/month_length.cpp
void table();    // table/table_file.cpp: the table of step programs
void setfile();  // setfile/form_files.cpp: the naming of a form's files
void journal();  // journal/journal.cpp: journals held open, the held signals' handler

}  // namespace kv::reset
