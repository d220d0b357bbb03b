/*
 * Checks, decodes and encodes UTF-8 a character at a time, with no state between calls. The lead
 * byte's length drives both the validity check and the search for a cut-off tail; decoding goes by
 * its input's size, so utf8_char_at must have accepted the bytes first.
 */
#include "console/pc/utf8.h"

namespace servisy {

std::size_t utf8_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  // C0 and C1 could only start overlong forms of ASCII, so they fall through to 0.
  if (lead >= 0xc2 && lead <= 0xdf) return 2;
  if (lead >= 0xe0 && lead <= 0xef) return 3;
  if (lead >= 0xf0 && lead <= 0xf4) return 4;
  return 0;
}

bool is_continuation(unsigned char c) { return (c & 0xc0) == 0x80; }

std::size_t utf8_char_at(std::string_view bytes) {
  if (bytes.empty()) return 0;
  auto lead = static_cast<unsigned char>(bytes[0]);
  std::size_t n = utf8_length(lead);
  if (n == 0 || bytes.size() < n) return 0;
  for (std::size_t i = 1; i < n; ++i)
    if (!is_continuation(static_cast<unsigned char>(bytes[i]))) return 0;
  if (n > 1) {
    auto second = static_cast<unsigned char>(bytes[1]);
    // overlong forms, surrogates and code points past U+10FFFF
    if (lead == 0xe0 && second < 0xa0) return 0;
    if (lead == 0xed && second > 0x9f) return 0;
    if (lead == 0xf0 && second < 0x90) return 0;
    if (lead == 0xf4 && second > 0x8f) return 0;
  }
  return n;
}

std::size_t partial_utf8_tail(std::string_view text) {
  std::size_t back = 0;
  while (back < text.size() && back < 3 && is_continuation(static_cast<unsigned char>(text[text.size() - 1 - back])))
    ++back;
  // No lead byte found, or no text: the unsigned index below would wrap.
  if (back == text.size()) return 0;
  std::size_t lead_at = text.size() - 1 - back;
  std::size_t want = utf8_length(static_cast<unsigned char>(text[lead_at]));
  // A final E2 82 has back 1 and want 3, giving 2; a whole E2 82 AC has back 2, giving 0.
  return want > back + 1 ? back + 1 : 0;
}

char32_t utf8_decode(std::string_view character) {
  auto lead = static_cast<unsigned char>(character[0]);
  std::size_t n = character.size();
  // E2 82 AC builds up as 0x2, 0x82, 0x20AC.
  char32_t cp = n == 1 ? lead : n == 2 ? lead & 0x1fu : n == 3 ? lead & 0x0fu : lead & 0x07u;
  for (std::size_t i = 1; i < n; ++i) cp = (cp << 6) | (static_cast<unsigned char>(character[i]) & 0x3fu);
  return cp;
}

void utf8_append(std::string& to, char32_t cp) {
  auto byte = [&](char32_t b) { to += static_cast<char>(b); };
  if (cp < 0x80) {
    byte(cp);
  } else if (cp < 0x800) {
    byte(0xc0 | cp >> 6);
    byte(0x80 | (cp & 0x3f));
  } else if (cp < 0x10000) {
    // Encoded, a surrogate would be bytes that utf8_char_at refuses.
    if (cp >= 0xd800 && cp <= 0xdfff) return;
    byte(0xe0 | cp >> 12);
    byte(0x80 | (cp >> 6 & 0x3f));
    byte(0x80 | (cp & 0x3f));
  } else if (cp <= 0x10ffff) {
    byte(0xf0 | cp >> 18);
    byte(0x80 | (cp >> 12 & 0x3f));
    byte(0x80 | (cp >> 6 & 0x3f));
    byte(0x80 | (cp & 0x3f));
  }
}

}  // namespace servisy
