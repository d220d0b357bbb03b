// The text console: an 80x25 screen with colour attributes and a keyboard
// read key by key, as the menu and the services use it.
#pragma once

#include <cstdint>

#include "console/delay.h"
#include "console/session_over.h"

namespace servisy {

// Takes over the terminal (or plain streams) with a fresh console state, and
// gives it back after sending what is left of the output; console_end also
// runs at exit. (The signal handlers give the terminal back through
// terminal_restore, which sends nothing else.) console_end gives the
// program's exit status: 0, or 1 when the input or the output failed, which
// it says in one line on standard error.
void console_start();
int console_end();

void clrscr();
void textcolor(int colour);
[[gnu::format(printf, 1, 2)]] int cprintf(const char* format, ...);
void gotoxy(int x, int y);
void _setcursortype(int type);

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

}  // namespace servisy
