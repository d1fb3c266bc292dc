// How a journal names the files it puts back, and how a marker names its
// journal: relative to the folder the naming file lies in, so that a
// folder copied or moved with a live journal finds its own files and no
// others. A name is a run of plain names separated by '/', after any
// number of leading "..". Opening one never follows a symbolic link, and
// only a regular file is opened.
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>

namespace kv::journal {

// The folder of an absolute host path ("/a/b" for "/a/b/C.DBF").
std::string_view folder_of(std::string_view path);
std::string_view leaf_of(std::string_view path);

// The name of `target` as seen from the folder of `from` (both absolute
// host paths, without links on the way): "CUSTNO.IDX", "../IDX/CUSTNO.IDX".
void relative_name(std::string_view from, std::string_view target, std::string &out);

// Whether name is a name a journal or marker may hold.
bool valid_name(std::string_view name);

// The absolute path that name, relative to the folder of `from`, stands for
// (joined as text: ".." takes away a folder). For comparing with the host
// paths of open files, which have no links on the way either.
std::string joined(std::string_view from, std::string_view name);

enum class Opened {
  ok,
  missing,      // a folder on the way or the file is not there
  not_regular,  // a symbolic link on the way, or not a regular file
  refused,      // there, but the host refuses it (permissions)
};

// Opens the file name stands for, relative to the folder open as dir_fd,
// without following any symbolic link; flags as for open(2) (O_CREAT
// makes it, never through a link). fd: the descriptor, -1 unless ok.
Opened open_beneath(int dir_fd, std::string_view name, int flags, mode_t mode, int &fd);

// The same for an absolute host path: each folder from the root is taken
// as it is (the path of an open file of ours, made without links), the
// last name without following a link.
Opened open_side_file(const std::string &path, int flags, mode_t mode, int &fd);

}  // namespace kv::journal
