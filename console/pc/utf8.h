// UTF-8 as the console meets it: in typed keys, in echoed lines and in the
// text it lets through to a terminal. Pure.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace servisy {

// How many bytes the character that starts with `lead` takes: 1 for ASCII,
// 2 to 4 for a UTF-8 lead byte, 0 for a byte that starts no character
// (a continuation byte, or one UTF-8 never uses).
std::size_t utf8_length(unsigned char lead);

bool is_continuation(unsigned char c);

// The length of the whole, valid character at the front of `bytes`; 0 when
// the bytes there are not one (invalid, or cut off before its end).
std::size_t utf8_char_at(std::string_view bytes);

// How many bytes at the end of `text` are a UTF-8 character cut off
// before its end (0 when it ends on a boundary).
std::size_t partial_utf8_tail(std::string_view text);

// The code point of a whole, valid character (utf8_char_at > 0).
char32_t utf8_decode(std::string_view character);

// A code point's UTF-8 bytes, appended to `to`; a surrogate or a value past
// U+10FFFF appends nothing.
void utf8_append(std::string& to, char32_t code_point);

}  // namespace servisy
