// Standard output as the menu and the services write to it.
#pragma once

namespace servisy {

[[gnu::format(printf, 1, 2)]] int printf(const char* format, ...);
// The text, then a line end.
int puts(const char* text);

}  // namespace servisy
