// The status codes of status_codes.h as a table: the message a program shows
// for a code, looked up in the code's group. C++ only.
#pragma once

#include <string_view>

#include "korvane/status_codes.h"

namespace kv::status {

// The groups of status_codes.h; one number means one thing within a group.
enum class Group {
  any,
  io,
  result,
  files,
  records,
  repair,
  entry,
  layout,
  form_file,
  form_new,
  form_list,
  date,
  table,
  steps,
  part
};

struct Code {
  Group group;
  std::string_view name;
  int value;
  std::string_view meaning;
  std::string_view message;
};

#define KV_STATUS_ROW(group, name, value, meaning, message) Code{Group::group, #name, (value), meaning, message},
inline constexpr Code kCodes[] = {KV_STATUS_CODES(KV_STATUS_ROW)};
#undef KV_STATUS_ROW

// The message shown for value in group; empty when none.
constexpr std::string_view message(Group group, int value) {
  for (const Code &c : kCodes)
    if (c.group == group && c.value == value) return c.message;
  return {};
}

}  // namespace kv::status
