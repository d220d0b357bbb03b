// The calendar clock as the menu and the services read it.
#pragma once

#include <ctime>

namespace servisy {

// The current calendar time, also stored where `store` points, if it does.
std::time_t time(std::time_t* store);
// "Www Mmm dd hh:mm:ss yyyy\n" in local time.
const char* ctime(const std::time_t* t);

}  // namespace servisy
