// mark_blank_fields: the fields the user left empty get their field marks,
// so that the justification pass passes over them.
#include <cstdint>
#include <cstring>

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

// The first cell from i on whose type is a field code or whose data is the
// End-of-data marker (count when there is none). Label cells make up most of
// a form, so they are passed over 16 at a time: a block goes by whole when
// none of its types lies in the range of the field codes (is_field_code's,
// holes included) and none of its data is the marker.
int next_field_or_end(const unsigned char *types, const unsigned char *data, int i, int count) {
  using Cells = unsigned char __attribute__((vector_size(16)));
  constexpr int kBlock = static_cast<int>(sizeof(Cells));
  constexpr unsigned char kFirstCode = 0x0B, kLastCode = 0x1F, kMarker = END_OF_DATA;
  for (; i + kBlock <= count; i += kBlock) {
    Cells t, d;
    std::memcpy(&t, types + i, sizeof t);
    std::memcpy(&d, data + i, sizeof d);
    const auto hit = ((t >= kFirstCode) & (t <= kLastCode)) | (d == kMarker);
    std::uint64_t halves[2];
    static_assert(sizeof hit == sizeof halves);
    std::memcpy(halves, &hit, sizeof halves);
    if ((halves[0] | halves[1]) != 0) break;
  }
  for (; i < count; ++i)
    if (is_field_code(types[i]) || data[i] == END_OF_DATA) return i;
  return count;
}

}  // namespace

extern "C" void mark_blank_fields(void) {
  // Local pointers let the scan over the label cells run without reloading
  // the buffer pointers; the buffers do not move during the pass.
  const auto *types = reinterpret_cast<const unsigned char *>(wbuf);
  const auto *data = reinterpret_cast<const unsigned char *>(wdbuf);
  for (int i = next_field_or_end(types, data, 0, kCells); i < kCells && data[i] != END_OF_DATA;
       i = next_field_or_end(types, data, i, kCells)) {
    const unsigned char t = types[i];
    // Each group as a lambda of its own, so that the walk along the field
    // tests its cells inline rather than through a pointer.
    if (in_alpha_group(t))
      i = mark_if_blank(
          i, [](unsigned char c) { return in_alpha_group(c); }, false);
    else if (in_name_group(t))
      i = mark_if_blank(
          i, [](unsigned char c) { return in_name_group(c); }, false);
    else if (in_number_group(t))
      i = mark_if_blank(
          i, [](unsigned char c) { return in_number_group(c); }, true);
    else if (in_alpnum_group(t))
      i = mark_if_blank(
          i, [](unsigned char c) { return in_alpnum_group(c); }, false);
    else if (in_ascii_group(t))
      i = mark_if_blank(
          i, [](unsigned char c) { return in_ascii_group(c); }, false);
    else ++i;
  }
}
