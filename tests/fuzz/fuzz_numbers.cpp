// The "%i" and "%f" conversions on any characters: what they take is a
// prefix of the input, and they find a number exactly when a digit of it
// was taken.
#include <cstdint>
#include <string>

#include "console/scan.h"

namespace {

void check(servisy::NumberScan::Kind kind, const std::string& input) {
  servisy::NumberScan scan(kind);
  std::size_t taken = 0;
  while (taken < input.size() && scan.take(static_cast<unsigned char>(input[taken]))) ++taken;
  if (scan.text != input.substr(0, taken)) __builtin_trap();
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
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  check(servisy::NumberScan::integer, input);
  check(servisy::NumberScan::real, input);
  return 0;
}
