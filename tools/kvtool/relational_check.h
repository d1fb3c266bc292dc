// The checks of a relational form's data file against its base form's: each
// record's number must be a record of the base form, and a field the two
// forms label alike with a key of the base form must hold that key.
#pragma once

#include <kv/form_tools.h>
#include <kv/read_steps.h>
#include <os2.h>

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "forms_session.h"

namespace kvtool {

// Form n, in the buffers of session, refers to form `base`. Adds a line to
// problems for each fault (at most `limit` lines); false when the base
// form's files cannot be read (with a message in problems). Form n is in the
// buffers again afterwards. With steps (which hold data and base_data, the
// base form's data file from open_base_data), a step is taken at each
// record read; a ReadSteps::Changed it throws goes to the caller, with form
// n in the buffers again. Without base_data the base form's data file is
// opened here, and read with no lock of its own.
bool check_relational(FormSession &session, int n, int base, HFILE data, const kv::records::DataHeader &header,
                      std::vector<std::string> &problems, std::size_t limit, kv::journal::ReadSteps *steps = nullptr,
                      HFILE base_data = 0);

// The data file of the form that form n (in the buffers of session) refers
// to, open for reading, for a reader to hold with form n's own files (before
// them: the base form's writers lock it before the indexes the two forms
// share); nullopt for a form that refers to no other form, or when it cannot
// be opened. Form n is in the buffers again afterwards.
std::optional<HFILE> open_base_data(FormSession &session, int n);

// A relational form's records stand at the record numbers of its base
// form's records. A base record at or beyond the end of the relational
// form's data file has no record of that form yet: nothing was entered for
// it there (korvane writes one only with the base record's own F4, and kvtool
// load fills a relational form on its own). check, dump and export say so in
// the same words, and dump and export show such a record with empty fields.
struct RelationalBase {
  int form = 0;               // the base form's number
  unsigned long records = 0;  // the records its data file's header counts
};
// The base form of form n, in the buffers of session; nullopt for a form
// that refers to no other form or has key fields of its own, or whose base
// form's data file cannot be read. Form n is in the buffers again afterwards.
std::optional<RelationalBase> relational_base(FormSession &session, int n);

// "4 records of form 1 have no record of form 2 yet (records 32 to 35); dump
// and export show them with empty fields"; records in ascending order.
std::string not_yet_entered(const RelationalBase &base, int n, const std::vector<unsigned long> &records);

// "records 32 and 33 have no base record: form 1 holds 32", for the records
// of a relational form's data file beyond its base form's; empty when there
// are none. check reports them one by one; dump and export with this line.
std::string without_base(const RelationalBase &base, unsigned long records);

// Record numbers in ascending order in few words: "record 7", "records 32
// to 35", "records 3, 7 and 9 to 12", with "... (40 in all)" past a few.
std::string describe_records(const std::vector<unsigned long> &records);

}  // namespace kvtool
