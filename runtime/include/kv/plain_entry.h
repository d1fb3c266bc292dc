// Values typed into a form and aligned in one step, for the values whose
// entry needs no decision of the entry checks or of the alignment: a field
// of one run of cells taking printable ASCII that its type accepts as it
// stands, already on its side or aligned by a plain shift. kvtool load puts
// most rows in this way, and every other row through the typing, the entry
// checks, the blank marks and the alignment, which give the same cells for
// the values taken here.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "kv/form_tools.h"

namespace kv::forms {

class PlainEntry {
 public:
  // Learns the layout of the form in the cell buffers (wbuf, wdbuf,
  // temp_buffer) for its fields, in the order of `fields`. A form with a
  // field this cannot take (money, dates, names in parts, fields that touch)
  // takes no row.
  explicit PlainEntry(std::span<const kv::records::Field> fields);

  bool usable() const { return usable_; }

  // Puts values[k] (only ASCII is taken: UTF-8 or code page 437 alike) into the cells of field k of wdbuf
  // as typing each value into its field, check_entries, mark_blank_fields and
  // align_fields leave them. false when a value needs that way (its field's
  // cells are then left part written: the caller puts the form back first).
  bool enter(std::span<const std::string> values) const;

 private:
  enum class Side : unsigned char { left, right, as_typed };
  struct Slot {
    int start = 0, cells = 0;
    Side side = Side::as_typed;
    const bool *takes = nullptr;  // the bytes the field takes anywhere
    const bool *first = nullptr;  // the bytes a left field may start with
  };
  std::vector<Slot> slots_;
  bool usable_ = false;
};

}  // namespace kv::forms
