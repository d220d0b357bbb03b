/* The least a C program can do to show servisy's opening: the name prompt,
 * the greeting, the date line and the menu, then one key with its echo.
 * The benchmark measures servisy against it, so it does the same work the
 * plain way: C stdio, one read per key, no console layer, no signal
 * handlers, no C++ runtime.
 *
 * Through pipes its output is servisy's byte for byte. On a terminal it
 * reads the keys one at a time, echoes each in green as servisy does, and
 * shows the menu again after any key but 5, so that key echoes can be
 * timed against it without servisy's one-second pause. */
#include <stdio.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

static const char menu_text[] =
    "===================================================================\n"
    "1 - Igrat v Ugadai chislo\n"
    "2 - Igrat v 21\n"
    "3 - Ispitat nechto osobennoe\n"
    "4 - Rasschitat' zatraty na Internet\n"
    "5 - Vihod\n"
    "-------------------------------------------------------------------\n";

int main(void) {
  time_t start = time(NULL);
  int tty_out = isatty(STDOUT_FILENO);
  struct termios original;
  int tty_in = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &original) == 0;
  char name[512];
  size_t n = 0;
  int c;

  fputs(tty_out ? "\x1b[H\x1b[2J\x1b[32mVvedite vashe imya:\x1b[m" : "Vvedite vashe imya:", stdout);
  fflush(stdout);
  while ((c = getchar()) != EOF && c != '\n')
    if (n + 1 < sizeof name) name[n++] = (char)c;
  name[n] = '\0';
  printf("\nPrivetstvuy %s!Vam dostupni sleduyshie servisy:\n", name);

  if (tty_in) {
    struct termios keys = original;
    keys.c_lflag &= (tcflag_t)~(ICANON | ECHO);
    keys.c_iflag &= (tcflag_t)~ICRNL;
    keys.c_cc[VMIN] = 1;
    keys.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &keys);
  }
  char date[32];
  strftime(date, sizeof date, "%a %b %d %H:%M:%S %Y\n", localtime(&start));
  for (;;) {
    int key;
    fputs(date, stdout);
    fputs(menu_text, stdout);
    fflush(stdout);
    key = getchar();
    if (key == EOF) break;
    if (tty_out)
      printf("\x1b[32m%c\x1b[m", key);
    else
      putchar(key);
    fflush(stdout);
    if (key == '5') break;
  }
  if (tty_in) tcsetattr(STDIN_FILENO, TCSANOW, &original);
  return 0;
}
