// The digits of a decimal number rounded to a number of decimals, as the
// decimal STORE writes them: no point and no sign.
#pragma once

#include <string>

namespace korvane::steps {

// The digits of |value| rounded to `decimals` places after the point, the
// integer part without leading zeros and the decimals always all present
// (0.05 with 2 decimals gives "5" padded to "05"). Empty for a value that is
// not finite.
std::string decimal_digits(double value, int decimals);

}  // namespace korvane::steps
