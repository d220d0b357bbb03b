#include "console/pc/keys.h"

#include "console/pc/utf8.h"

namespace servisy {
namespace {

constexpr unsigned char esc = 0x1b;

// The second code of a PC extended key; pc_key::none where the PC has none.
using Key = unsigned char;

KeyDecode single_code(std::size_t used, unsigned char code) {
  KeyDecode d;
  d.used = used;
  d.count = 1;
  d.codes[0] = code;
  return d;
}

KeyDecode pc_extended(std::size_t used, unsigned char key) {
  if (key == pc_key::none) {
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

// xterm's modifier parameter ("CSI 1 ; 5 A": 5 is 1 + Ctrl); 0 for none.
int modifiers_of(int parameter) { return parameter > 1 ? (parameter - 1) & (key_shift | key_alt | key_ctrl) : 0; }

// The PC's code for a key with modifiers held, as its keyboard gave it: the
// function keys have a code for Shift, Ctrl and Alt each, the cursor and
// editing keys for Ctrl and Alt (with Shift they give their own). Alt goes
// before Ctrl, Ctrl before Shift.
Key modified(Key key, int mods) {
  if (key >= pc_key::f1 && key < pc_key::f1 + 10) {
    if (mods & key_alt) return static_cast<Key>(key + 45);
    if (mods & key_ctrl) return static_cast<Key>(key + 35);
    if (mods & key_shift) return static_cast<Key>(key + 25);
    return key;
  }
  if (key == pc_key::f11 || key == pc_key::f12) {
    int n = key - pc_key::f11;
    if (mods & key_alt) return static_cast<Key>(139 + n);
    if (mods & key_ctrl) return static_cast<Key>(137 + n);
    if (mods & key_shift) return static_cast<Key>(135 + n);
    return key;
  }
  struct Pair {
    Key key, ctrl, alt;
  };
  static constexpr Pair pairs[] = {
      {pc_key::home, 119, 151},      {pc_key::up, 141, 152},     {pc_key::page_up, 132, 153},
      {pc_key::left, 115, 155},      {pc_key::centre, 143, pc_key::centre},
      {pc_key::right, 116, 157},     {pc_key::end, 117, 159},    {pc_key::down, 145, 160},
      {pc_key::page_down, 118, 161}, {pc_key::insert, 146, 162}, {pc_key::del, 147, 163},
  };
  for (const Pair& p : pairs) {
    if (p.key != key) continue;
    if (mods & key_alt) return p.alt;
    if (mods & key_ctrl) return p.ctrl;
    return key;
  }
  return key;
}

// A key and the modifiers its sequence itself stands for.
struct Named {
  Key key = pc_key::none;
  int mods = 0;
};

// "CSI n ~" (VT220, xterm, linux console), also ending in rxvt's ^ @ $.
// F13 to F20 are Shift+F1 to F8 (the linux console sends them so).
Named tilde_key(int n) {
  if (n >= 25 && n <= 34 && n != 27 && n != 30) {
    static constexpr Key shifted[] = {0, 1, pc_key::none, 2, 3, pc_key::none, 4, 5, 6, 7};
    return {static_cast<Key>(pc_key::f1 + shifted[n - 25]), key_shift};
  }
  switch (n) {
    case 1: case 7: return {pc_key::home};
    case 2: return {pc_key::insert};
    case 3: return {pc_key::del};
    case 4: case 8: return {pc_key::end};
    case 5: return {pc_key::page_up};
    case 6: return {pc_key::page_down};
    case 11: case 12: case 13: case 14: case 15: return {static_cast<Key>(pc_key::f1 + n - 11)};
    case 17: case 18: case 19: case 20: case 21: return {static_cast<Key>(pc_key::f1 + 5 + n - 17)};
    case 23: return {pc_key::f11};
    case 24: return {pc_key::f12};
    default: return {};
  }
}

// The PC's second code for Alt and the key of this character; pc_key::none
// where the PC has none.
Key alt_key(unsigned char c) {
  static constexpr char rows[][11] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  static constexpr Key starts[] = {16, 30, 44};
  if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
  for (int r = 0; r < 3; ++r)
    for (int i = 0; rows[r][i]; ++i)
      if (rows[r][i] == c) return static_cast<Key>(starts[r] + i);
  if (c >= '1' && c <= '9') return static_cast<Key>(120 + c - '1');
  switch (c) {
    case '0': return 129;
    case '-': return 130;
    case '=': return 131;
    case '[': return 26;
    case ']': return 27;
    case ';': return 39;
    case '\'': return 40;
    case '`': return 41;
    case '\\': return 43;
    case ',': return 51;
    case '.': return 52;
    case '/': return 53;
    case 0x1b: return 1;
    case 0x7f: case 0x08: return 14;
    case '\r': return 28;
    default: return pc_key::none;
  }
}

// The final letter of a CSI or SS3 sequence, as xterm and rxvt send them.
unsigned char letter_key(unsigned char c) {
  switch (c) {
    case 'A': case 'a': return pc_key::up;
    case 'B': case 'b': return pc_key::down;
    case 'C': case 'c': return pc_key::right;
    case 'D': case 'd': return pc_key::left;
    case 'E': case 'G': return pc_key::centre;  // keypad 5 with Num Lock off (xterm; linux console)
    case 'H': return pc_key::home;
    case 'F': return pc_key::end;
    case 'P': case 'Q': case 'R': case 'S': return static_cast<Key>(pc_key::f1 + c - 'P');
    case 'Z': return pc_key::shift_tab;
    default: return pc_key::none;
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

// The n-th (from 0) number of the parameters; 0 where there is none.
int param(std::string_view params, int n) {
  int value = 0;
  for (char c : params) {
    if (c == ';') {
      if (n-- == 0) return value;
      value = 0;
      continue;
    }
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
    if (value > 1000) return -1;
  }
  return n == 0 ? value : 0;
}

KeyDecode named(std::size_t used, Named key, int mods) {
  return pc_extended(used, key.key == pc_key::none ? pc_key::none : modified(key.key, key.mods | mods));
}

// ESC [ ... or ESC O ...: parameters, intermediates, a final byte. `mods`:
// the modifiers an Esc before it stands for (Alt).
KeyDecode control_sequence(std::string_view b, bool timed_out, bool ss3, int mods) {
  std::size_t i = 2;
  // Alt+[ or Alt+O: nothing follows
  if (b.size() == 2 && timed_out && mods == 0) return pc_extended(2, ss3 ? Key{24} : Key{26});
  if (!ss3 && b.size() > 2 && b[2] == '[') {  // linux console: ESC [ [ A..E is F1..F5
    if (b.size() < 4) return timed_out ? pc_extended(b.size(), pc_key::none) : incomplete();
    unsigned char c = static_cast<unsigned char>(b[3]);
    return named(4, {c >= 'A' && c <= 'E' ? static_cast<Key>(pc_key::f1 + c - 'A') : pc_key::none}, mods);
  }
  // An X10 mouse report: ESC [ M and three bytes of any value.
  if (!ss3 && b.size() > 2 && b[2] == 'M') {
    if (b.size() < 6) return timed_out ? pc_extended(b.size(), pc_key::none) : incomplete();
    return pc_extended(6, pc_key::none);
  }
  while (i < b.size() && b[i] >= 0x30 && b[i] <= 0x3f) ++i;
  std::string_view params = b.substr(2, i - 2);
  // rxvt ends shifted keys with '$', which is an intermediate byte in the
  // standard form; nothing else sends a bare '$' after the parameters.
  if (!ss3 && i < b.size() && b[i] == '$' && !params.empty())
    return named(i + 1, tilde_key(param(params, 0)), mods | key_shift);
  while (i < b.size() && b[i] >= 0x20 && b[i] <= 0x2f) ++i;
  if (i == b.size()) return timed_out ? pc_extended(b.size(), pc_key::none) : incomplete();
  unsigned char fin = static_cast<unsigned char>(b[i]);
  if (fin < 0x40 || fin > 0x7e) return pc_extended(i, pc_key::none);  // broken off: drop what came
  std::size_t used = i + 1;
  // Parameters in a private form (a terminal's replies, DA and the like,
  // and SGR mouse reports begin with < = > or ?) name no key.
  if (!params.empty() && params[0] >= 0x3c) return pc_extended(used, pc_key::none);
  if (!ss3 && fin == '~') return named(used, tilde_key(param(params, 0)), mods | modifiers_of(param(params, 1)));
  if (!ss3 && fin == '^') return named(used, tilde_key(param(params, 0)), mods | key_ctrl);  // rxvt
  if (!ss3 && fin == '@') return named(used, tilde_key(param(params, 0)), mods | key_ctrl | key_shift);
  if (ss3 && params.empty()) {
    int ch = keypad_char(fin);
    if (ch >= 0) return single_code(used, static_cast<unsigned char>(ch));
  }
  // xterm: "CSI 1 ; m X", and "SS3 m X" from some; rxvt: a lower-case
  // arrow is Shift with CSI, Ctrl with SS3.
  // A letter key with modifiers is "CSI 1 ; m X": any other first number
  // is a report (a cursor position report ends in R, as F3 does).
  if (!ss3 && !params.empty() && param(params, 0) != 1) return pc_extended(used, pc_key::none);
  int modifier = ss3 ? param(params, 0) : param(params, 1);
  int own = fin >= 'a' && fin <= 'd' ? (ss3 ? key_ctrl : key_shift) : 0;
  return named(used, {letter_key(fin)}, mods | own | modifiers_of(modifier));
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
    if (timed_out) return single_code(1, lead);
    KeyDecode d = incomplete();
    d.character = true;
    return d;
  }
  return single_code(utf8_char_at(b) == n ? n : 1, lead);
}

// The longest of the terminal's own forms that `b` begins with, as its key
// with `mods` held too; incomplete while `b` may still become a longer one.
// False where none fits.
bool described_key(std::string_view b, bool timed_out, KeyForms forms, int mods, KeyDecode& d) {
  const KeyForm* best = nullptr;
  bool longer = false;
  for (const KeyForm& f : forms) {
    if (f.bytes.size() < 2 || f.bytes[0] != '\x1b') continue;
    if (b.starts_with(f.bytes)) {
      if (!best || f.bytes.size() > best->bytes.size()) best = &f;
    } else if (f.bytes.starts_with(b)) {
      longer = true;
    }
  }
  if (longer && !timed_out) {
    d = incomplete();
    return true;
  }
  if (!best) return false;
  d = named(best->bytes.size(), {best->key, best->modifiers}, mods);
  return true;
}

// ESC ], P, X, ^ or _: a string that runs to its end.
bool begins_string(char c) { return c == ']' || c == 'P' || c == 'X' || c == '^' || c == '_'; }

}  // namespace

SequenceStart sequence_start(std::string_view b) {
  if (b.size() < 2 || b[0] != '\x1b') return {};
  if (b[1] == '[' || b[1] == 'O') return {Sequence::control, 2};
  if (begins_string(b[1])) return {Sequence::string, 2};
  if (b[1] == '\x1b' && b.size() > 2 && (b[2] == '[' || b[2] == 'O')) return {Sequence::control, 3};
  return {};
}

std::size_t sequence_rest(Sequence& kind, std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    auto c = static_cast<unsigned char>(bytes[i]);
    if (kind == Sequence::control) {
      if (c >= 0x20 && c <= 0x3f) continue;  // parameters and intermediates
      kind = Sequence::none;
      // its final byte ends it; anything else breaks it off and is a key
      return c >= 0x40 && c <= 0x7e ? i + 1 : i;
    }
    if (kind != Sequence::string) return i;
    if (c == 0x07 || c == 0x18 || c == 0x1a) {  // BEL (an OSC's end), CAN, SUB
      kind = Sequence::none;
      return i + 1;
    }
    if (c != 0x1b) continue;
    if (i + 1 == bytes.size()) return i;  // ESC \ may be coming
    kind = Sequence::none;
    // ESC \ ends it; another Esc ends it and begins what comes next
    return bytes[i + 1] == '\\' ? i + 2 : i;
  }
  return bytes.size();
}

KeyDecode decode_key(std::string_view bytes, bool timed_out, bool utf8, KeyForms forms) {
  unsigned char c = static_cast<unsigned char>(bytes[0]);
  if (c == 0x7f) return single_code(1, 8);  // the Backspace key: the PC sends 8
  if (utf8 && utf8_length(c) > 1) return utf8_key(bytes, timed_out);
  if (c != esc) return single_code(1, c);
  if (bytes.size() == 1) return timed_out ? single_code(1, esc) : incomplete();
  if (KeyDecode d; described_key(bytes, timed_out, forms, 0, d)) return d;
  // Alt and one of them: an Esc before it
  if (KeyDecode d; bytes[1] == '\x1b' && described_key(bytes.substr(1), timed_out, forms, key_alt, d)) {
    if (!d.need_more) d.used += 1;
    return d;
  }
  if (bytes[1] == '[') return control_sequence(bytes, timed_out, false, 0);
  if (bytes[1] == 'O') return control_sequence(bytes, timed_out, true, 0);
  // Alt and a key: an Esc before what the key sends, in one piece.
  if (bytes[1] == '\x1b' && bytes.size() > 2 && (bytes[2] == '[' || bytes[2] == 'O')) {
    KeyDecode d = control_sequence(bytes.substr(1), timed_out, bytes[2] == 'O', key_alt);
    if (!d.need_more) d.used += 1;
    return d;
  }
  if (begins_string(bytes[1])) {
    // Alt and ] (or P, X, ^, _) alone; with more after it, a string
    if (bytes.size() == 2) {
      if (!timed_out) return incomplete();
      Key alt = alt_key(static_cast<unsigned char>(bytes[1]));
      return alt != pc_key::none ? pc_extended(2, alt) : single_code(1, esc);
    }
    Sequence kind = Sequence::string;
    std::size_t used = 2 + sequence_rest(kind, bytes.substr(2));
    if (kind == Sequence::none) return pc_extended(used, pc_key::none);
    return timed_out ? pc_extended(bytes.size(), pc_key::none) : incomplete();
  }
  if (bytes[1] == '\x1b' && bytes.size() == 2 && !timed_out) return incomplete();
  Key alt = alt_key(static_cast<unsigned char>(bytes[1]));
  if (alt != pc_key::none) return pc_extended(2, alt);
  return single_code(1, esc);  // Esc, then another key: the next decode takes it
}

}  // namespace servisy
