// CSV as kvtool writes and reads it (RFC 4180): fields separated by commas,
// records ended by CRLF (a bare LF or CR is accepted on input), a field that
// holds a comma, quote, CR or LF quoted with its quotes doubled.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace kvtool::csv {

// One field, quoted when it needs to be.
std::string field(std::string_view text);
// One record: the fields joined by commas, then CRLF.
void write_row(std::ostream &out, const std::vector<std::string> &cells);

struct Row {
  std::vector<std::string> cells;
  long line = 0;            // the line the record starts on (1 = first)
  bool too_long = false;    // longer than the reader's limit; cells are empty
  bool open_quote = false;  // the input ended inside a quoted field
  bool blank() const { return cells.size() == 1 && cells[0].empty() && !too_long; }
};

// Reads records from a file descriptor with read(2), keeping at most
// max_row_bytes of any one record (a longer one is skipped to its end and
// reported as too_long).
class Reader {
 public:
  enum class Status { row, end, failed, stopped };

  // wait_readable is called before each read(2) and returns false when the
  // read is to be given up (the user asked to stop).
  Reader(int fd, std::size_t max_row_bytes, std::function<bool(int fd)> wait_readable);
  Status next(Row &row);
  // Bytes taken from the input so far.
  unsigned long long consumed() const { return consumed_; }

 private:
  // kEnd at the end of the input; kReadFailed when the read failed, kStopped
  // when stopped.
  static constexpr int kEnd = -1;
  static constexpr int kReadFailed = -2;
  static constexpr int kStopped = -3;
  int peek();
  void advance();

  int fd_;
  std::size_t max_row_bytes_;
  std::function<bool(int)> wait_readable_;
  std::array<char, 1 << 16> buffer_{};
  std::size_t pos_ = 0, size_ = 0;
  bool eof_ = false;
  int error_ = 0;  // 0, kReadFailed or kStopped once the input cannot go on
  long line_ = 1;
  unsigned long long consumed_ = 0;
};

}  // namespace kvtool::csv
