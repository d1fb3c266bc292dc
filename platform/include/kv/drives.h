// Drive letters of the control-program layer, for the programs and tests
// written in C++: where an OS/2 path lies on the host, and how drives map.
//
// Each drive letter maps to a host directory. C: is the directory the program
// was started in unless KORVANE_DRIVE_C says otherwise; KORVANE_DRIVE_<LETTER>
// maps any letter. An unmapped drive is an empty drive: it can be made the
// default disk, but every access on it fails with ERROR_NOT_READY.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kv::dos {

// The host path an OS/2 path names: existing components with the case they
// have on disk, new ones as given. Empty when the drive is unmapped, the path
// is invalid or too long, a directory on the way is missing, or the path would
// lead outside the drive's directory.
std::optional<std::string> host_path(std::string_view os2_path);

// Maps drive letter (A..Z, either case) to host_dir, or unmaps it when
// host_dir is empty. The drive's current directory goes back to its root.
// Returns false for a letter outside A..Z.
bool set_drive(char letter, std::optional<std::string> host_dir);

// Sets every drive up again as at start: C: the working directory of the
// process, the KORVANE_DRIVE_<LETTER> settings, each current directory at its
// drive's root and C: the default disk. For tests that change the settings.
void reset_drives();

// The host directory drive letter maps to, if any.
std::optional<std::string> drive_root(char letter);

// A name DosOpen accepts for a command-line argument: an argument that starts
// with a drive letter and colon is an OS/2 path and comes back unchanged; any
// other is a host path, and its directory is mapped to a drive (the drive
// already mapped there, else the highest free letter) and "X:\NAME" comes
// back. Empty when the directory does not exist, the file name is not a valid
// OS/2 name or no letter is free.
std::optional<std::string> os2_path_for(std::string_view path);

}  // namespace kv::dos
