// The state of one generation run: plain process-wide globals, owned by the
// Path/File dialog (files), scan_form (the member list) and the Headers
// dialog (listing and declarations). One run at a time.
#pragma once

#include <korvane/status_codes.h>
#include <os2.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace part {

// What may be done with the current form.
enum class GenPhase {
  none = 0,                    // no form opened
  members = 1,                 // its member list is built: members may be renamed
  structure = 2,               // its structure is written: members may be declared
  coding_from_continue = 123,  // Continue writes the pending movers, then moves on
  coding_from_close = 41,      // closing the dialog writes the pending movers
};

// The Path/File dialog's status.
enum class PathStatus { done = 0, busy = 1, failed = -1, output_failed = KV_OUTPUT_OPEN_FAILED };

// The numeric types of the Headers dialog's radio buttons and the two kinds
// a Yes to "Source vs. Destination ?" gives.
enum class Kind { none = 0, integer = 1, long_integer = 2, double_precision = 3, floating = 4, date = 5, other = 6 };

// A member line: built over 128 spaces, NUL-terminated.
inline constexpr std::size_t kLineChars = 128;
using MemberLine = std::array<char, kLineChars + 1>;

// The name and file buffers hold 79 characters and their zero.
inline constexpr std::size_t kNameChars = 79;

// Forms lie at 0, 1920, ..., 28800; the seventeenth slot holds no form.
inline constexpr int kFormBytes = 1920;
inline constexpr int kFormsEnd = 30720;

// last_declared after the structure listing: no member declared since.
inline constexpr int kNoneDeclared = -9999;

struct Generator {
  GenPhase phase = GenPhase::none;
  PathStatus status = PathStatus::done;
  bool table_open = false;
  bool header_pending = true;  // the header is written before the first structure

  std::string path_file;   // szPathFile: the entry text after completion
  std::string table_file;  // szTableFile
  std::string form_file;   // szFormFile
  std::string out_file;    // szOutFile: base up to the first '.', then "c"
  // The output's size when the run started; none when the run makes it.
  std::optional<std::uintmax_t> out_size_at_start;
  std::vector<std::string> member_files;  // the .u files the run wrote

  // The form in wbuf.
  int form_number = 0;  // cells (23,77) and (23,78)
  std::string title;    // the non-zero bytes of row 0

  // The member list: lines 1..count and the closing line count + 1, kept
  // apart from the table's elements (they are 128 characters; an element
  // has 88 from its payload). capacity is the table's element count.
  std::vector<MemberLine> lines;  // lines[0] unused
  int member_count = 0;
  int capacity = 0;
  int listed = 1;             // the listing counter: the next member to list
  bool listing_done = false;  // the closing line has been shown

  // Declarations; they live across the forms of a run.
  int current_member = 0;
  int last_declared = 0;
  Kind last_kind = Kind::none;
  int pending_class = 0;  // 14, 16 or 17 while a numeric member's movers wait; 22 once written
  Kind selected = Kind::none;
  bool names_changed = false;
  int declaring_form = 0;
  std::string last_heading;  // the title of "Already declared."
  std::string converts_heading;

  // The end of the run: the program is written (run_failure empty) or why
  // it is not whole.
  bool run_finished = false;
  std::string run_failure;
};

Generator &gen();

// The pending classes.
inline constexpr int kPendingNumR = 0x0e;   // 14
inline constexpr int kPendingNumL = 0x10;   // 16
inline constexpr int kPendingMoney = 0x11;  // 17
inline constexpr int kPendingDone = 0x16;   // 22
inline bool movers_pending() {
  const int p = gen().pending_class;
  return p == kPendingNumR || p == kPendingNumL || p == kPendingMoney;
}

// The current member line n (1..count + 1).
MemberLine &line(int n);

// The path with everything after its first '.' replaced by `extension`
// ("c", "c1"); a path without '.' gets '.' and the extension.
std::string with_first_dot_extension(const std::string &path, const char *extension);

// The structure variable name of the form in wbuf (from its first row).
std::string structure_name();

// The form's own number in cells (0, 0) and (0, 1): two digits, or one
// digit and a blank; 0 when they hold no number.
int form_own_number();

}  // namespace part
