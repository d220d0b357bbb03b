// Standard input: one line buffer of 512 bytes shared by every reader.
#pragma once

#include <span>

namespace servisy {

// Reads one line into buffer without its line end; keeps at most
// buffer.size() - 1 bytes (never half a UTF-8 character) and drops the rest
// of the line. Control characters but the tab are kept in caret form (^G).
// At the end of input it keeps what was read so far; with nothing read at
// all it ends the session.
void gets(std::span<char> buffer);
// The next character of standard input.
int getchar();
// One conversion ("%f") into a float; returns how many values were stored
// (0 or 1). The character after the number stays unread.
int scanf(const char* format, float* value);

}  // namespace servisy
