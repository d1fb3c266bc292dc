// The code a declaration writes into the code file: the movers between the
// screen data buffer and the structure, the date checks of a date member
// and the numeric converters.
#pragma once

#include <string>

#include "generator.h"
#include "writers.h"

namespace part {

// What a member's generated code is made from.
struct MemberCode {
  std::string structure;  // <S>
  std::string name;       // <M>
  int number = 0;         // <D>
  int size = 0;           // <SIZE>
  int row = 0, col = 0;   // <R>, <C>
  std::string loop;       // <LOOP>
  int form = 0;           // <F>
};

// Member n of the current form.
MemberCode member_code(int n);

// The movers of a member declared with `kind`; returns the heading of the
// last function written.
std::string write_movers(OutputFile &out, const MemberCode &m, Kind kind);
std::string write_date_checks(OutputFile &out, const MemberCode &m);
// Kinds 1 to 4.
std::string write_converter(OutputFile &out, const MemberCode &m, Kind kind);

}  // namespace part
