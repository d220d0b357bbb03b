// The text console: an 80x25 screen with colour attributes and a keyboard
// read key by key, as the menu and the services use it.
#pragma once

#include "console/delay.h"
#include "console/key_reads.h"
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

// The key reads (getch, getche, ungetch, kbhit, cscanf) are key_reads.h's,
// the delay delay.h's.

}  // namespace servisy
