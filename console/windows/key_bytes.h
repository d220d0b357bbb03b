// A Windows console's key events as the bytes an xterm sends for the same
// keys, so that the console's one decoder reads them. Pure (no windows.h):
// the numbers are the Windows API's own, and the table is tested anywhere.
#pragma once

#include <string>

namespace servisy {

// One KEY_EVENT_RECORD, as ReadConsoleInputW gives it.
struct KeyEvent {
  bool down = true;
  unsigned short virtual_key = 0;  // VK_...
  char16_t character = 0;          // uChar.UnicodeChar: a UTF-16 unit, 0 for none
  unsigned long modifiers = 0;     // dwControlKeyState
  unsigned short repeat = 1;
};

// The numbers of the Windows API that the translation reads.
namespace win {
constexpr unsigned short vk_back = 0x08, vk_tab = 0x09, vk_clear = 0x0c, vk_menu = 0x12, vk_escape = 0x1b, vk_prior = 0x21,
                         vk_next = 0x22, vk_end = 0x23, vk_home = 0x24, vk_left = 0x25, vk_up = 0x26,
                         vk_right = 0x27, vk_down = 0x28, vk_insert = 0x2d, vk_delete = 0x2e, vk_f1 = 0x70,
                         vk_f12 = 0x7b;
constexpr unsigned long right_alt = 0x01, left_alt = 0x02, right_ctrl = 0x04, left_ctrl = 0x08, shift = 0x10;
}  // namespace win

// What the translation keeps between events: the first half of a
// character beyond U+FFFF, which comes as two events.
struct KeyTranslation {
  char16_t high_surrogate = 0;
};

// The bytes for one event: "" for a key that gives none (a key let go, a
// modifier alone, the first half of a surrogate pair).
std::string key_bytes(const KeyEvent& event, KeyTranslation& state);

}  // namespace servisy
