// printf-style formatting into a string, for cprintf and printf alike.
#pragma once

#include <cstdarg>
#include <string>

namespace servisy {

// The text the format and its values make; empty when the format is bad.
[[gnu::format(printf, 1, 0)]] std::string format_text(const char* format, va_list args);

}  // namespace servisy
