#include "console/windows/key_bytes.h"

#include "console/pc/utf8.h"

namespace servisy {
namespace {

bool alt(unsigned long m) { return m & (win::left_alt | win::right_alt); }
bool ctrl(unsigned long m) { return m & (win::left_ctrl | win::right_ctrl); }

// xterm's modifier parameter: 1 + Shift 1, Alt 2, Ctrl 4; 1 for none.
int xterm_modifiers(unsigned long m) {
  return 1 + ((m & win::shift) ? 1 : 0) + (alt(m) ? 2 : 0) + (ctrl(m) ? 4 : 0);
}

// The cursor, editing and function keys, with or without the keypad's
// Num Lock (Windows gives the same virtual key either way).
std::string named_key(unsigned short vk, unsigned long modifiers) {
  int mods = xterm_modifiers(modifiers);
  // CSI, the numbers, the final byte: "ESC [ 1 ; 5 A" for Ctrl+Up
  auto sequence = [&](int n, char final) {
    std::string bytes = "\x1b[";
    if (n != 1 || mods != 1) bytes += std::to_string(n);
    if (mods != 1) {
      bytes += ';';
      bytes += std::to_string(mods);
    }
    bytes += final;
    return bytes;
  };
  auto letter = [&](char final) { return sequence(1, final); };
  auto tilde = [&](int n) { return sequence(n, '~'); };
  switch (vk) {
    case win::vk_up: return letter('A');
    case win::vk_down: return letter('B');
    case win::vk_right: return letter('C');
    case win::vk_left: return letter('D');
    case win::vk_clear: return letter('E');  // keypad 5 without Num Lock
    case win::vk_home: return letter('H');
    case win::vk_end: return letter('F');
    case win::vk_insert: return tilde(2);
    case win::vk_delete: return tilde(3);
    case win::vk_prior: return tilde(5);
    case win::vk_next: return tilde(6);
    default: break;
  }
  if (vk >= win::vk_f1 && vk <= win::vk_f1 + 3) {
    char final = static_cast<char>('P' + (vk - win::vk_f1));
    return mods == 1 ? std::string("\x1bO") + final : letter(final);
  }
  if (vk > win::vk_f1 + 3 && vk <= win::vk_f12) {
    static constexpr int numbers[] = {15, 17, 18, 19, 20, 21, 23, 24};  // F5 to F12
    return tilde(numbers[vk - win::vk_f1 - 4]);
  }
  return "";
}

// The UTF-8 of a UTF-16 unit, its pair's first half kept for the second.
std::string character_bytes(char16_t unit, KeyTranslation& state) {
  std::string bytes;
  if (unit >= 0xd800 && unit <= 0xdbff) {
    state.high_surrogate = unit;
    return bytes;
  }
  char16_t high = state.high_surrogate;
  state.high_surrogate = 0;
  if (unit >= 0xdc00 && unit <= 0xdfff) {
    if (high == 0) return bytes;  // half a pair: nothing to show
    utf8_append(bytes, 0x10000 + ((char32_t{high} - 0xd800) << 10) + (char32_t{unit} - 0xdc00));
    return bytes;
  }
  utf8_append(bytes, unit);
  return bytes;
}

}  // namespace

std::string key_bytes(const KeyEvent& event, KeyTranslation& state) {
  std::string one;
  if (!event.down) {
    // A character typed as Alt and its number on the keypad comes with Alt let go.
    if (event.virtual_key == win::vk_menu && event.character != 0) one = character_bytes(event.character, state);
  } else if (event.virtual_key == win::vk_escape) {
    one = "\x1b";  // whatever the character field says: some consoles leave it 0
  } else if (event.virtual_key == win::vk_tab && (event.modifiers & win::shift)) {
    one = "\x1b[Z";
  } else if (std::string named = named_key(event.virtual_key, event.modifiers); !named.empty()) {
    one = named;
  } else if (event.character != 0) {
    one = character_bytes(event.character, state);
    // Alt and a key: an Esc before it, as a terminal's meta key sends. With
    // Ctrl too it is AltGr, which types the character itself.
    if (!one.empty() && alt(event.modifiers) && !ctrl(event.modifiers)) one.insert(one.begin(), '\x1b');
  }
  std::string bytes;
  for (unsigned short i = 0; i < (event.repeat ? event.repeat : 1); ++i) bytes += one;
  return bytes;
}

}  // namespace servisy
