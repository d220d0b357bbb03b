// Turns the bytes a terminal sends for one key into the key codes of a PC
// keyboard. Pure: the caller reads the bytes and waits for the quiet time.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace servisy {

// How long an Esc may wait for the rest of a sequence before it counts as
// the Esc key on its own.
constexpr int esc_wait_ms = 50;

struct KeyDecode {
  bool need_more = false;  // a sequence has begun: read more, or wait
  bool character = false;  // ... a UTF-8 character's: wait as long as the read would
  std::size_t used = 0;    // bytes taken from the front of the input
  int count = 0;           // codes delivered: 0 (an ignored sequence), 1 or 2
  unsigned char codes[2] = {0, 0};
};

// A sequence that outgrows the input's buffer is no key (none is that
// long): it is read past as it comes, counted, never stored, so that no
// byte of it is taken for a key. A silence this long cuts it off.
constexpr int cut_sequence_ms = 1000;

// What the decoder reads past: the parameters of a control sequence (ESC [,
// ESC O) up to its final byte, or the text of a string (ESC ], ESC P,
// ESC X, ESC ^, ESC _) up to its end (ESC \, BEL, CAN or SUB).
enum class Sequence { none, control, string };

// The sequence begun at the front of `bytes` (an Alt's Esc before it too)
// and the length of its introducer; none where no sequence has begun.
struct SequenceStart {
  Sequence kind = Sequence::none;
  std::size_t introducer = 0;
};
SequenceStart sequence_start(std::string_view bytes);

// How many of `bytes` still belong to a sequence of this kind; `kind`
// becomes none where it ends among them. An Esc last in `bytes` may begin a
// string's end: it is left for the next call, with what follows it.
std::size_t sequence_rest(Sequence& kind, std::string_view bytes);

// The second codes of the PC's extended keys, unmodified.
namespace pc_key {
constexpr unsigned char none = 0, shift_tab = 15, f1 = 59, home = 71, up = 72, page_up = 73, left = 75,
                        centre = 76, right = 77, end = 79, down = 80, page_down = 81, insert = 82, del = 83,
                        f11 = 133, f12 = 134;
}  // namespace pc_key

// The modifiers a key's bytes may stand for, a bit each (xterm's modifier
// parameter less one).
constexpr int key_shift = 1, key_alt = 2, key_ctrl = 4;

// A key as the terminal's own description gives it (terminfo, which the
// POSIX twin reads): the bytes the terminal sends for it, the PC key they
// name (its second code) and the modifiers held. Terminals send the same
// bytes for different keys (rxvt's Shift+F3 is the linux console's Shift+F1),
// so where the description has a form it is read before the built-in ones.
struct KeyForm {
  std::string bytes;
  unsigned char key = pc_key::none;
  int modifiers = 0;
};
using KeyForms = std::span<const KeyForm>;

// bytes: what has arrived and not yet been decoded (not empty).
// timed_out: the input has been silent for esc_wait_ms since the last of
// them, so a sequence begun will not go on.
// utf8: a UTF-8 character is one key (the locale's character set).
// forms: the terminal's own; only those that begin with an Esc count (any
// other could not be told from typing). The longest that fits is read, the
// first of two alike; an Esc before one is Alt.
KeyDecode decode_key(std::string_view bytes, bool timed_out, bool utf8, KeyForms forms = {});

}  // namespace servisy
