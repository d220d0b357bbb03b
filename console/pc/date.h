// The date line's form. Pure.
#pragma once

#include <array>
#include <ctime>

namespace servisy {

// "Www Mmm dd hh:mm:ss yyyy\n": the C library's form, but with the day of
// the month in two digits with a leading zero.
std::array<char, 26> format_ctime(const std::tm& t);

}  // namespace servisy
