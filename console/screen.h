// The screen as every platform shares it: everything written to standard
// output, kept in the model of the PC screen and, for a screen shown from
// bytes, as the bytes that show it (the escape sequences of a terminal's
// screen when there is one). The platform presents the result.
#pragma once

#include <string_view>

namespace servisy {

// Asks the platform once what the screen is; a fresh, empty screen.
void screen_start();

// Text written by the console-direct operations, in the current attribute:
// a line feed keeps the column, a carriage return goes to column 1.
void put_console(std::string_view text);
// Text written through standard output: no colours; a line feed also
// returns to column 1.
void put_stdout(std::string_view text);
// The echo of a line read: standard-output text; returns how many cells it
// moved the cursor on (wrapping counts), so that it can be rubbed out.
int put_echo(std::string_view text);
// The echo of a line read begins where the cursor stands now.
void put_echo_start();
// The line read is over: keys are read one at a time again.
void put_echo_end();
// Rubs out the last `cells` cells of the echo, back across a wrap. On a
// terminal the echo is written again from where it began instead (`echo`
// is what is left of it), so that the screen shows what was read however
// wide the terminal drew each character.
void put_rub_out(int cells, std::string_view echo);
void put_clear();
void put_goto(int column, int row);
void put_cursor(bool visible);
void set_colour(int colour);

// Called at the end of each operation: a pipe or file gets its output in
// blocks of 512 bytes as they fill; a terminal gets everything at the next
// wait, in one write.
void send_full_blocks();
// Sends what is gathered: every wait calls it first.
void flush_output();          // throws session_over when nobody reads
void flush_output_quietly();  // on the way out: errors no longer matter

// Standard error shows after the output, which has stopped in the middle
// of a line: a line written there must begin with a line end.
bool errors_would_start_mid_line();

}  // namespace servisy
