// What the POSIX terminal's files give one another: the screen's files ask
// for standard output; the signal handlers give the terminal back and take
// it again; the read and write loops know the terminal's ends.
#pragma once

#include <string_view>

namespace servisy {

// --- io.cpp: the one write loop and the one read loop ---

// Whether standard output is a terminal, and how wide (0 when not known).
bool output_is_terminal();
int terminal_columns();
// At the start: no failure yet; `screen_tty`: EIO on a write is a hang-up.
void io_start(bool screen_tty);
// The one write loop. A refused write (Ctrl-S on a non-blocking terminal)
// waits and goes on; false only when the output has really failed. No
// handler runs while it writes.
bool terminal_write(std::string_view bytes);
// In a signal handler or on the way out: the handled signals are blocked
// already; each wait for room is at most wait_ms (0: none), and a failure
// is nobody's to report.
bool write_unheld(std::string_view bytes, int wait_ms);
// Standard output takes bytes now.
bool output_has_room();

// --- terminal.cpp: the modes ---

// Each safe in a signal handler, with the handled signals blocked.
// The terminal is the program's and its job is in front: its modes are
// the program's to change.
bool terminal_is_ours_in_front();
// The modes as found and the screen's release bytes; the terminal stays
// the program's, to be taken again on a resume.
void give_terminal_back();
// The program's modes and the screen's resume bytes again, after a stop.
void take_terminal_again();

}  // namespace servisy
