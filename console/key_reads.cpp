// The console's key reads: the pending-key slot, two-code keys, and number
// entry from the keyboard.
#include "console/key_reads.h"

#include <cstring>
#include <optional>
#include <string>

#include "console/input.h"
#include "console/keyboard.h"
#include "console/pc/scan.h"
#include "console/pc/utf8.h"
#include "console/screen.h"
#include "console/session_over.h"

namespace servisy {
namespace {

int pending = -1;      // the key that ended the last number entry
int second_code = -1;  // the second code of a key that gives two
std::string last_echo;  // what getche shows for the key it read
bool bound_due = false;  // a delay has ended since the keyboard was last looked at

int next_code() {
  take_typed_ahead();
  if (second_code >= 0) {
    int c = second_code;
    second_code = -1;
    last_echo.assign(1, static_cast<char>(c));
    return c;
  }
  std::optional<TypedKey> key = read_key();
  if (!key) throw session_over{};
  if (key->decode.count == 2) second_code = key->decode.codes[1];
  int c = key->decode.codes[0];
  // A UTF-8 character shows whole, a stray byte as U+FFFD; any other key
  // as its code.
  std::string typed = typed_character(*key);
  bool whole = key->bytes.size() > 1 && utf8_char_at(key->bytes) == key->bytes.size();
  if (key->decode.count == 1 && (whole || typed != key->bytes)) last_echo = typed;
  else last_echo.assign(1, static_cast<char>(c));
  return c;
}

}  // namespace

void key_reads_start() {
  pending = -1;
  second_code = -1;
  bound_due = false;
}

void after_delay() { bound_due = true; }

bool take_typed_ahead() {
  if (!bound_due) return false;
  bound_due = false;
  bound_input_keys((pending >= 0) + (second_code >= 0));
  return true;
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
  put_console(last_echo);
  send_full_blocks();
  return c;
}

int ungetch(int key) {
  pending = key & 0xff;
  return pending;
}

// Only a key counts: a sequence that names none is dropped here, so that
// the read after a hit never waits for a key that was not there.
int kbhit() {
  if (pending >= 0 || second_code >= 0) return 1;
  flush_output();
  // The countdown's tick: one look at the keyboard after its delay.
  if (take_typed_ahead() && input_bytes().empty()) return input_ended();
  return key_waiting() || input_ended();
}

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
