/*
 * Prints a broken-down time into a scratch buffer and returns it as a fixed array.
 */
#include "console/pc/date.h"

#include <cstdio>
#include <cstring>

namespace servisy {

std::array<char, 26> format_ctime(const std::tm& t) {
  static constexpr const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char text[64];
  // The double remainder keeps negative indexes inside the tables: a tm_wday of -1 becomes 6, Sat.
  std::snprintf(text, sizeof text, "%.3s %.3s %02d %02d:%02d:%02d %4d\n",
                days[(t.tm_wday % 7 + 7) % 7], months[(t.tm_mon % 12 + 12) % 12], t.tm_mday % 100,
                t.tm_hour % 100, t.tm_min % 100, t.tm_sec % 100, (t.tm_year + 1900) % 10000);
  std::array<char, 26> out{};
  // In-range fields make 25 characters, newline last; the 26th byte stays zero.
  std::memcpy(out.data(), text, out.size() - 1);
  return out;
}

}  // namespace servisy
