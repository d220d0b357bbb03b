// The "%i" and "%f" conversions on any characters: they find a number
// exactly when a digit of what they took was taken, and for a short number
// (where they keep every character) its value is the C library's.
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "console/pc/scan.h"

namespace {

void check(servisy::NumberScan::Kind kind, const std::string& input) {
  servisy::NumberScan scan(kind);
  std::size_t taken = 0;
  while (taken < input.size() && scan.take(static_cast<unsigned char>(input[taken]))) ++taken;
  bool digit = false;
  for (std::size_t i = 0; i < taken; ++i) {
    char c = input[i];
    if (c == 'e' || c == 'E') {
      if (kind == servisy::NumberScan::real) break;  // exponent digits do not make a number
    }
    if (c >= '0' && c <= '9') digit = true;
  }
  bool found = kind == servisy::NumberScan::integer ? scan.integer_value().has_value()
                                                     : scan.real_value().has_value();
  if (found != digit) __builtin_trap();
  if (!found || taken > 30) return;
  const std::string prefix = input.substr(0, taken);
  if (kind == servisy::NumberScan::integer) {
    long v = std::strtol(prefix.c_str(), nullptr, 0);
    long expected = v > SHRT_MAX ? SHRT_MAX : v < SHRT_MIN ? SHRT_MIN : v;
    if (*scan.integer_value() != expected) __builtin_trap();
  } else {
    float expected = std::strtof(prefix.c_str(), nullptr);
    if (std::isinf(expected)) expected = std::copysign(FLT_MAX, expected);
    float got = *scan.real_value();
    if (got != expected || std::signbit(got) != std::signbit(expected)) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  check(servisy::NumberScan::integer, input);
  check(servisy::NumberScan::real, input);
  return 0;
}
