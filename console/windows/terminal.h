// What the Windows console gives the rest of its twin.
#pragma once

#include <windows.h>

#include <string_view>

namespace servisy {

// Standard output as terminal_start found it: a console or not, and where
// in its buffer the PC's 80x25 screen stands (the window's top left).
struct OutputTaken {
  bool console = false;
  HANDLE handle = INVALID_HANDLE_VALUE;
  COORD origin{};
};
OutputTaken output_taken();
// Held while the screen is drawn and while the console is given back (from
// the thread of a Ctrl+C): nothing is drawn after it is given back.
class ConsoleHeld {
 public:
  ConsoleHeld();
  ~ConsoleHeld();
  ConsoleHeld(const ConsoleHeld&) = delete;
  ConsoleHeld& operator=(const ConsoleHeld&) = delete;
};
bool console_is_ours();
// The one write loop for a pipe or a file; false when the output has
// failed or nobody reads it.
bool stream_write(std::string_view bytes);
// A console call failed: the output has failed.
void note_output_failure();

}  // namespace servisy
