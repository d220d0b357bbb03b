// The bytes of standard input that the readers above (keys, lines) have not
// taken yet, shared by every platform: each carries the bytes, and this
// holds them. The only wait for input.
#pragma once

#include <cstddef>
#include <string_view>

namespace servisy {

enum class Fill { got, timed_out, ended };

// Fresh state: nothing held, the input not ended.
void input_start();

// Bytes read and not yet taken by a reader.
std::string_view input_bytes();
void take_input(std::size_t n);
// The buffer holds all it can: nothing more is read until some is taken.
bool input_full();
// Keeps only the first n bytes read (the keys that fit the keyboard's buffer).
void keep_input(std::size_t n);
// Sends the output gathered so far, then reads what arrives into
// input_bytes(), waiting at most timeout_ms (-1: as long as it takes; 0:
// not at all). After Fill::ended nothing is read again.
Fill read_input(int timeout_ms);
// No more input can come: read_input() met its end, or end_input() was
// called (the end-of-file character on an empty line).
bool input_ended();
void end_input();

}  // namespace servisy
