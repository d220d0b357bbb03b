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

 private:
  enum State { start, sign, zero, octal, decimal, hex_mark, hex, point, fraction, exp_mark, exp_sign, exponent };
  void keep(int c, State to);

  // What the value needs of the characters taken, in bounded room however
  // many come: the sign, a base's prefix and the point as they are; the
  // mantissa's digits without its leading zeros and, past kKept, only the
  // power of ten they would add (`scale`); the exponent's first nine digits
  // that count (beyond them no float is left to tell apart).
  static constexpr std::size_t kKept = 40;
  std::string text;
  std::size_t mantissa_digits = 0;  // kept from the first one that is not 0
  std::size_t exponent_digits = 0;
  bool zero_kept = false;           // a lone leading 0, so that "-0" stays -0
  long long scale = 0;
  State state = start;
  bool has_digits = false;
};

}  // namespace servisy
