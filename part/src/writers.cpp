// The writers and the buffered output file under them.
#include "writers.h"

#include <cstring>

#include "korvane/screen.h"
#include "part_state.h"

namespace part {

namespace {
// Collects generated text in memory and passes it to the file in blocks. The put_ functions feed
// OutputFile::put, which flushes once kBlock bytes are pending, and close flushes the rest. A
// failed write marks the file and records its path in the list behind failed_writes, while the
// caller carries on.
constexpr std::size_t kBlock = 4096;
}

bool OutputFile::open(const std::string &path, ULONG flags) {
  // Pending bytes belong to the file open until now, so they must go out before handle_ changes.
  close();
  ULONG action = 0;
  if (DosOpen(path.c_str(), &handle_, &action, 0, FILE_NORMAL, flags, OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE,
              nullptr) != NO_ERROR) {
    handle_ = 0;
    return false;
  }
  path_ = path;
  failed_ = false;
  return true;
}

std::string &failed_writes() { return g_part.failed_writes; }

bool OutputFile::open_append(const std::string &path) {
  if (!open(path, OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_CREATE_IF_NEW)) return false;
  ULONG at = 0;
  // DosOpen starts at offset 0; without this move new text would overwrite the old.
  DosSetFilePtr(handle_, 0, FILE_END, &at);
  return true;
}

bool OutputFile::open_replace(const std::string &path) {
  return open(path, OPEN_ACTION_REPLACE_IF_EXISTS | OPEN_ACTION_CREATE_IF_NEW);
}

void OutputFile::put(char byte) {
  if (handle_ == 0) return;
  pending_ += byte;
  if (pending_.size() >= kBlock) flush();
}

void OutputFile::flush() {
  if (handle_ == 0 || pending_.empty()) return;
  ULONG written = 0;
  const APIRET rc = DosWrite(handle_, pending_.data(), static_cast<ULONG>(pending_.size()), &written);
  if ((rc != NO_ERROR || written != pending_.size()) && !failed_) {
    failed_ = true;
    std::string &files = failed_writes();
    if (files.find(path_) == std::string::npos) files += (files.empty() ? "" : " ") + path_;
  }
  // Cleared after a failure too: the lost bytes are not retried, and the buffer cannot grow
  // without limit.
  pending_.clear();
}

void OutputFile::close() {
  if (handle_ == 0) return;
  flush();
  DosClose(handle_);
  handle_ = 0;
}

void put_line(OutputFile &out, std::string_view text) {
  for (char ch : text) out.put(ch);
  out.put('\n');
}

void put_char_line(OutputFile &out, char ch) {
  out.put(ch);
  out.put('\n');
}

void put_blank_lines(OutputFile &out) {
  out.put('\n');
  out.put('\n');
}

void put_comment(OutputFile &out, std::string_view text) {
  for (char ch : std::string_view("// ")) out.put(ch);
  for (char ch : text) out.put(ch);
  out.put('\n');
  out.put('\n');
}

// For "int a; // x" the screen gets "int a;" and the file the whole text; with no ';' the entire
// line is drawn.
void put_member_line(HWND hwnd, OutputFile &out, int row, int col, const char *line) {
  for (const char *p = line; *p != '\0'; ++p) {
    mvaddch(hwnd, row, col++, *p);
    if (*p == ';') break;
  }
  put_line(out, line);
}

}  // namespace part
