// States of the program in the terminal, observed rather than timed: it
// waits for input when it is blocked reading standard input and nothing
// more has come out. What the screen shows then tells the states apart.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string_view>

#include "pty_terminal.h"

namespace harness {

// The program the states are about: the screen's child when it is servisy,
// else a servisy a shell started in the session, else the child (the
// bench's floor program, say). nullopt once the child has exited.
std::optional<pid_t> program_in(const Terminal& s);

// Reads the screen's pending output and answers whether the program is
// blocked reading its input with every byte it wrote read: two looks at
// /proc, with no write and no new byte between them.
bool waiting_for_input(Terminal& s);

// The terminal in key mode, as the program sets it: what is typed waits
// for the program's own reads, not the line discipline's.
bool in_key_mode(const Terminal& s);

// Waiting for input with the cursor on a row that begins with `prompt`.
bool waiting_at(Terminal& s, std::string_view prompt);
// At the name prompt, nothing typed yet.
bool at_name_prompt(Terminal& s);
// At the menu: the cursor at the start of the row under its bottom rule.
bool at_menu(Terminal& s);
// A line read after `prompt` (the guessing game's "->", the calculator's
// "->", the question of 21) with nothing typed: the cursor's row is the
// prompt and the cursor stands right after it.
bool at_line_read(Terminal& s, std::string_view prompt);

// The span the program asked to sleep for, while it sleeps (nanosleep or
// clock_nanosleep); nullopt when it is not asleep.
std::optional<std::chrono::nanoseconds> asleep_for(Terminal& s);

}  // namespace harness
