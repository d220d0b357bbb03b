// The keyboard side of the terminal: its modes, the signals that must give
// it back, and the raw bytes of standard input. The only file that knows
// termios, signals and poll.
#pragma once

#include <cstddef>
#include <string_view>

#include "console/line_edit.h"

namespace servisy {

enum class Fill { got, timed_out, ended };

void terminal_start();
// Modes as found, screen given back. Safe in a signal handler; idempotent.
void terminal_restore();

bool keyboard_is_terminal();
// The terminal's own editing characters, for the console's line reads.
EditKeys terminal_edit_keys();

// Bytes read from standard input and not yet taken by a reader.
std::string_view input_bytes();
void take_input(std::size_t n);
// Sends the output gathered so far, then reads what arrives into
// input_bytes(), waiting at most timeout_ms (-1: as long as it takes; 0:
// not at all). The terminal stays in key mode throughout: the console echoes
// and edits lines itself, so keys typed ahead of a line read are echoed and
// edited like the rest. After Fill::ended nothing is read again.
Fill read_input(int timeout_ms);
// No more input can come: read_input() met its end, or end_input() was
// called (the end-of-file character on an empty line).
bool input_ended();
void end_input();

}  // namespace servisy
