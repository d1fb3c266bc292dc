/*
 * Points the form library's global buffers at a session's own arrays and has the library fill them
 * from a form file. The calls go in order: open sets the global fmname, load sets FPT and reads
 * the form, and read_names asks for the set file of the form then loaded. Because that state is
 * global, two sessions cannot be used side by side.
 */
#include "forms_session.h"

#include <korvane/forms.h>
#include <kv/drives.h>
#include <kv/files.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ostream>

#include "files.h"

namespace kvtool {

FormSession::FormSession() {
  wbuf = types_.data();
  wdbuf = data_.data();
  temp_buffer = spare_.data();
}

// The globals must not outlive the arrays they point into.
FormSession::~FormSession() { wbuf = wdbuf = temp_buffer = nullptr; }

namespace {

// A form file's set files and theirs are named on drive C: ("C:\SHOP.SET").
// Named by host path, with no KORVANE_DRIVE_C saying where C: is, the form
// file's folder is taken for C:, as when korvane is started there.
void map_drive_c_to_folder_of(std::string_view form_file) {
  if (std::getenv("KORVANE_DRIVE_C") != nullptr) return;
  if (form_file.size() >= 2 && form_file[1] == ':') return;  // an OS/2 path
  std::error_code ec;
  // Made absolute first, since a bare name such as "SHOP.FRM" has an empty parent path.
  const std::filesystem::path folder = std::filesystem::absolute(std::filesystem::path(form_file), ec).parent_path();
  if (ec || !std::filesystem::is_directory(folder, ec)) return;
  kv::dos::set_drive('C', std::filesystem::canonical(folder, ec).string());
}

}  // namespace

bool FormSession::open(std::string_view form_file, std::ostream &err) {
  map_drive_c_to_folder_of(form_file);
  const auto name = kv::dos::os2_path_for(form_file);
  // The + 1 counts the terminating NUL, so that the strcpy below stays within fmname.
  if (!name || name->size() + 1 > sizeof fmname) {
    err << "kvtool: cannot reach " << form_file << "\n";
    return false;
  }
  std::strcpy(fmname, name->c_str());
  kv::files::File file;
  if (kv::files::open_existing(fmname, file.out(), kv::files::Access::kReadOnly) != NO_ERROR) {
    err << "kvtool: cannot open " << form_file << "\n";
    return false;
  }
  ULONG size = 0;
  DosSetFilePtr(file.get(), 0, FILE_END, &size);
  // Rounded up so that a partly written last slot counts: FORM_BYTES + 1 bytes give 2 slots, an
  // empty file gives 0.
  slots_ = static_cast<int>((size + FORM_BYTES - 1) / FORM_BYTES);
  return true;
}

bool FormSession::load(int n, std::ostream &err) {
  // FPT is a byte offset, 0 for form 1 and 2 * FORM_BYTES for form 3. The range of n is not
  // checked here; form_number_arg does that for typed numbers.
  FPT = (n - 1) * FORM_BYTES;
  const int rc = kv::forms::load_form_quietly();
  if (rc != 0) {
    err << "kvtool: form " << n << " cannot be read (code " << rc << ")\n";
    return false;
  }
  return true;
}

bool FormSession::read_names(std::vector<std::string> &names, std::ostream &err) const {
  const std::string set = kv::records::set_file();
  if (set.empty()) {
    err << "kvtool: the form has no files yet\n";
    return false;
  }
  const int rc = kv::records::set_file_names(set, names);
  // With fewer than two names there cannot be both an index file and a data file.
  if (rc != 0 || names.size() < 2) {
    err << "kvtool: the set file " << set << " cannot be read or lists no files (code " << rc << ")\n";
    return false;
  }
  return true;
}

std::optional<HFILE> open_form_data(FormSession &session, std::string_view form_file, int n,
                                    std::vector<std::string> &names, std::ostream &err, bool read_only) {
  // Each step relies on the one before it, and the first to fail has already written its message.
  if (!session.open(form_file, err) || !session.load(n, err) || !session.read_names(names, err)) return std::nullopt;
  const auto data = open_listed(names.back(), read_only);
  if (!data) err << "kvtool: cannot open the data file " << names.back() << "\n";
  return data;
}

std::optional<int> form_number_arg(std::string_view text) {
  // At most two digits keep n at 99 or below, so it cannot overflow; "07" is taken as 7, and "0"
  // falls to the range test.
  if (text.empty() || text.size() > 2) return std::nullopt;
  int n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  if (n < 1 || n > FORM_SLOTS) return std::nullopt;
  return n;
}

}  // namespace kvtool
