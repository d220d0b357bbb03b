// Standard input and output, the clock and the random generator, as the menu
// and the services use them.
#pragma once

#include <ctime>
#include <span>

namespace servisy {

[[gnu::format(printf, 1, 2)]] int printf(const char* format, ...);
int puts(const char* text);
// Reads one line into buffer without its line end; keeps at most
// buffer.size() - 1 characters and drops the rest of the line. At the end of
// input it keeps what was read so far (possibly nothing).
void gets(std::span<char> buffer);
// The next character of standard input.
int getchar();
// One conversion ("%f") into a float; returns how many values were stored
// (0 or 1). The character after the number stays unread.
int scanf(const char* format, float* value);

std::time_t time(std::time_t* store);
// "Www Mmm dd hh:mm:ss yyyy\n" in local time.
const char* ctime(const std::time_t* t);
void srand(unsigned seed);
int rand();

}  // namespace servisy
