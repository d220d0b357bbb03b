// The console's key reads, as the menu and the services call them (through
// console.h), and the bound on the keys typed ahead.
#pragma once

#include <cstdint>

namespace servisy {

// Fresh state: no pending key, no second code waiting.
void key_reads_start();

// The key reads. Each returns one code; a key that gives two (the cursor
// and function keys: 0, then the PC's scan code) gives them on successive
// reads.
int getch();   // the pending key, or the next one; no echo
int getche();  // the same, echoing a fresh key at the cursor
// Puts a key back into the pending slot: the next key read takes it.
int ungetch(int key);
// Non-zero when a key is pending or typed; takes nothing.
int kbhit();
// The "%i" conversion into a 16-bit value, keys read as getche does; returns
// how many values were stored (0 or 1). The key that ends the number stays
// pending.
int cscanf(const char* format, std::int16_t* value);

// A delay has ended: the keys typed meanwhile are bounded as the PC's
// keyboard buffer (keyboard.h's bound_input_keys, counting the keys these
// reads hold) when the keyboard is next looked at, in the same look.
void after_delay();
// That look, where one is due (every read of keys makes it first): true
// when it looked at the keyboard just now.
bool take_typed_ahead();

}  // namespace servisy
