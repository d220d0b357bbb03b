// The Windows console's key events, turned into bytes and read by the
// console's own decoder: each key must give the PC's codes that the same
// key gives on a terminal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/pc/keys.h"
#include "console/windows/key_bytes.h"
#include "tests/decode_all.h"

namespace servisy {
namespace {

using Codes = std::vector<int>;

// The codes the console reads for these bytes, all arrived at once.
Codes decoded(std::string_view bytes) {
  // A code list is flat: a plain key adds one number, an extended key adds 0 and then its second
  // number, so Up reads as 0, 72.
  Decoded d = decode_all(bytes, false, true);
  // A failure here does not stop the case, so the codes are still returned and the caller's
  // comparison reports them too.
  EXPECT_TRUE(d.well_formed);
  return d.codes;
}

// One translation state runs through the whole list, since a character may be split over events:
// 0xd83d and then 0xde00 make U+1F600, four bytes. Each call starts with a new state, so a half
// left over in one case cannot reach the next.
std::string bytes_of(const std::vector<KeyEvent>& events) {
  KeyTranslation state;
  std::string bytes;
  for (const KeyEvent& e : events) bytes += key_bytes(e, state);
  return bytes;
}

// Windows reports AltGr as right Alt together with left Ctrl, so kAltGr sets both bits. Right Alt
// alone must still act as Alt: with Q it gives 0, 16, while kAltGr with '@' gives the character.
// kEnhanced marks the separate cursor keys; the keypad's come without it.
constexpr unsigned long kShift = win::shift, kCtrl = win::left_ctrl, kAlt = win::left_alt,
                        kAltGr = win::right_alt | win::left_ctrl, kNumLock = 0x20, kEnhanced = 0x100;

// A single press. Releases and repeat counts other than 1 are written out as braces in the tables.
KeyEvent key(unsigned short vk, char16_t ch = 0, unsigned long mods = 0) { return {true, vk, ch, mods, 1}; }

struct Case {
  const char* name;
  std::vector<KeyEvent> events;
  // Empty when the events must give no key at all.
  Codes codes;
};

TEST(WindowsKeys, GiveThePcCodesATerminalsKeysGive) {
  // The function keys run in tens: F1 is 59 and F10 is 68, and F1 with Shift, Ctrl or Alt is 84,
  // 94 or 104; F11 and F12 stand apart at 133 and 134. A character beyond ASCII shows here only as
  // its first UTF-8 byte (0xd0 for д); the next test checks the whole of it. A release gives
  // nothing, except that of Alt when it carries a character typed by number.
  const Case cases[] = {
      {"letter", {key('A', 'a')}, {'a'}},
      {"capital", {key('A', 'A', kShift)}, {'A'}},
      {"enter", {key(0x0d, '\r')}, {13}},
      {"backspace", {key(win::vk_back, 8)}, {8}},
      {"esc", {key(0x1b, 0x1b)}, {27}},
      {"esc with no character, as wine's console gives it", {key(win::vk_escape)}, {27}},
      {"tab", {key(win::vk_tab, '\t')}, {9}},
      {"shift tab", {key(win::vk_tab, '\t', kShift)}, {0, 15}},
      {"ctrl a", {key('A', 1, kCtrl)}, {1}},
      {"up", {key(win::vk_up, 0, kEnhanced)}, {0, 72}},
      {"down", {key(win::vk_down, 0, kEnhanced)}, {0, 80}},
      {"left", {key(win::vk_left, 0, kEnhanced)}, {0, 75}},
      {"right", {key(win::vk_right, 0, kEnhanced)}, {0, 77}},
      {"home", {key(win::vk_home, 0, kEnhanced)}, {0, 71}},
      {"end", {key(win::vk_end, 0, kEnhanced)}, {0, 79}},
      {"page up", {key(win::vk_prior, 0, kEnhanced)}, {0, 73}},
      {"page down", {key(win::vk_next, 0, kEnhanced)}, {0, 81}},
      {"insert", {key(win::vk_insert, 0, kEnhanced)}, {0, 82}},
      {"delete", {key(win::vk_delete, 0, kEnhanced)}, {0, 83}},
      // the keypad: without Num Lock its keys are the cursor keys, with it
      // their digits
      {"keypad 7 as home", {key(win::vk_home)}, {0, 71}},
      {"keypad 5 without num lock", {key(win::vk_clear)}, {0, 76}},
      {"keypad 7 with num lock", {key(0x67, '7', kNumLock)}, {'7'}},
      {"keypad minus", {key(0x6d, '-', kNumLock)}, {'-'}},
      {"f1", {key(win::vk_f1)}, {0, 59}},
      {"f4", {key(win::vk_f1 + 3)}, {0, 62}},
      {"f5", {key(win::vk_f1 + 4)}, {0, 63}},
      {"f10", {key(win::vk_f1 + 9)}, {0, 68}},
      {"f11", {key(win::vk_f1 + 10)}, {0, 133}},
      {"f12", {key(win::vk_f12)}, {0, 134}},
      // modifiers: the PC's own codes
      {"shift f1", {key(win::vk_f1, 0, kShift)}, {0, 84}},
      {"ctrl f1", {key(win::vk_f1, 0, kCtrl)}, {0, 94}},
      {"alt f1", {key(win::vk_f1, 0, kAlt)}, {0, 104}},
      {"ctrl f5", {key(win::vk_f1 + 4, 0, kCtrl)}, {0, 98}},
      {"shift f12", {key(win::vk_f12, 0, kShift)}, {0, 136}},
      {"alt f11", {key(win::vk_f1 + 10, 0, kAlt)}, {0, 139}},
      {"ctrl up", {key(win::vk_up, 0, kCtrl | kEnhanced)}, {0, 141}},
      {"alt left", {key(win::vk_left, 0, kAlt | kEnhanced)}, {0, 155}},
      {"ctrl home", {key(win::vk_home, 0, kCtrl | kEnhanced)}, {0, 119}},
      {"ctrl page down", {key(win::vk_next, 0, kCtrl | kEnhanced)}, {0, 118}},
      {"alt delete", {key(win::vk_delete, 0, kAlt | kEnhanced)}, {0, 163}},
      {"alt x", {key('X', 'x', kAlt)}, {0, 45}},
      {"right alt q", {key('Q', 'q', win::right_alt)}, {0, 16}},
      {"alt 1", {key('1', '1', kAlt)}, {0, 120}},
      {"alt enter", {key(0x0d, '\r', kAlt)}, {0, 28}},
      {"alt backspace", {key(win::vk_back, 8, kAlt)}, {0, 14}},
      {"altgr types its character", {key('Q', '@', kAltGr)}, {'@'}},
      // what gives no key
      {"a key let go", {{false, 'A', 'a', 0, 1}}, {}},
      {"shift alone", {key(0x10, 0, kShift)}, {}},
      {"ctrl alone", {key(0x11, 0, kCtrl)}, {}},
      {"held down: the repeat count", {{true, 'A', 'a', 0, 3}}, {'a', 'a', 'a'}},
      {"a Cyrillic letter: one key, its lead byte", {key('L', u'д')}, {0xd0}},
      {"typed by number with alt: it comes as alt is let go",
       {key(0x12, 0, kAlt), key(0x62, 0, kAlt), {false, 0x62, 0, kAlt, 1}, {false, 0x12, u'ä', 0, 1}},
       {0xc3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decoded(bytes_of(c.events)), c.codes);
  }
}

TEST(WindowsKeys, CharactersComeAsUtf8WholeAcrossSurrogatePairs) {
  // Half a surrogate pair must leave no bytes behind, and must not spoil the key that follows it.
  // The release between two halves repeats the first half, and must neither add to the character
  // nor break it.
  const std::vector<std::pair<std::vector<KeyEvent>, std::string>> cases = {
      {{key('L', u'д')}, "д"},
      {{key(0, u'語')}, "語"},
      {{key(0xe7, 0xd83d), key(0xe7, 0xde00)}, "😀"},  // an emoji, as an IME or the emoji panel sends it
      {{key(0xe7, 0xd83d), {false, 0xe7, 0xd83d, 0, 1}, key(0xe7, 0xde00)}, "😀"},  // a key let go between
      {{key(0xe7, 0xde00)}, ""},                    // the second half alone
      {{key(0xe7, 0xd83d), key('A', 'a')}, "a"},    // the first half, then no second
  };
  for (const auto& [events, bytes] : cases) {
    EXPECT_EQ(bytes_of(events), bytes);
    // With no bytes there is no key to decode.
    if (!bytes.empty()) {
      // The decoder must take the whole character as one key, two bytes for д and four for the
      // emoji; any bytes it left would be read as further keys.
      EXPECT_EQ(decode_key(bytes, false, true).used, bytes.size()) << bytes << ": one key";
    }
  }
}

}  // namespace
}  // namespace servisy
