// Standard input: one line buffer of 512 bytes shared by every reader, so a
// character one reader leaves is met by the next, whichever it is. From a
// terminal the console reads the line itself, echoing and editing it.
#include "console/stdin.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "console/key_reads.h"
#include "console/keyboard.h"
#include "console/pc/line_edit.h"
#include "console/platform.h"
#include "console/pc/scan.h"
#include "console/session_over.h"
#include "console/stdin_start.h"
#include "console/screen.h"
#include "console/input.h"
#include "console/pc/utf8.h"

namespace servisy {
namespace {

char line[512];
std::size_t head = 0, tail = 0;
EditKeys edit_keys;

void hold(std::string_view text) {
  std::memcpy(line, text.data(), text.size());
  head = 0;
  tail = text.size();
}

// Piped: the next line with its end, or as much of a longer one as fits.
bool fill_from_pipe() {
  for (;;) {
    std::string_view bytes = input_bytes();
    if (!bytes.empty()) {
      std::size_t n = 0;
      while (n < bytes.size() && tail < sizeof line) {
        char c = bytes[n++];
        line[tail++] = c;
        if (c == '\n') break;
      }
      take_input(n);
      return true;
    }
    if (read_input(-1) == Fill::ended) return false;
  }
}

// From the keyboard: one line, typed now or ahead of the prompt, echoed and
// edited as it is taken. Keys that give no character (the cursor keys) have
// no place in a line and are passed over.
bool fill_from_keyboard() {
  take_typed_ahead();
  LineEdit edit;
  edit.capacity = sizeof line - 1;
  put_echo_start();
  // however the read ends, a key read may come next
  struct EchoEnd {
    ~EchoEnd() { put_echo_end(); }
  } echo_end;
  for (;;) {
    std::optional<TypedKey> key = read_key();
    if (!key) {  // the terminal went away: what was typed is all there is
      hold(line_text(edit));
      return tail > 0;
    }
    if (key->decode.count != 1) continue;
    // A sequence that gives a character (the keypad in application mode)
    // joins the line as that character.
    std::string character = typed_character(*key);
    if (character.size() > 1 && character[0] == '\x1b') character.assign(1, static_cast<char>(key->decode.codes[0]));
    EditAction a = edit_line(edit, edit_keys, character);
    switch (a.step) {
      case EditStep::echo: edit.typed.back().cells += put_echo(a.echo); break;
      case EditStep::rub_out: put_rub_out(a.cells, line_echo(edit)); break;
      case EditStep::line_end:
        if (character == "\r") enter_came_as_cr();
        put_echo("\n");
        hold(line_text(edit) + '\n');
        return true;
      case EditStep::end_of_file:
        // on an empty line the end of input; otherwise the line so far
        if (edit.typed.empty()) end_input();
        hold(line_text(edit));
        return tail > 0;
      case EditStep::ignored: break;
    }
    send_full_blocks();
  }
}

bool fill() {
  head = tail = 0;
  return keyboard_is_interactive() ? fill_from_keyboard() : fill_from_pipe();
}

int peek() {
  if (head == tail && !fill()) return EOF;
  return static_cast<unsigned char>(line[head]);
}

}  // namespace

void stdin_start() {
  head = tail = 0;
  edit_keys = terminal_edit_keys();
}

int getchar() {
  int c = peek();
  if (c == EOF) throw session_over{};
  ++head;
  return c;
}

void gets(std::span<char> buffer) {
  std::size_t n = 0;
  bool cut = false;
  // Nothing at all before the end of input: no line to give.
  if (peek() == EOF) throw session_over{};
  auto keep = [&](char c) {
    if (n + 1 < buffer.size()) buffer[n++] = c;
    else cut = true;
  };
  for (int c = peek(); c != EOF; c = peek()) {
    ++head;
    if (c == '\n') break;
    if (c == '\r' && peek() == '\n') continue;  // CR LF: one line end
    // A control character read is data, never a command to the screen it
    // is shown on: it is kept as the echo shows it, ^G for BEL. A tab stays.
    if ((c < 0x20 && c != '\t') || c == 0x7f) {
      keep('^');
      keep(static_cast<char>(c ^ 0x40));
    } else {
      keep(static_cast<char>(c));
    }
  }
  // A line cut short ends on a character boundary, never inside a UTF-8
  // character.
  if (cut) n -= partial_utf8_tail(std::string_view(buffer.data(), n));
  if (!buffer.empty()) buffer[n] = '\0';
}

int scanf(const char* format, float* value) {
  if (std::strcmp(format, "%f") != 0) return 0;  // the one conversion it knows
  int c = peek();
  for (; c != EOF && is_blank(c); c = peek()) ++head;
  if (c == EOF) throw session_over{};
  NumberScan number(NumberScan::real);
  for (; c != EOF && number.take(c); c = peek()) ++head;
  auto v = number.real_value();
  if (!v) return 0;
  *value = *v;
  return 1;
}

}  // namespace servisy
