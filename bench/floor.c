/* The least a C program can do to show servisy's opening: the name prompt,
 * the greeting, the date line and the menu, then one key with its echo.
 * The benchmark measures servisy against it, so it does the same work the
 * plain way: C stdio, one read per key, no console layer, no signal
 * handlers, no C++ runtime.
 *
 * Through pipes its output is servisy's byte for byte. On a terminal it
 * reads the keys one at a time, echoes each in green as servisy does, and
 * shows the menu again after any key but 5, so that key echoes can be
 * timed against it without servisy's one-second pause. There, key 1 reads
 * numbers digit by digit at a "->" prompt, echoing each, as servisy's
 * guessing game does, and key 3 counts the seconds as servisy's countdown
 * does: a second's sleep, one write of the tick, a look for a key. */
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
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

static void echo_key(int key) {
  printf("\x1b[32m%c\x1b[m", key);
  fflush(stdout);
}

/* Three numbers, each read key by key and echoed until Enter; then a key
 * to close. */
static void guess(void) {
  unsigned hidden = (unsigned)(rand() % 10 + 1);
  unsigned number = 0;
  int attempt;
  fputs("\x1b[H\x1b[2J\x1b[32m\n\r Kampyter zadumal chislo ot 1 do 10\n\r"
        "Vi dolgni ugadat ego za 3 popitki.\x1b[m", stdout);
  for (attempt = 0; attempt < 3; ++attempt) {
    int key;
    fputs("\x1b[32m\n\r->\x1b[m", stdout);
    fflush(stdout);
    number = 0;
    while ((key = getchar()) != EOF && key != '\r') {
      echo_key(key);
      number = number * 10 + (unsigned)(key - '0');
    }
    if (key == EOF) return;
    fputs("\r", stdout);
    if (number == hidden) break;
  }
  fputs("\n\r Dlya zaversheniya nazmi lybyy knopky...", stdout);
  fflush(stdout);
  getchar();
}

static int key_waits(void) {
  struct pollfd in = {STDIN_FILENO, POLLIN, 0};
  return poll(&in, 1, 0) > 0;
}

/* Up to three minutes of ticks, stopped by a key; then a key to close. */
static void countdown(void) {
  const struct timespec second = {1, 0};
  int min, sec, stopped = 0;
  fputs("\x1b[H\x1b[2J\x1b[?25l\nDannie na vashem komputere budut unichtogeni cherez 30 sec.\n"
        "Chtobi ostanovit taimer hagmite lubuu klavishu", stdout);
  fflush(stdout);
  for (min = 0; min < 3 && !stopped; ++min) {
    for (sec = 0; sec < 60 && !stopped; ++sec) {
      nanosleep(&second, NULL);
      printf("\x1b[3;1H\n%i:%2i\n", min, sec);
      fflush(stdout);
      stopped = key_waits();
    }
  }
  fputs("\x1b[?25h", stdout);
  fflush(stdout);
  getchar();
  fputs("\nIspugalsa?Shutka bI bI :)\nDlya vihoda nagmite <ENTER>", stdout);
  fflush(stdout);
  getchar();
}

int main(void) {
  time_t start = time(NULL);
  int tty_out = isatty(STDOUT_FILENO);
  struct termios original;
  int tty_in = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &original) == 0;
  char name[512];
  size_t n = 0;
  int c;

  /* Each showing one write, as servisy makes it: the least a terminal's
   * line buffering would split. */
  if (tty_out) setvbuf(stdout, NULL, _IOFBF, BUFSIZ);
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
  srand((unsigned)start);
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
      echo_key(key);
    else
      putchar(key);
    fflush(stdout);
    if (key == '5') break;
    if (tty_in && key == '1') guess();
    if (tty_in && key == '3') countdown();
  }
  if (tty_in) tcsetattr(STDIN_FILENO, TCSANOW, &original);
  return 0;
}
