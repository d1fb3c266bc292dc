/*
 * Turns cells into CSV text and reads CSV records back from a file descriptor. Reading is a state
 * machine over single bytes: next() looks at a byte with peek(), which refills the shared buffer
 * when it runs dry, and takes it with advance(), which keeps the line and byte counts. End of
 * input and errors are remembered, so later calls report them again without another read.
 */
#include "csv.h"

#include <unistd.h>

#include <cerrno>
#include <ostream>

namespace kvtool::csv {

std::string field(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

void write_row(std::ostream &out, const std::vector<std::string> &cells) {
  for (std::size_t k = 0; k < cells.size(); ++k) out << (k ? "," : "") << field(cells[k]);
  out << "\r\n";
}

Reader::Reader(int fd, std::size_t max_row_bytes, std::function<bool(int)> wait_readable)
    : fd_(fd), max_row_bytes_(max_row_bytes), wait_readable_(std::move(wait_readable)) {}

int Reader::peek() {
  // The cast keeps byte 0xFF at 255, apart from kEnd, which is -1.
  if (pos_ < size_) return static_cast<unsigned char>(buffer_[pos_]);
  if (eof_) return kEnd;
  if (error_ != 0) return error_;
  for (;;) {
    if (wait_readable_ && !wait_readable_(fd_)) return error_ = kStopped;
    const ssize_t got = ::read(fd_, buffer_.data(), buffer_.size());
    // An interrupted read goes round through wait_readable_ again, so a stop request is noticed
    // before the retry.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return error_ = kReadFailed;
    if (got == 0) {
      eof_ = true;
      return kEnd;
    }
    pos_ = 0;
    size_ = static_cast<std::size_t>(got);
    return static_cast<unsigned char>(buffer_[0]);
  }
}

void Reader::advance() {
  if (buffer_[pos_] == '\n') ++line_;
  ++pos_;
  ++consumed_;
}

Reader::Status Reader::next(Row &row) {
  row = Row{};
  row.line = line_;
  if (peek() == Reader::kEnd) return Status::end;
  std::size_t bytes = 0;
  std::string cell;
  bool quoted = false, in_quotes = false;
  auto keep = [&](char c) {
    // Counts kept characters over the whole record, not separators or enclosing quotes: with a
    // limit of 5, "abc,def" becomes too long at the e. Parsing still runs to the record's end, so
    // the next call starts on a new record.
    if (++bytes > max_row_bytes_) row.too_long = true;
    if (!row.too_long) cell += c;
  };
  auto end_cell = [&] {
    if (!row.too_long) row.cells.push_back(std::move(cell));
    cell.clear();
    quoted = false;
  };
  for (;;) {
    const int c = peek();
    if (c == Reader::kReadFailed) return Status::failed;
    if (c == Reader::kStopped) return Status::stopped;
    if (c == Reader::kEnd) {
      row.open_quote = in_quotes;
      break;
    }
    if (in_quotes) {
      advance();
      if (c != '"') {
        keep(static_cast<char>(c));
        continue;
      }
      const int after = peek();
      if (after == '"') {
        advance();
        keep('"');
      } else {
        in_quotes = false;  // what follows the closing quote is kept as it stands
      }
      continue;
    }
    if (c == ',') {
      advance();
      end_cell();
      continue;
    }
    if (c == '\n' || c == '\r') {
      advance();
      if (c == '\r') {
        // If this peek fails, the finished record is still returned; the stored error surfaces on
        // the next call.
        if (peek() == '\n') advance();
        else ++line_;  // a bare CR ends a line too
      }
      break;
    }
    advance();
    // A quote opens quoting only at the start of a cell; in a"b it is ordinary text.
    if (c == '"' && !quoted && cell.empty()) {
      quoted = in_quotes = true;
      continue;
    }
    keep(static_cast<char>(c));
  }
  // No comma follows the last cell, so an empty line gives one empty cell.
  end_cell();
  if (row.too_long) row.cells.clear();
  return Status::row;
}

}  // namespace kvtool::csv
