// A form file opened by kvtool's form commands: the cell buffers the
// library's form reader fills, and the files a form's set file names.
#pragma once

#include <kv/form_tools.h>
#include <os2.h>

#include <array>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kvtool {

class FormSession {
 public:
  FormSession();
  ~FormSession();
  FormSession(const FormSession &) = delete;
  FormSession &operator=(const FormSession &) = delete;

  // Takes the form file (host path or OS/2 path); false with a message.
  bool open(std::string_view form_file, std::ostream &err);
  // Number of form slots the file holds (whole or in part).
  int slots_written() const { return slots_; }
  // Loads form n (1..17) into the buffers; false with a message.
  bool load(int n, std::ostream &err);

  // After load: the set file's names (index files, then the data file).
  bool read_names(std::vector<std::string> &names, std::ostream &err) const;

 private:
  std::array<char, 24 * 79> types_{}, data_{}, spare_{};
  int slots_ = 0;
};

// Takes form n of the form file into session and opens the data file its
// set file names last; names gets the set file's names (index files, then
// the data file). nullopt with a message.
std::optional<HFILE> open_form_data(FormSession &session, std::string_view form_file, int n,
                                    std::vector<std::string> &names, std::ostream &err, bool read_only = false);

// Parses a form number 1..17.
std::optional<int> form_number_arg(std::string_view text);

}  // namespace kvtool
