// Names no member of a generated structure may have.
#pragma once

#include <string_view>

namespace part {

// True for a C keyword, a name the generated program itself declares or
// uses, or a C name the runtime library exports.
bool is_reserved_name(std::string_view name);

}  // namespace part
