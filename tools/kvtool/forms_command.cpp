// `kvtool forms FORMFILE`: the 17 slots of a form file.
#include <cstdio>
#include <iomanip>
#include <ostream>

#include "command.h"
#include "forms_session.h"

namespace kvtool {
namespace {

// Negative numbers show as dashes; the remainder keeps the width at two digits, so 105 would print
// as 05.
std::string two(int n) {
  if (n < 0) return "--";
  char text[8];
  std::snprintf(text, sizeof text, "%02d", n % 100);
  return text;
}

int run(std::span<const std::string_view> args, std::ostream &out, std::ostream &err) {
  if (args.size() != 1) {
    err << "usage: kvtool forms FORMFILE\n";
    return kUsage;
  }
  FormSession session;
  if (!session.open(args[0], err)) return kUsage;
  out << "Slot  Form  Ref  Fields  Keys  Set file\n";
  // Slots past the end of the file are listed without loading, since there is nothing to read
  // there.
  for (int n = 1; n <= 17; ++n) {
    out << std::setw(4) << n << "  ";
    if (n > session.slots_written()) {
      out << "(not written)\n";
      continue;
    }
    // Each load replaces the library's current form, so the calls below describe slot n only when
    // made before the next load. A slot that cannot be read ends the listing with kUnsound.
    if (!session.load(n, err)) return kUnsound;
    const auto fields = kv::records::fields();
    int keys = 0;
    for (const auto &f : fields) keys += f.key ? 1 : 0;
    const std::string set = kv::records::set_file();
    out << std::setw(4) << two(kv::records::own_number()) << "  " << std::setw(3)
        << two(kv::records::reference_number()) << "  " << std::setw(6) << fields.size() << "  " << std::setw(4) << keys
        << "  " << (set.empty() ? "(none)" : set) << "\n";
  }
  return kSound;
}

KVTOOL_COMMAND(Command{"forms", "forms FORMFILE      list the 17 form slots of a form file", run});

}  // namespace
}  // namespace kvtool
