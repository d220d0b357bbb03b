// What a platform gives the console, and all it gives: the keyboard's bytes
// and a wait for them, the screen shown, the terminal taken and given back,
// the characters, the clocks and the sleep. Each platform is one folder
// beside the shared console (posix/, web/, windows/) that implements all of
// it; CMake builds the one the program is for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include "console/pc/line_edit.h"
#include "console/pc/screen_kind.h"
#include "console/pc/screen_model.h"

namespace servisy {

// --- The terminal: taken at the start, given back at the end ---

// Takes the keyboard (keys one at a time, no echo: the console echoes and
// edits lines itself) and every way out that must give it back.
void terminal_start();
// The one way to give the terminal back: the screen's release bytes, then
// the modes as found. Safe in a signal handler and from another thread
// (every way out goes through it); idempotent.
void terminal_restore();
// The bytes that give the screen back (on the way out) and take it again
// (on a resume), as the screen last said: static strings, kept by pointer.
void set_terminal_restore_bytes(const char* release, const char* resume);

// Someone types at the keyboard (a terminal, the page, a console), not a
// pipe or a file.
bool keyboard_is_interactive();
// The terminal's own editing characters, for the console's line reads.
EditKeys terminal_edit_keys();
// How the input or the output failed ("cannot write the output: No space
// left on device"), or "" when neither did. The end of input, a reader
// that went away and a terminal that hung up are not failures.
std::string terminal_failure();

// Reads what the keyboard has sent into `into`, waiting at most timeout_ms
// (-1: as long as it takes; 0: not at all): the bytes read, 0 when none came
// in time, -1 when no more can ever come (the end of input, a terminal that
// hung up), keyboard_interrupted when a wait without limit was cut short
// because the terminal was taken again (the screen must be shown anew
// before the wait goes on). Keys come as the bytes the terminal sends for
// them (its own forms, set with set_key_forms, else xterm's), which the
// console's decoder reads.
constexpr long keyboard_interrupted = -2;
long read_keyboard(char* into, std::size_t room, int timeout_ms);

// Once each: the terminal has been taken again after a stop (what it shows
// may be anything the shell wrote meanwhile), or its size has changed.
bool terminal_taken_again();
bool terminal_resized();

// --- The screen ---

// What the screen is (console/pc/screen_kind.h), looked at once at the start.
ScreenFacts screen_facts();

// The screen as the console has drawn it since the last call: the bytes
// for a screen shown from bytes, the cells for one shown from cells. False
// when the output has really failed, or nobody reads it any more.
struct ScreenShown {
  const ScreenModel& model;
  bool cursor_visible;
  int bells;  // rung since the last call
  // A line is being read (the console edits it), not one key at a time: a
  // keyboard that is a text field keeps the line's text in it.
  bool line_read = false;
};
bool screen_present(std::string_view bytes, const ScreenShown& shown);

// The keyboard's and the screen's characters are UTF-8 (else a byte each).
bool text_is_utf8();
// In a character set of a byte each: bit n set where the byte 0x80 + n is a
// character, not a C1 control.
std::uint32_t c1_glyphs();

// --- The clocks: each twin's monotonic.cpp and calendar.cpp; a test may
// link clocks of its own in their place ---

// A clock that only goes on, in nanoseconds from some start: the one that
// times the delays.
long long monotonic_ns();
// Sleeps about `nanoseconds` (> 0); may wake early: the caller checks the
// monotonic clock and sleeps again for the rest.
void sleep_for(long long nanoseconds);
// The calendar time now, in seconds since 1970 (UTC).
std::time_t calendar_now();
// The calendar time t in local time; false when it has none.
bool local_time(std::time_t t, std::tm& local);

}  // namespace servisy
