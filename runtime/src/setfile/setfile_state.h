// What the files of a form keep between calls, in one structure: the
// naming of a new form's files under way and what the last open refused.
#pragma once

#include <string>

namespace kv::setfile {

struct SetFileState {
  int naming_key = 0;        // do_Create: the key field that waits for its index name
  int stored_names = 0;      // the names the form's set file holds (names_stored)
  std::string problem_file;  // do_Open: the file it could not use
};

extern SetFileState g_setfile;

}  // namespace kv::setfile
