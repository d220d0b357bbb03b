#include "console/keys.h"

#include "console/utf8.h"

namespace servisy {
namespace {

constexpr unsigned char esc = 0x1b;

// The second code of a PC extended key; k_none where the PC has none.
using Key = unsigned char;
constexpr Key k_none = 0, k_shift_tab = 15, k_f1 = 59, k_home = 71, k_up = 72, k_pgup = 73,
              k_left = 75, k_centre = 76, k_right = 77, k_end = 79, k_down = 80, k_pgdn = 81, k_ins = 82,
              k_del = 83, k_f11 = 133, k_f12 = 134;

KeyDecode single_code(std::size_t used, unsigned char code) {
  KeyDecode d;
  d.used = used;
  d.count = 1;
  d.codes[0] = code;
  return d;
}

KeyDecode pc_extended(std::size_t used, unsigned char key) {
  if (key == k_none) {
    KeyDecode d;
    d.used = used;
    return d;  // a sequence we know no key for: swallowed whole
  }
  KeyDecode d;
  d.used = used;
  d.count = 2;
  d.codes[0] = 0;
  d.codes[1] = key;
  return d;
}

KeyDecode incomplete() {
  KeyDecode d;
  d.need_more = true;
  return d;
}

// "CSI n ~" (VT220, xterm, linux console), also ending in rxvt's ^ @ $.
unsigned char tilde_key(int n) {
  switch (n) {
    case 1: case 7: return k_home;
    case 2: return k_ins;
    case 3: return k_del;
    case 4: case 8: return k_end;
    case 5: return k_pgup;
    case 6: return k_pgdn;
    case 11: case 12: case 13: case 14: case 15: return static_cast<Key>(k_f1 + n - 11);
    case 17: case 18: case 19: case 20: case 21: return static_cast<Key>(k_f1 + 5 + n - 17);
    case 23: return k_f11;
    case 24: return k_f12;
    default: return k_none;
  }
}

// The final letter of a CSI or SS3 sequence, as xterm and rxvt send them.
unsigned char letter_key(unsigned char c) {
  switch (c) {
    case 'A': case 'a': return k_up;
    case 'B': case 'b': return k_down;
    case 'C': case 'c': return k_right;
    case 'D': case 'd': return k_left;
    case 'E': case 'G': return k_centre;  // keypad 5 with Num Lock off (xterm; linux console)
    case 'H': return k_home;
    case 'F': return k_end;
    case 'P': case 'Q': case 'R': case 'S': return static_cast<Key>(k_f1 + c - 'P');
    case 'Z': return k_shift_tab;
    default: return k_none;
  }
}

// The numeric keypad in application mode sends SS3 and a letter for the
// character on the key.
int keypad_char(unsigned char c) {
  if (c >= 'p' && c <= 'y') return '0' + (c - 'p');
  switch (c) {
    case 'M': return 13;
    case 'j': return '*';
    case 'k': return '+';
    case 'l': return ',';
    case 'm': return '-';
    case 'n': return '.';
    case 'o': return '/';
    case 'X': return '=';
    default: return -1;
  }
}

int first_param(std::string_view params) {
  int n = 0;
  for (char c : params) {
    if (c < '0' || c > '9') break;
    n = n * 10 + (c - '0');
    if (n > 1000) return -1;
  }
  return n;
}

// ESC [ ... or ESC O ...: parameters, intermediates, a final byte.
KeyDecode control_sequence(std::string_view b, bool timed_out, bool ss3) {
  std::size_t i = 2;
  if (!ss3 && b.size() > 2 && b[2] == '[') {  // linux console: ESC [ [ A..E is F1..F5
    if (b.size() < 4) return timed_out ? pc_extended(b.size(), k_none) : incomplete();
    unsigned char c = static_cast<unsigned char>(b[3]);
    return pc_extended(4, c >= 'A' && c <= 'E' ? static_cast<Key>(k_f1 + c - 'A') : k_none);
  }
  while (i < b.size() && b[i] >= 0x30 && b[i] <= 0x3f) ++i;
  std::string_view params = b.substr(2, i - 2);
  // rxvt ends shifted keys with '$', which is an intermediate byte in the
  // standard form; nothing else sends a bare '$' after the parameters.
  if (!ss3 && i < b.size() && b[i] == '$' && !params.empty())
    return pc_extended(i + 1, tilde_key(first_param(params)));
  while (i < b.size() && b[i] >= 0x20 && b[i] <= 0x2f) ++i;
  if (i == b.size()) return timed_out ? pc_extended(b.size(), k_none) : incomplete();
  unsigned char fin = static_cast<unsigned char>(b[i]);
  if (fin < 0x40 || fin > 0x7e) return pc_extended(i, k_none);  // broken off: drop what came
  std::size_t used = i + 1;
  if (!ss3 && (fin == '~' || fin == '^' || fin == '@'))
    return pc_extended(used, tilde_key(first_param(params)));
  if (ss3 && params.empty()) {
    int ch = keypad_char(fin);
    if (ch >= 0) return single_code(used, static_cast<unsigned char>(ch));
  }
  return pc_extended(used, letter_key(fin));
}

// A UTF-8 character is one key, its code the lead byte (never a digit). A
// sequence that turns out broken gives its lead byte alone; the bytes after
// it are keys of their own.
KeyDecode utf8_key(std::string_view b, bool timed_out) {
  std::size_t n = utf8_length(static_cast<unsigned char>(b[0]));
  auto lead = static_cast<unsigned char>(b[0]);
  if (b.size() < n) {
    for (std::size_t i = 1; i < b.size(); ++i)
      if (!is_continuation(static_cast<unsigned char>(b[i]))) return single_code(1, lead);
    return timed_out ? single_code(1, lead) : incomplete();
  }
  return single_code(utf8_char_at(b) == n ? n : 1, lead);
}

}  // namespace

KeyDecode decode_key(std::string_view bytes, bool timed_out, bool utf8) {
  unsigned char c = static_cast<unsigned char>(bytes[0]);
  if (c == 0x7f) return single_code(1, 8);  // the Backspace key: the PC sends 8
  if (utf8 && utf8_length(c) > 1) return utf8_key(bytes, timed_out);
  if (c != esc) return single_code(1, c);
  if (bytes.size() == 1) return timed_out ? single_code(1, esc) : incomplete();
  if (bytes[1] == '[') return control_sequence(bytes, timed_out, false);
  if (bytes[1] == 'O') return control_sequence(bytes, timed_out, true);
  return single_code(1, esc);  // Esc, then another key (Alt+key): the next decode takes it
}

}  // namespace servisy
