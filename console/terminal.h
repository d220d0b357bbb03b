// The terminal itself: its modes, the signals that must give it back, the
// bytes of standard input, and the one write loop for standard output. The
// only file that knows termios, signals and poll.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "console/line_edit.h"

namespace servisy {

void terminal_start();
// The one way to give the terminal back: the screen's release bytes, then
// the modes as found. Safe in a signal handler (every handler that ends or
// stops the program goes through it); idempotent.
void terminal_restore();

// Standard output, for the screen side: whether it is a terminal, how wide
// (0 when not known), and the one write loop. A refused write (Ctrl-S on a
// non-blocking terminal) waits and goes on; false only when the output has
// really failed. No handler runs while it writes.
bool output_is_terminal();
int terminal_columns();
bool terminal_write(std::string_view bytes);

// The terminal says it is UTF-8 (keyboard's, else the screen's; Linux's
// IUTF8 flag, which terminal windows set for a UTF-8 terminal).
bool terminal_is_utf8();

bool keyboard_is_terminal();

// How the input or the output failed ("cannot write the output: No space
// left on device"), or "" when neither did. The end of input, a reader
// that went away and a terminal that hung up are not failures.
std::string terminal_failure();
// The terminal's own editing characters, for the console's line reads.
EditKeys terminal_edit_keys();

// Reads what the keyboard has sent into `into`, waiting at most timeout_ms
// (-1: as long as it takes; 0: not at all): the bytes read, 0 when none came
// in time, -1 when no more can ever come (the end of input, a terminal that
// hung up). The console keeps the terminal in key mode throughout and echoes
// and edits lines itself, so keys typed ahead of a line read are echoed and
// edited like the rest.
long read_keyboard(char* into, std::size_t room, int timeout_ms);

}  // namespace servisy
