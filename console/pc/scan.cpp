#include "console/pc/scan.h"

#include <cfloat>
#include <cmath>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>

namespace servisy {
namespace {

bool is_digit(int c) { return c >= '0' && c <= '9'; }
bool is_octal(int c) { return c >= '0' && c <= '7'; }
bool is_hex(int c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool is_sign(int c) { return c == '+' || c == '-'; }

}  // namespace

bool is_blank(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool NumberScan::take(int c) {
  State next = state;
  if (kind == integer) {
    // optional sign, then 0x and hexadecimal, 0 and octal, or decimal
    switch (state) {
      case start: if (is_sign(c)) { next = sign; break; } [[fallthrough]];
      case sign:
        if (c == '0') next = zero;
        else if (is_digit(c)) next = decimal;
        else return false;
        break;
      case zero:
        if (c == 'x' || c == 'X') next = hex_mark;
        else if (is_octal(c)) next = octal;
        else return false;
        break;
      case octal: if (!is_octal(c)) return false; break;
      case decimal: if (!is_digit(c)) return false; break;
      case hex_mark: case hex:
        if (!is_hex(c)) return false;
        next = hex;
        break;
      default: return false;
    }
  } else {
    // optional sign, digits with an optional point, optional exponent
    switch (state) {
      case start: if (is_sign(c)) { next = sign; break; } [[fallthrough]];
      case sign:
        if (is_digit(c)) next = decimal;
        else if (c == '.') next = point;
        else return false;
        break;
      case decimal:
        if (is_digit(c)) break;
        if (c == '.') next = fraction;
        else if (c == 'e' || c == 'E') next = exp_mark;
        else return false;
        break;
      case point: case fraction:
        if (is_digit(c)) next = fraction;
        else if (has_digits && (c == 'e' || c == 'E')) next = exp_mark;
        else return false;
        break;
      case exp_mark:
        if (is_sign(c)) next = exp_sign;
        else if (is_digit(c)) next = exponent;
        else return false;
        break;
      case exp_sign: case exponent:
        if (is_digit(c)) next = exponent;
        else return false;
        break;
      default: return false;
    }
  }
  if (is_digit(c) && state != exp_mark && state != exp_sign && state != exponent) has_digits = true;
  keep(c, next);
  state = next;
  return true;
}

void NumberScan::keep(int c, State to) {
  const char ch = static_cast<char>(c);
  const bool mantissa_digit =
      (is_digit(c) && (to == decimal || to == octal || to == fraction)) || (to == hex && is_hex(c));
  if (to == exponent) {
    if (exponent_digits == 0 && c == '0') return;  // a leading zero says nothing
    if (exponent_digits < 9) {
      text.push_back(ch);
      ++exponent_digits;
    }
    return;
  }
  if (!mantissa_digit) {  // a sign, 0x, the point, the exponent's mark, an integer's first 0
    if (to == zero) zero_kept = true;
    text.push_back(ch);
    return;
  }
  if (mantissa_digits == 0 && c == '0') {
    // Leading zeros: the first is kept (a number of zeros is still a signed
    // zero); after it, before the point they say nothing, after the point
    // each one scales what comes.
    if (!zero_kept) {
      text.push_back(ch);
      zero_kept = true;
    } else if (to == fraction) {
      --scale;
    }
    return;
  }
  if (mantissa_digits < kKept) {
    text.push_back(ch);
    ++mantissa_digits;
  } else if (to == decimal && kind == real) {
    ++scale;  // a digit before the point, dropped: ten times the value
  }
  // past kKept an integer is far beyond its type already, and a fraction's
  // further digits are beyond a float's precision
}

std::optional<std::int16_t> NumberScan::integer_value() const {
  if (!has_digits) return std::nullopt;
  long v = std::strtol(text.c_str(), nullptr, 0);
  if (v > SHRT_MAX) return SHRT_MAX;
  if (v < SHRT_MIN) return SHRT_MIN;
  return static_cast<std::int16_t>(v);
}

std::optional<float> NumberScan::real_value() const {
  if (!has_digits) return std::nullopt;
  // The dropped digits' scale goes into the exponent.
  std::string digits = text;
  if (scale != 0) {
    std::size_t mark = digits.find_first_of("eE");
    long long power = mark == std::string::npos ? 0 : std::strtoll(digits.c_str() + mark + 1, nullptr, 10);
    if (mark != std::string::npos) digits.resize(mark);
    power = std::clamp(power + scale, -100000LL, 100000LL);
    digits += 'e';
    digits += std::to_string(power);
  }
  // Beyond a float: its largest, as an integer saturates, and never an
  // infinity, which times zero is not a number.
  float v = std::strtof(digits.c_str(), nullptr);
  if (std::isinf(v)) v = std::copysign(FLT_MAX, v);
  return v;
}

}  // namespace servisy
