// Rounded decimal digits by the standard formatted conversion, which sizes
// its own result: no fixed buffer, no static storage.
#include "steps/decimal_digits.h"

#include <cmath>
#include <cstdio>

namespace korvane::steps {

std::string decimal_digits(double value, int decimals) {
  if (!std::isfinite(value)) return {};
  if (decimals < 0) decimals = 0;
  const double magnitude = std::fabs(value);
  const int size = std::snprintf(nullptr, 0, "%.*f", decimals, magnitude);
  if (size <= 0) return {};
  std::string text(static_cast<std::size_t>(size) + 1, '\0');
  std::snprintf(text.data(), text.size(), "%.*f", decimals, magnitude);
  text.resize(static_cast<std::size_t>(size));
  std::string digits;
  for (const char c : text)
    if (c >= '0' && c <= '9') digits += c;
  // The integer part loses its leading zeros; the decimals stay.
  const std::size_t integer_digits = digits.size() - static_cast<std::size_t>(decimals);
  std::size_t skip = 0;
  while (skip < integer_digits && digits[skip] == '0') ++skip;
  const std::string result = digits.substr(skip);
  return result.empty() ? "0" : result;
}

}  // namespace korvane::steps
