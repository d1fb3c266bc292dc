// DosCreateDir, DosDeleteDir, DosSetCurrentDir and the drive calls:
// DosSetDefaultDisk, DosQueryCurrentDisk, DosQueryCurrentDir.
#include <os2dos.h>

#include <cstring>

#include "drive_table.h"
#include "fault_points.h"
#include "host_calls.h"
#include "host_errors.h"
#include "host_resolve.h"

namespace kv::dos {
namespace {

// Runs three steps and returns the first failure's code. The caller must hold layer_mutex(),
// because qualify_path reads the default drive and the current directories.
APIRET resolve_text(PCSZ text, Os2Path &path, HostPath &host_dir) {
  std::string_view name;
  if (APIRET rc = bounded_path(text, name)) return rc;
  if (APIRET rc = qualify_path(name, path)) return rc;
  return resolve(path, host_dir);
}

// Compares with the current directory of the path's own drive, not the default drive. Only an
// exact match counts: with current {A, B}, the path {A} differs in size and gives false. Two empty
// lists match, so a root equals a current directory at the root.
bool is_current_dir(const Os2Path &path) {
  const auto &current = drive_table().drives[path.drive].current;
  if (current.size() != path.names.size()) return false;
  for (std::size_t i = 0; i < current.size(); ++i) {
    if (!same_name(current[i], path.names[i])) return false;
  }
  return true;
}

}  // namespace
}  // namespace kv::dos

using namespace kv::dos;

extern "C" APIRET APIENTRY DosCreateDir(PCSZ pszDirName, PVOID) {
  std::lock_guard guard(layer_mutex());
  // Asked before the arguments are looked at, so an injected code leaves the disk untouched.
  if (auto rc = injected_failure(Op::create_dir)) return *rc;
  Os2Path path;
  HostPath dir;
  if (APIRET rc = resolve_text(pszDirName, path, dir)) return rc;
  if (dir.exists) return ERROR_ACCESS_DENIED;
  if (host::mkdir(dir.entry) != 0) return from_errno(errno, ERROR_ACCESS_DENIED);
  return NO_ERROR;
}

extern "C" APIRET APIENTRY DosDeleteDir(PCSZ pszDir) {
  std::lock_guard guard(layer_mutex());
  if (auto rc = injected_failure(Op::delete_dir)) return *rc;
  Os2Path path;
  HostPath dir;
  if (APIRET rc = resolve_text(pszDir, path, dir)) return rc;
  if (!dir.exists || !S_ISDIR(dir.st.st_mode)) return ERROR_PATH_NOT_FOUND;
  // Must precede the current-directory test, which would also match a root whose drive has an
  // empty current list and so return the other code.
  if (dir.is_root) return ERROR_ACCESS_DENIED;
  if (is_current_dir(path)) return ERROR_CURRENT_DIRECTORY;
  // POSIX lets rmdir report a non-empty directory as EEXIST or ENOTEMPTY; folding them gives
  // callers one code for both.
  if (host::rmdir(dir.entry) != 0) return from_errno(errno == EEXIST ? ENOTEMPTY : errno, ERROR_ACCESS_DENIED);
  return NO_ERROR;
}

extern "C" APIRET APIENTRY DosSetCurrentDir(PCSZ pszDir) {
  std::lock_guard guard(layer_mutex());
  if (auto rc = injected_failure(Op::set_current_dir)) return *rc;
  Os2Path path;
  HostPath dir;
  // The drive comes from the qualified path, so setting a directory on another drive leaves the
  // default drive as it was.
  if (APIRET rc = resolve_text(pszDir, path, dir)) return rc;
  if (!dir.exists || !S_ISDIR(dir.st.st_mode)) return ERROR_PATH_NOT_FOUND;
  // Kept with the names' case on disk, which is what the queries report.
  drive_table().drives[path.drive].current = dir.names;
  return NO_ERROR;
}

extern "C" APIRET APIENTRY DosSetDefaultDisk(ULONG disknum) {
  std::lock_guard guard(layer_mutex());
  // Drive numbers start at 1 for A:, while the table starts at 0, so 3 selects index 2, C:.
  if (disknum < 1 || disknum > drive_count) return ERROR_INVALID_DRIVE;
  // An unmapped drive can be the default, as an empty drive can: only its
  // accesses fail (ERROR_NOT_READY).
  drive_table().default_drive = static_cast<int>(disknum - 1);
  return NO_ERROR;
}

extern "C" APIRET APIENTRY DosQueryCurrentDisk(PULONG pdisknum, PULONG plogical) {
  std::lock_guard guard(layer_mutex());
  if (pdisknum == nullptr) return ERROR_INVALID_PARAMETER;
  const auto &table = drive_table();
  *pdisknum = static_cast<ULONG>(table.default_drive + 1);
  if (plogical != nullptr) {
    ULONG mapped = 0;
    // Bit 0 stands for A:. With only A: and C: mapped the result is 1 | 4 = 5.
    for (int d = 0; d < drive_count; ++d) {
      if (table.drives[d].root) mapped |= 1UL << d;
    }
    *plogical = mapped;
  }
  return NO_ERROR;
}

extern "C" APIRET APIENTRY DosQueryCurrentDir(ULONG disknum, PBYTE pBuf, PULONG pcbBuf) {
  std::lock_guard guard(layer_mutex());
  if (pcbBuf == nullptr) return ERROR_INVALID_PARAMETER;
  // 0 is let through here, as it means the default drive.
  if (disknum > drive_count) return ERROR_INVALID_DRIVE;
  const auto &table = drive_table();
  const Drive &drive = table.drives[disknum == 0 ? table.default_drive : static_cast<int>(disknum - 1)];
  if (!drive.root) return ERROR_NOT_READY;
  std::string text;
  // The text has neither drive letter nor leading backslash: {A, B} becomes A\B, and the root
  // becomes an empty string.
  for (const auto &name : drive.current) {
    if (!text.empty()) text += '\\';
    text += name;
  }
  ULONG needed = static_cast<ULONG>(text.size() + 1);
  // *pcbBuf is both input and output, so the room is saved before the needed size replaces it. A\B
  // needs 4 bytes with its terminator; a caller offering 3 gets ERROR_BUFFER_OVERFLOW and reads
  // back 4.
  ULONG room = *pcbBuf;
  *pcbBuf = needed;
  if (pBuf == nullptr || room < needed) return ERROR_BUFFER_OVERFLOW;
  std::memcpy(pBuf, text.c_str(), needed);
  return NO_ERROR;
}
