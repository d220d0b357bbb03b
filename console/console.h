// The text console: an 80x25 screen with colour attributes and a keyboard
// read key by key, as the menu and the services use it.
#pragma once

#include <cstdint>

namespace servisy {

// Thrown by a read that meets the end of input, or by a write that finds
// nobody reading the output any more. main catches it and ends normally.
struct session_over {};

// Takes over the terminal (or plain streams) with a fresh console state, and
// gives it back. console_end is also run at exit and from the fatal signals.
void console_start();
void console_end();

void clrscr();
void textcolor(int colour);
[[gnu::format(printf, 1, 2)]] int cprintf(const char* format, ...);
// One conversion ("%i" or "%d") into a 16-bit value; returns how many values
// were stored (0 or 1). The key that ends the number stays pending.
int cscanf(const char* format, std::int16_t* value);
int getch();
int getche();
// Puts a key back into the pending slot: the next key read takes it.
int ungetch(int key);
int kbhit();
void gotoxy(int x, int y);
void _setcursortype(int type);
void delay(unsigned milliseconds);

}  // namespace servisy
