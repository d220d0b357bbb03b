// The screen side: everything written to standard output, with the escape
// sequences of the terminal's screen when there is one. The only file that
// writes escape sequences.
#pragma once

#include <string_view>

namespace servisy {

// Looks at standard output and TERM and NO_COLOR once.
void screen_start();

// Text written by the console-direct operations, in the current attribute:
// a line feed keeps the column, a carriage return goes to column 1.
void put_console(std::string_view text);
// Text written through standard output: no colours; a line feed also
// returns to column 1.
void put_stdout(std::string_view text);
void put_clear();
void put_goto(int column, int row);
void put_cursor(bool visible);
void set_colour(int colour);

// Sends what is gathered. A terminal gets every operation at once; a pipe
// or file gets blocks of 512 bytes and whatever is gathered before each wait.
void end_operation();
void flush_output();          // throws session_over when nobody reads
void flush_output_quietly();  // on the way out: errors no longer matter

// Fixed bytes, safe to write from a signal handler: what gives the screen
// back to the shell, and what takes it again on resume.
std::string_view screen_release_bytes();
std::string_view screen_resume_bytes();

}  // namespace servisy
