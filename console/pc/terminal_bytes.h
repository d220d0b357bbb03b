// The bytes that show the PC's screen on a screen shown from bytes: each of
// the console's writes as the model of the screen takes it, turned into what
// a pipe, a plain terminal or one that takes escape sequences needs. The
// shared screen keeps the state and sends the bytes.
#pragma once

#include <string>
#include <string_view>

#include "console/pc/screen_kind.h"
#include "console/pc/screen_model.h"

namespace servisy {

// What gives a terminal back its colours and cursor; what hides the cursor.
inline constexpr char release_bytes[] = "\x1b[m\x1b[?25h";
inline constexpr char hide_bytes[] = "\x1b[?25l";

struct TextShown {
  int moved = 0;  // cells the cursor went on (wrapping counts)
  int bells = 0;
};

// Writes text at the model's cursor, console-direct text in the attribute
// and standard-output text in light grey, and appends to `bytes` what shows
// it. Pipes and files get the bytes as written; a terminal gets only the
// controls that move the cursor or beep (an Esc inside a typed name, say,
// could change its state), and the console's own wrap after column 80.
// Standard-output text carries no colour of its own on a terminal.
TextShown text_bytes(std::string& bytes, ScreenModel& model, std::string_view text, Flow flow,
                     unsigned char attribute, const Charset& charset, const ScreenFacts& facts);

// Where the echo of a line read began: the model's scrolls then, so that
// its row now is row - (scrolls now - scrolls then).
struct EchoStart {
  int column = 1, row = 1;
  long scrolls = 0;
};

// Rubs out the last `cells` cells of the echo, back across a wrap. On an
// escape terminal as wide as the PC's, with the echo's start still on the
// screen, the echo is written again from where it began instead (`echo` is
// what is left of it), so that the screen shows what was read however wide
// the terminal drew each character.
void rub_out_bytes(std::string& bytes, ScreenModel& model, int cells, EchoStart start, std::string_view echo,
                   const Charset& charset, const ScreenFacts& facts);

void clear_bytes(std::string& bytes, ScreenModel& model, unsigned char attribute, const ScreenFacts& facts);
void goto_bytes(std::string& bytes, ScreenModel& model, int column, int row, const ScreenFacts& facts);

// The whole screen from the cells, the cursor where it stands: for a
// terminal that may show anything now (the shell wrote on it while the
// program was stopped).
std::string redraw_bytes(const ScreenModel& model, bool cursor_visible, const Charset& charset,
                         const ScreenFacts& facts);

}  // namespace servisy
