// mark_blank_fields: the fields the user left empty get their field marks,
// so that the justification pass passes over them.
#include "forms/grid.h"
#include "korvane/forms.h"

namespace {

using namespace kv::forms;

template <class InGroup>
int mark_if_blank(int start, InGroup in_group, bool number) {
  const int end = run_end(start, in_group);
  // Cent cells are marked with their Dollar field by justify_fields.
  if (number && type_at(start) == FLD_CENT) return end;
  if (!all_blank(start, end)) return end;
  for (int i = start; i < end; ++i) {
    const unsigned char t = type_at(i);
    if (number && t == FLD_CENT) continue;
    set_type(i, mark_of(t));
  }
  return end;
}

}  // namespace

extern "C" void mark_blank_fields(void) {
  // Local pointers let the scan over the label cells run without reloading
  // the buffer pointers; the buffers do not move during the pass.
  const auto *types = reinterpret_cast<const unsigned char *>(wbuf);
  const auto *data = reinterpret_cast<const unsigned char *>(wdbuf);
  for (int i = 0; i < kCells && data[i] != END_OF_DATA;) {
    const unsigned char t = types[i];
    if (!is_field_code(t)) ++i;  // every group is made of field codes
    else if (in_alpha_group(t)) i = mark_if_blank(i, in_alpha_group, false);
    else if (in_name_group(t)) i = mark_if_blank(i, in_name_group, false);
    else if (in_number_group(t)) i = mark_if_blank(i, in_number_group, true);
    else if (in_alpnum_group(t)) i = mark_if_blank(i, in_alpnum_group, false);
    else if (in_ascii_group(t)) i = mark_if_blank(i, in_ascii_group, false);
    else ++i;
  }
}
