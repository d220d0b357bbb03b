// Keys from the input bytes: a terminal's sequences decoded or read past, a
// character whole, the type-ahead bounded as the PC's keyboard buffer.
#include "console/keyboard.h"

#include <algorithm>

#include "console/input.h"
#include "console/key_forms.h"
#include "console/pc/utf8.h"
#include "console/platform.h"
#include "console/screen.h"

namespace servisy {
namespace {

bool utf8 = false;     // a UTF-8 character is one key
bool line_feed_is_enter = false;  // a line feed next is the end of the last CR's Enter

// Takes the bytes of a sequence under way as they come, until it ends or a
// silence cuts it off; the bytes after its end stay.
void read_past(Sequence kind) {
  for (;;) {
    take_input(sequence_rest(kind, input_bytes()));
    if (kind == Sequence::none) return;
    // all of it taken, or an Esc that may begin a string's end
    std::size_t had = input_bytes().size();
    if (read_input(cut_sequence_ms) != Fill::got || input_bytes().size() == had) return;
  }
}

// The key at the front of the input, decoded but not taken. Waits up to
// timeout_ms for input to come (-1: for ever, 0: not at all), then only for
// the rest of a sequence already begun; nullopt when none came.
std::optional<KeyDecode> front_key(int timeout_ms) {
  for (;;) {
    if (input_bytes().empty()) {
      if (read_input(timeout_ms) != Fill::got) return std::nullopt;
      continue;
    }
    if (line_feed_is_enter) {
      line_feed_is_enter = false;
      if (input_bytes()[0] == '\n') {
        take_input(1);
        continue;
      }
    }
    if (!keyboard_is_interactive()) {  // piped: every byte is a key
      KeyDecode d;
      d.used = d.count = 1;
      d.codes[0] = static_cast<unsigned char>(input_bytes()[0]);
      return d;
    }
    KeyDecode d = decode_key(input_bytes(), false, utf8, key_forms());
    while (d.need_more && !input_full()) {
      std::size_t had = input_bytes().size();
      // The rest of a character comes when it comes (a slow link splits
      // one); the rest of an escape sequence comes at once or never.
      Fill fill = read_input(d.character ? timeout_ms : esc_wait_ms);
      bool arrived = fill == Fill::got && input_bytes().size() > had;
      if (!arrived && d.character && fill == Fill::timed_out) return std::nullopt;  // no whole key yet
      d = decode_key(input_bytes(), !arrived, utf8, key_forms());
    }
    if (d.need_more) {  // longer than any key: read past the rest of it
      SequenceStart start = sequence_start(input_bytes());
      take_input(start.kind == Sequence::none ? input_bytes().size() : start.introducer);
      read_past(start.kind);
      continue;
    }
    if (d.count > 0) return d;
    take_input(d.used);  // a sequence that names no key of ours
  }
}

}  // namespace

void keyboard_start() {
  line_feed_is_enter = false;
  utf8 = text_is_utf8();
}

void enter_came_as_cr() { line_feed_is_enter = true; }

std::string typed_character(const TypedKey& key) {
  bool stray = utf8 && keyboard_is_interactive() && static_cast<unsigned char>(key.bytes[0]) >= 0x80 &&
               utf8_char_at(key.bytes) == 0;
  return stray ? "\xef\xbf\xbd" : key.bytes;
}

void bound_input_keys(int keys_held) {
  if (!keyboard_is_interactive()) return;
  int lost = 0;
  for (bool more = true; more;) {
    std::size_t had = input_bytes().size();
    more = read_input(0) == Fill::got && input_bytes().size() > had;
    // The whole keys waiting, up to the buffer's size; the rest is lost.
    int keys = keys_held;
    std::string_view bytes = input_bytes();
    std::size_t at = 0, kept = bytes.size();
    while (at < bytes.size()) {
      KeyDecode d = decode_key(bytes.substr(at), false, utf8, key_forms());
      if (d.need_more) break;
      if (d.count > 0 && keys == keyboard_buffer_keys) {
        kept = std::min(kept, at);
        ++lost;
      }
      keys += d.count > 0 && keys < keyboard_buffer_keys;
      at += d.used;
    }
    // room made: the terminal may hold more
    if (kept < bytes.size()) more = true;
    keep_input(kept);
  }
  // A beep a key lost, at most a buffer's worth: a paste would ring long.
  for (int i = 0; i < lost && i < keyboard_buffer_keys; ++i) put_console("\a");
}

bool key_waiting() { return front_key(0).has_value(); }

std::optional<TypedKey> read_key() {
  std::optional<KeyDecode> d = front_key(-1);
  if (!d) return std::nullopt;
  TypedKey key{*d, std::string(input_bytes().substr(0, d->used))};
  take_input(d->used);
  return key;
}

}  // namespace servisy
