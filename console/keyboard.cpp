// Key reads: the pending-key slot, two-code keys, and number entry from the
// keyboard.
#include <cstring>

#include "console/console.h"
#include "console/keys.h"
#include "console/scan.h"
#include "console/screen.h"
#include "console/terminal.h"

namespace servisy {
namespace {

int pending = -1;  // the key that ended the last number entry
int queued = -1;   // the second code of a key that gives two

// One key's code from the bytes of standard input. A terminal's escape
// sequences are decoded; piped input gives one byte per key.
int next_code() {
  if (queued >= 0) {
    int c = queued;
    queued = -1;
    return c;
  }
  for (;;) {
    std::string_view bytes = input_bytes();
    if (bytes.empty()) {
      if (read_input(Reading::keys, -1) == Fill::ended) throw session_over{};
      continue;
    }
    if (!keyboard_is_terminal()) {
      int c = static_cast<unsigned char>(bytes[0]);
      take_input(1);
      return c;
    }
    KeyDecode d = decode_key(bytes, 0);
    while (d.need_more) {
      std::size_t had = input_bytes().size();
      bool arrived = read_input(Reading::keys, esc_wait_ms) == Fill::got && input_bytes().size() > had;
      d = decode_key(input_bytes(), arrived ? 0 : esc_wait_ms);
    }
    take_input(d.used);
    if (d.count == 0) continue;  // a sequence that names no key of ours
    if (d.count == 2) queued = d.codes[1];
    return d.codes[0];
  }
}

void echo(int code) {
  char c = static_cast<char>(code);
  put_console(std::string_view(&c, 1));
  end_operation();
}

}  // namespace

void keyboard_start() {
  pending = -1;
  queued = -1;
}

int getch() {
  if (pending >= 0) {
    int c = pending;
    pending = -1;
    return c;
  }
  return next_code();
}

int getche() {
  if (pending >= 0) return getch();
  int c = next_code();
  echo(c);
  return c;
}

int ungetch(int key) {
  pending = key & 0xff;
  return pending;
}

int kbhit() { return pending >= 0 || queued >= 0 || input_waiting(); }

int cscanf(const char* format, std::int16_t* value) {
  if (std::strcmp(format, "%i") != 0) return 0;  // the one conversion it knows
  int c = getche();
  while (is_blank(c)) c = getche();
  NumberScan number(NumberScan::integer);
  while (number.take(c)) c = getche();
  pending = c;  // already echoed; the next key read takes it
  auto v = number.integer_value();
  if (!v) return 0;
  *value = *v;
  return 1;
}

}  // namespace servisy
