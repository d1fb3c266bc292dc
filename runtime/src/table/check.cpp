// The soundness check of a table file's bytes for `kvtool table check`.
#include <algorithm>
#include <string>
#include <vector>

#include "kv/table_format.h"

namespace kv::table {

namespace {

// Tests the bytes of a whole table file held in memory and returns a readable line for each fault,
// or an empty list when it finds none. It works from the outside in: the length must cover the
// header, the header's count and element size must hold, and then each element is compared with
// its place. A failure in either of the first two stages ends the check, because the later stages
// compute with those numbers.
const unsigned char *bytes_of(const std::string &file) { return reinterpret_cast<const unsigned char *>(file.data()); }

}  // namespace

std::vector<std::string> check_table(const std::string &file_bytes) {
  std::vector<std::string> faults;
  if (file_bytes.size() < TBL_HEADER_BYTES) {
    faults.push_back("header: the file holds " + std::to_string(file_bytes.size()) + " bytes, fewer than " +
                     std::to_string(TBL_HEADER_BYTES));
    return faults;
  }
  const Header header = read_header(bytes_of(file_bytes));
  if (const std::string fault = header_fault(header); !fault.empty()) {
    faults.push_back("header: " + fault);
    return faults;
  }
  // Counts whole elements only, since the division drops a partial one at the end. The subtraction
  // cannot wrap, as shorter files have returned above.
  const unsigned long long held = (file_bytes.size() - TBL_HEADER_BYTES) / TBL_ELEMENT_BYTES;
  if (static_cast<unsigned long long>(header.count) > held)
    faults.push_back("header: element count " + std::to_string(header.count) + " runs beyond the file, which holds " +
                     std::to_string(held) + " elements");
  if (header.next_offset != static_cast<std::int32_t>(element_offset(header.count + 1)))
    faults.push_back("header: next element offset " + std::to_string(header.next_offset) + " does not match " +
                     std::to_string(element_offset(header.count + 1)) + " for " + std::to_string(header.count) +
                     " elements");
  if (header.highest < 0 || header.highest > header.count)
    faults.push_back("header: highest step " + std::to_string(header.highest) + " is outside 0.." +
                     std::to_string(header.count));
  // The smaller number keeps the loop inside the file: with a count of 5 and room for 3, elements
  // 1 to 3 are read.
  const long checked = static_cast<long>(std::min<unsigned long long>(held, header.count));
  for (long k = 1; k <= checked; ++k) {
    const unsigned char *element = bytes_of(file_bytes) + element_offset(k);
    const Fresh fresh = read_fresh(element);
    const std::string where = "element " + std::to_string(k) + ": ";
    if (element[0] != 'M') faults.push_back(where + "no element mark 'M'");
    if (fresh.offset != element_offset(k))
      faults.push_back(where + "offset " + std::to_string(fresh.offset) + " does not match " +
                       std::to_string(element_offset(k)));
  }
  return faults;
}

}  // namespace kv::table
