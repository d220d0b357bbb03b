#include "console/posix/terminfo_keys.h"

#include <cstring>
#include <string_view>

namespace servisy {
namespace {

using Key = unsigned char;

struct Named {
  Key key = pc_key::none;
  int mods = 0;
};

// The PC's function key n, 1 to 12.
Key function_key(int n) { return static_cast<Key>(n <= 10 ? pc_key::f1 + n - 1 : pc_key::f11 + n - 11); }

// kf<n> as ncurses numbers them for xterm and nearly every terminal since:
// twelve keys a modifier, in the order Shift, Ctrl, Ctrl+Shift, Alt,
// Alt+Shift (kf13 is Shift+F1, kf25 Ctrl+F1). The linux console's kf13 to
// kf20 are its Shift+F1 to F8 so.
Named common_function_key(int n) {
  static constexpr int mods[] = {0, key_shift, key_ctrl, key_ctrl | key_shift, key_alt, key_alt | key_shift};
  return {function_key((n - 1) % 12 + 1), mods[(n - 1) / 12]};
}

// rxvt's own numbering: Shift adds ten to the key's number (its Shift+F1
// and F2 are F11 and F12 again, read here as those), Shift+F11 and F12
// follow as kf21 and kf22, and the same 22 again with Ctrl.
Named rxvt_function_key(int n) {
  if (n > 44) return {};
  int mods = n > 22 ? key_ctrl : 0;
  int r = (n - 1) % 22 + 1;
  if (r <= 12) return {function_key(r), mods};
  return {function_key(r - 10), mods | key_shift};
}

// rxvt ends a shifted key with '$' (Shift+Delete is ESC [3$), as the
// xterm family and the linux console never do: its entries (rxvt's own,
// Eterm's, screen.rxvt) are the ones numbered its way.
bool numbered_as_rxvt(const Capability& capability) {
  for (const char* name : {"kDC", "kIC", "kHOM", "kEND", "kPRV", "kNXT"}) {
    const char* s = capability(name);
    if (s && *s && s[std::strlen(s) - 1] == '$') return true;
  }
  return false;
}

struct Described {
  const char* name;
  Key key;
  int mods = 0;
};
constexpr Described cursor_and_editing_keys[] = {
    {"kcuu1", pc_key::up},      {"kcud1", pc_key::down},      {"kcub1", pc_key::left},
    {"kcuf1", pc_key::right},   {"khome", pc_key::home},      {"kend", pc_key::end},
    {"kich1", pc_key::insert},  {"kdch1", pc_key::del},       {"kpp", pc_key::page_up},
    {"knp", pc_key::page_down}, {"kb2", pc_key::centre},      {"kbeg", pc_key::centre},
    {"kcbt", pc_key::shift_tab},
    // with Shift, which the PC's cursor and editing keys give as their own
    {"kri", pc_key::up, key_shift},       {"kind", pc_key::down, key_shift},
    {"kLFT", pc_key::left, key_shift},    {"kRIT", pc_key::right, key_shift},
    {"kHOM", pc_key::home, key_shift},    {"kEND", pc_key::end, key_shift},
    {"kIC", pc_key::insert, key_shift},   {"kDC", pc_key::del, key_shift},
    {"kPRV", pc_key::page_up, key_shift}, {"kNXT", pc_key::page_down, key_shift},
};

// The most function keys terminfo names (kf0 to kf63).
constexpr int function_keys = 63;
constexpr std::size_t longest_form = 32;

bool begins_string(char c) { return c == 'P' || c == ']' || c == 'X' || c == '^' || c == '_'; }

// A form that is one whole key: an Esc and what follows it, no other Esc,
// and a control sequence (ESC [, ESC O) with its final byte last ('$' for
// rxvt's Shift). An introducer alone, or parameters cut short, would take
// the front of other keys' bytes for this key. Nothing that begins a
// string: a terminal's reply would be read as a key.
bool whole_key(std::string_view form) {
  if (form.size() < 2 || form.size() > longest_form || form[0] != '\x1b') return false;
  if (form.substr(1).find('\x1b') != std::string_view::npos || begins_string(form[1])) return false;
  if (form[1] != '[' && form[1] != 'O') return true;
  auto last = static_cast<unsigned char>(form.back());
  return form.size() > 2 && ((last >= 0x40 && last <= 0x7e) || last == '$');
}

// The numeric keypad's keys in application mode (xterm's kb2 is ESC O u):
// with Num Lock on they type their digit, which the decoder reads already.
bool read_as_character(std::string_view form) {
  KeyDecode d = decode_key(form, true, false);
  return d.used == form.size() && d.count == 1;
}

}  // namespace

std::vector<KeyForm> terminfo_key_forms(const Capability& capability) {
  std::vector<KeyForm> forms;
  // One allocation, before the first look-up (from which libtinfo keeps a
  // table of the names): the entry's pages, freed after, are not cut up.
  forms.reserve(std::size(cursor_and_editing_keys) + function_keys);
  // The plain keys first: of two capabilities with the same bytes, the
  // decoder reads the first.
  auto add = [&](const char* name, Named key) {
    const char* s = capability(name);
    if (s && key.key != pc_key::none && whole_key(s) && !read_as_character(s)) forms.push_back({s, key.key, key.mods});
  };
  for (const Described& k : cursor_and_editing_keys) add(k.name, {k.key, k.mods});
  bool rxvt = numbered_as_rxvt(capability);
  for (int n = 1; n <= function_keys; ++n) {
    std::string name = "kf" + std::to_string(n);
    add(name.c_str(), rxvt ? rxvt_function_key(n) : common_function_key(n));
  }
  return forms;
}

std::string plain_mode_string(const char* capability) {
  if (!capability) return "";
  std::string out;
  for (const char* p = capability; *p; ++p) {
    if (p[0] == '$' && p[1] == '<') {  // padding: $<5>, $<10/>, $<2*>
      const char* end = p + 2;
      while ((*end >= '0' && *end <= '9') || *end == '.' || *end == '*' || *end == '/') ++end;
      if (*end != '>') return "";
      p = end;
      continue;
    }
    if (out.size() == mode_string_max) return "";
    out += *p;
  }
  if (out.empty() || out[0] != '\x1b') return "";
  for (std::size_t i = 0; i < out.size(); ++i) {
    auto c = static_cast<unsigned char>(out[i]);
    if (c == 0x1b) {
      if (i + 1 == out.size() || begins_string(out[i + 1])) return "";
    } else if (c < 0x20 || c > 0x7e) {
      return "";
    }
  }
  return out;
}

bool plain_terminal_name(const char* term) {
  if (!term || !*term) return false;
  std::size_t n = 0;
  for (const char* p = term; *p; ++p, ++n) {
    char c = *p;  // by hand: the locale's letters are not a file name's
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                 c == '_' || c == '+' || c == '-';
    if (n == 64 || !plain) return false;
  }
  return true;
}

}  // namespace servisy
