// The five writers every generated line goes through. Lines end in a single
// line feed, never a carriage return; a comment line is followed by one
// empty line.
//
// Bytes are handed to the file one by one; OutputFile collects them and
// passes them on in blocks, so the file holds exactly the bytes written.
#pragma once

#include <os2.h>

#include <string>
#include <string_view>

namespace part {

class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile() { close(); }
  OutputFile(const OutputFile &) = delete;
  OutputFile &operator=(const OutputFile &) = delete;

  // Opens (creating if missing) the file for reading and writing at its
  // end, or from its beginning with `truncate`; false when it cannot.
  bool open_append(const std::string &path);
  bool open_replace(const std::string &path);
  bool is_open() const { return handle_ != 0; }
  // True once a write of this file was refused or came up short (a full
  // disk): the text in the file is then incomplete. The failure is kept
  // for the run (failed_writes), so that the run can report it.
  bool failed() const { return failed_; }
  void put(char byte);
  void flush();
  void close();

 private:
  bool open(const std::string &path, ULONG flags);
  HFILE handle_ = 0;
  std::string pending_;
  std::string path_;
  bool failed_ = false;
};

// The files of the run whose writes failed, in the order they failed;
// cleared by the caller when a run starts.
std::string &failed_writes();

void put_line(OutputFile &out, std::string_view text);
void put_char_line(OutputFile &out, char ch);
void put_blank_lines(OutputFile &out);
void put_comment(OutputFile &out, std::string_view text);
// Draws the line's declaration (up to and including its first ';') at
// (row, col), then writes the whole line and a line feed.
void put_member_line(HWND hwnd, OutputFile &out, int row, int col, const char *line);

}  // namespace part
