// The calendar time the program reads, from the platform's calendar clock.
#include "console/calendar.h"

#include <array>

#include "console/pc/date.h"
#include "console/platform.h"

namespace servisy {

std::time_t time(std::time_t* store) {
  std::time_t now = calendar_now();
  if (store) *store = now;
  return now;
}

const char* ctime(const std::time_t* t) {
  static std::array<char, 26> text;
  std::tm local{};
  if (!local_time(*t, local)) return "??? ??? ?? ??:??:?? ????\n";
  text = format_ctime(local);
  return text.data();
}

}  // namespace servisy
