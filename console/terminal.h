// The keyboard side of the terminal: its modes, the signals that must give
// it back, and the raw bytes of standard input. The only file that knows
// termios, signals and poll.
#pragma once

#include <cstddef>
#include <string_view>

namespace servisy {

enum class Reading { keys, line };
enum class Fill { got, timed_out, ended };

void terminal_start();
// Modes as found, screen given back. Safe in a signal handler; idempotent.
void terminal_restore();

bool keyboard_is_terminal();

// Fresh state for the readers above the raw bytes.
void keyboard_start();
void stdin_start();

// Bytes read from standard input and not yet taken by a reader.
std::string_view input_bytes();
void take_input(std::size_t n);
// Reads what arrives into input_bytes(). A key read waits at most
// timeout_ms (-1: as long as it takes); a line read waits for a line, with
// the terminal's own echo and line editing. After Fill::ended nothing is
// read again.
Fill read_input(Reading how, int timeout_ms);
// True when a key read would not wait: bytes are held or ready, or the
// input has ended (so that the read that follows can end the program).
bool input_waiting();

}  // namespace servisy
