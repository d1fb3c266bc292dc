// `kvtool export --postgres CONNINFO FORMFILE [N] [--replace]`: the tables of
// the SQLite export, loaded into a PostgreSQL database through libpq.
#pragma once

#include <iosfwd>
#include <span>
#include <string_view>

namespace kvtool {

// The arguments after "export"; the exit status.
int export_postgres(std::span<const std::string_view> args, std::ostream &out, std::ostream &err);

}  // namespace kvtool
