// The member list of a form: one line per field, built from the type cells
// in wbuf, and the parts of a line the generated code is made from.
//
// A member line is the declaration `char <name>[<size>];` padded with
// spaces to 22 characters, followed by the comment
// `// dbuf(<row>,<col>) - <loop>`, where <loop> is the field's scan loop:
//
//   char phone[10];       // dbuf(5,20) - for (row=5,col=20,i=0;buf(row,col) == 0x0b;col++,i++)
//
// AlpNameKy fields with commas carry, after the loop, a blank and the
// offset of their last comma.
#pragma once

#include <string>
#include <vector>

namespace part {

// The member lines of the form in the cells (24 rows of 79), in scan order.
std::vector<std::string> build_member_lines(const char *cells);

// The closing line "} <name>;".
std::string closing_line(const std::string &structure_name);

// Parts of a member line.
std::string member_name(const char *line);         // from column 5 up to '['
int member_size(const char *line);                 // between '[' and ']'
int member_row(const char *line);                  // <row> of dbuf(<row>,<col>)
int member_col(const char *line);                  // <col>
int member_type(const char *line);                 // the type code after "== 0x"; -1 when none
std::string member_loop(const char *line);         // "for (" up to the loop's ')'
std::string member_declaration(const char *line);  // up to and including the first ';'

// A line with its declaration renamed: `char <name>[<size>];` over
// columns 0 to 21, the comment kept.
std::string renamed_line(const char *line, const std::string &name);

// True for a C identifier of at most `limit` characters.
bool is_c_name(const std::string &name, std::size_t limit);

}  // namespace part
