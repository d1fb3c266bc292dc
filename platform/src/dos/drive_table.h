// The drives of the process: which host directory each letter maps to, the
// current directory of each drive and the default drive. Process-wide, set up
// from the environment on first use and guarded by layer_mutex().
#pragma once

#include <array>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "os2_path.h"

namespace kv::dos {

// Held by every control-program call while it uses the layer's tables.
std::mutex &layer_mutex();

struct Drive {
  std::optional<std::string> root;   // canonical host directory; empty: unmapped
  std::vector<std::string> current;  // current directory, names from the root
};

struct DriveTable {
  std::array<Drive, drive_count> drives;
  int default_drive = 2;  // C:
};

// The table, set up on first use: C: is the working directory of the process,
// KORVANE_DRIVE_<LETTER> maps any letter (C: included).
DriveTable &drive_table();

// Builds the table again from the working directory and the environment.
void reset_drive_table();

// Maps (or unmaps, given nothing) a drive and puts its current directory at the root.
void map_drive(int drive, const std::optional<std::string> &host_dir);

// Qualifies an OS/2 path against the default drive and the current directories.
APIRET qualify_path(std::string_view text, Os2Path &out);

}  // namespace kv::dos
