// The "%i" and "%f" conversions, fed one character at a time, so that the
// keyboard and the line buffer can both leave the character after the number
// unread. Pure.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace servisy {

bool is_blank(int c);  // what a conversion skips before a number

struct NumberScan {
  enum Kind { integer, real };
  explicit NumberScan(Kind k) : kind(k) {}
  // Takes c if it continues the number; false means c ends it (or, before
  // anything was taken, that no number starts here).
  bool take(int c);
  // The value read: saturated at the bounds of the type; empty when the
  // characters taken hold no number ("", "-", ".", "+e").
  std::optional<std::int16_t> integer_value() const;
  std::optional<float> real_value() const;

  Kind kind;
  std::string text;  // the characters taken
 private:
  enum State { start, sign, zero, octal, decimal, hex_mark, hex, point, fraction, exp_mark, exp_sign, exponent };
  State state = start;
  bool has_digits = false;
};

}  // namespace servisy
