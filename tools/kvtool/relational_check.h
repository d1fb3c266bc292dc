// The checks of a relational form's data file against its base form's: each
// record's number must be a record of the base form, and a field the two
// forms label alike with a key of the base form must hold that key.
#ifndef KVTOOL_RELATIONAL_CHECK_H
#define KVTOOL_RELATIONAL_CHECK_H

#include <korvane/form_tools.h>
#include <os2.h>

#include <iosfwd>
#include <string>
#include <vector>

#include "forms_session.h"

namespace kvtool {

// Form n, in the buffers of session, refers to form `base`. Adds a line to
// problems for each fault (at most `limit` lines); false when the base
// form's files cannot be read (with a message in problems). Form n is in the
// buffers again afterwards.
bool check_relational(FormSession &session, int n, int base, HFILE data, const kv::records::DataHeader &header,
                      std::vector<std::string> &problems, std::size_t limit);

}  // namespace kvtool

#endif
