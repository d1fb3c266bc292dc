// The open files of the process. A handle keeps its own file position, so
// that DosSetFilePtr costs no system call and DosRead/DosWrite are one
// pread/pwrite each; it also keeps the byte ranges it has locked, because an
// OS/2 handle neither nests nor merges its locks.
#pragma once

#include <os2dos.h>
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kv::dos {

struct LockedRange {
  off_t offset;
  off_t length;
  bool shared;
  bool held_back = false;  // unlocked for the caller, still locked (kv/held_unlocks.h)
  // A lease (kv/lock_leases.h): idle, unlocked for the caller and still
  // locked; taken, taken back by the caller's next lock of the range, to be
  // kept again at its unlock.
  enum class Lease { none, idle, taken };
  Lease lease = Lease::none;
  std::chrono::steady_clock::time_point since{};       // locked in the system since
  std::chrono::steady_clock::time_point idle_since{};  // unlocked for the caller since
};

struct PrinterJob;  // printer.cpp: a printer command fed in the background
// A read-only shared mapping of the file, made at its first mapped read
// (file_views.cpp) and let go with the handle.
struct FileView {
  enum class State { untried, mapped, refused };
  State state = State::untried;
  const unsigned char *base = nullptr;
  unsigned char *writable = nullptr;  // the same mapping, when it may be written (a handle that writes)
  std::size_t reserved = 0;           // bytes of address space mapped
  off_t known_size = 0;               // the file's size when last learned
  // Reads bounded by a size the caller knows (read_mapped_within): the bound
  // is checked against the file's size until it once held; a file shorter
  // than the bound was cut short behind its writers' backs, and the bound is
  // not to be trusted.
  enum class Bound { unchecked, trusted, refused };
  Bound bound = Bound::unchecked;
  FileView() = default;
  FileView(const FileView &) = delete;
  FileView &operator=(const FileView &) = delete;
  ~FileView();
};

// A small file beside this one (its host name with a suffix appended),
// mapped shared for reading and, where allowed, writing at its first use
// (side_files.cpp), and let go with the handle.
struct SideView {
  enum class State { untried, mapped, refused };
  State state = State::untried;
  unsigned char *base = nullptr;
  std::size_t bytes = 0;
  bool writable = false;
  SideView() = default;
  SideView(const SideView &) = delete;
  SideView &operator=(const SideView &) = delete;
  ~SideView();
};

struct OpenFile {
  enum class Kind { file, printer };
  Kind kind = Kind::file;
  int fd = -1;                      // the host file (or printer file)
  FILE *pipe = nullptr;             // the printer command's input, when printing into a command
  std::shared_ptr<PrinterJob> job;  // what feeds it
  bool copies_print_job = false;    // the display takes the job's text too (the web display)
  std::string print_copy;           // the job's text so far, for the display
  off_t position = 0;
  off_t written_end = 0;  // the end of the furthest write since mark_writes; -1: cut short since
  bool can_read = false;
  bool can_write = false;
  bool read_write_fd = false;  // the descriptor itself was opened for reading and writing
  // While the caller keeps every other program from writing or cutting the
  // file (set_sole_writer), writes within it go through the mapping
  // (file_views.cpp), bounded by the size learned under that hold.
  bool sole_writer = false;
  off_t sole_size = -1;  // -1: not learned in this hold yet
  std::vector<LockedRange> locks;
  bool holding_unlocks = false;  // kv/held_unlocks.h
  std::string host_name;         // the host file opened (a file, not the printer)
  // Open when the process forked: the descriptor, and its locks, are shared
  // with the child (or the parent), and no lease is kept through it.
  bool forked = false;
  // The file itself, learned once when a lease of another handle asks
  // whether it is the same file (kv/lock_leases.h).
  bool identity_known = false;
  dev_t device = 0;
  ino_t inode = 0;
  FileView view;
  SideView side;
};

// Handles 0 to 2 stay the standard handles of OS/2 and are never given out.
constexpr HFILE first_handle = 3;

// Adds the file, returns its handle (0 when the table is full).
HFILE add_handle(std::unique_ptr<OpenFile> file);
OpenFile *find_handle(HFILE handle);
std::unique_ptr<OpenFile> remove_handle(HFILE handle);
void for_each_open_file(const std::function<void(OpenFile &)> &each);

// The absolute host name of a file (made so once: the journal and the side
// files must name it alike for every program); null for the printer or a
// name that can no longer be resolved. The caller holds layer_mutex().
const std::string *absolute_host_name(OpenFile &file);

}  // namespace kv::dos
