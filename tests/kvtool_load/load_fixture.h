// Directories holding the sample shop (with its records, or with the same
// forms and empty files) and a form with a field of every type, for the
// tests of kvtool load and kvtool export.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "../records/records_fixture.h"
#include "../records/tool_runner.h"

namespace kvtest {

inline std::string read_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
inline void write_file(const std::string &path, const std::string &bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}
inline bool contains(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }

inline std::string shell_quote(const std::string &s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

class KvtoolLoad : public RecordsTest {
 protected:
  // The sample in sub-directory dir of the test's directory; empty: the
  // forms and their files without records.
  std::string sample(const std::string &dir, bool empty) {
    const std::string path = host(dir).string();
    const std::string command =
        "'" KV_TEST_BIN_DIR "/mksample' " + std::string(empty ? "--empty " : "") + shell_quote(path) + " >/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0);
    return path;
  }
  // kvtool started in dir (a host directory), with drive C: on it.
  ToolResult kvtool_in(const std::string &dir, const std::string &args) {
    return shell_in(dir, "KORVANE_DRIVE_C=" + shell_quote(dir) + " '" KV_TEST_BIN_DIR "/kvtool' " + args);
  }
  // kvtool with drive C: on the test's directory.
  ToolResult kvtool(const std::string &args) { return run_kvtool(root().string(), args); }
  // A shell command run in dir: its output (both streams) and status.
  ToolResult shell_in(const std::string &dir, const std::string &line) {
    return run_shell("cd " + shell_quote(dir) + " && " + line);
  }

  // Form n of TEST.FRM: a field of every type, seven of them keys, each
  // with an index file of its own; set file ALLn.SET, data file ALLn.DBF.
  void make_all_types(FormCells &form, int n) {
    const std::string no = "0" + std::to_string(n);
    cur_form = n - 1;
    FPT = (n - 1) * 1920;
    form.nulls()
        .label(0, 0, no)
        .label(0, 3, std::string(13, '\x09'))
        .label(1, 1, "No:")
        .field(1, 12, FLD_NUMKY_R, 5)
        .label(2, 1, "Name:")
        .field(2, 12, FLD_ALPKY_L, 8)
        .label(3, 1, "Right name:")
        .field(3, 12, FLD_ALPKY_R, 8)
        .label(4, 1, "Person:")
        .field(4, 12, FLD_ALPNAMEKY, 6)
        .label(4, 18, ",")
        .field(4, 19, FLD_ALPNAMEKY, 4)
        .label(5, 1, "Code:")
        .field(5, 12, FLD_NUMKY_L, 4)
        .label(6, 1, "Part:")
        .field(6, 12, FLD_ALNMKY, 6)
        .label(7, 1, "Tag:")
        .field(7, 12, FLD_ASCIIKY, 6)
        .label(8, 1, "Note:")
        .field(8, 12, FLD_ALPHA_L, 6)
        .label(9, 1, "Note:")
        .field(9, 12, FLD_ALPHA_R, 6)
        .label(10, 1, "Say \"hi\":")
        .field(10, 12, FLD_ALPNAME, 5)
        .label(10, 17, ",")
        .field(10, 18, FLD_ALPNAME, 3)
        .label(11, 1, "Count:")
        .field(11, 12, FLD_NUM_L, 4)
        .label(12, 1, "Total:")
        .field(12, 12, FLD_NUM_R, 4)
        .label(13, 1, "Ref:")
        .field(13, 12, FLD_ALPNUM, 8)
        .label(14, 1, "Text:")
        .field(14, 12, FLD_ASCII, 8)
        .label(15, 1, "Price:")
        .field(15, 12, FLD_DOLLAR, 5)
        .label(15, 17, ".")
        .field(15, 18, FLD_CENT, 2)
        .label(16, 1, "Since:")
        .field(16, 12, FLD_MONTH, 2)
        .label(16, 14, "/")
        .field(16, 15, FLD_DAY, 2)
        .label(16, 17, "/")
        .field(16, 18, FLD_YEAR, 2)
        .label(23, 77, no)
        .finish();
    std::vector<std::string> indexes;
    for (int k = 1; k <= 7; ++k) indexes.push_back("C:\\ALL" + std::to_string(n) + "K" + std::to_string(k) + ".IDX");
    ASSERT_EQ(create_files("C:\\ALL" + std::to_string(n) + ".SET", indexes), 0);
    // Stored with its set file's name, and loaded again as form_rd would.
    ASSERT_EQ(form_wr(0), 0);
    std::memcpy(temp_buffer, wbuf, max_row * max_col);
    ASSERT_EQ(do_Open(0), 0) << errfunc;
  }

  // Types one record of the every-type form as a user would, cell for cell,
  // and stores it as F4 does.
  int add_all_types(FormCells &form, const std::vector<std::string> &cells) {
    static const int rows[] = {1, 2, 3, 4, 4, 5, 6, 7, 8, 9, 10, 10, 11, 12, 13, 14, 15, 15, 16, 16, 16};
    static const int cols[] = {12, 12, 12, 12, 19, 12, 12, 12, 12, 12, 12, 18, 12, 12, 12, 12, 12, 18, 12, 15, 18};
    for (std::size_t k = 0; k < cells.size() && k < std::size(rows); ++k) form.type(rows[k], cols[k], cells[k]);
    if (const int rc = check_entries(0); rc != 0) return rc;
    mark_blank_fields();
    justify_fields(0);
    return do_Add(0, 0, 0);
  }
};

}  // namespace kvtest
