// The least a C++ program can do to show servisy's opening: the name prompt,
// the greeting, the date line and the menu, then one key with its echo. The
// benchmark measures servisy against it, so it does the same work the plain
// way: C stdio, one read per key, no console layer, no signal handlers.
//
// Through pipes its output is servisy's byte for byte. On a terminal it
// reads the keys one at a time, echoes each in green as servisy does, and
// shows the menu again after any key but 5, so that key echoes can be timed
// against it without servisy's one-second pause.
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <string>

namespace {

constexpr const char* menu_text =
    "===================================================================\n"
    "1 - Igrat v Ugadai chislo\n"
    "2 - Igrat v 21\n"
    "3 - Ispitat nechto osobennoe\n"
    "4 - Rasschitat' zatraty na Internet\n"
    "5 - Vihod\n"
    "-------------------------------------------------------------------\n";

}  // namespace

int main() {
  std::time_t start = std::time(nullptr);
  bool tty_out = isatty(STDOUT_FILENO) != 0;
  termios original{};
  bool tty_in = isatty(STDIN_FILENO) != 0 && tcgetattr(STDIN_FILENO, &original) == 0;

  std::fputs(tty_out ? "\x1b[H\x1b[2J\x1b[32mVvedite vashe imya:\x1b[m" : "Vvedite vashe imya:", stdout);
  std::fflush(stdout);
  std::string name;
  for (int c = std::getchar(); c != EOF && c != '\n'; c = std::getchar()) name += static_cast<char>(c);
  std::printf("\nPrivetstvuy %s!Vam dostupni sleduyshie servisy:\n", name.c_str());

  if (tty_in) {
    termios keys = original;
    keys.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    keys.c_iflag &= static_cast<tcflag_t>(~ICRNL);
    keys.c_cc[VMIN] = 1;
    keys.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &keys);
  }
  char date[32];
  std::strftime(date, sizeof date, "%a %b %d %H:%M:%S %Y\n", std::localtime(&start));
  for (;;) {
    std::fputs(date, stdout);
    std::fputs(menu_text, stdout);
    std::fflush(stdout);
    int key = std::getchar();
    if (key == EOF) break;
    if (tty_out)
      std::printf("\x1b[32m%c\x1b[m", key);
    else
      std::putchar(key);
    std::fflush(stdout);
    if (key == '5') break;
  }
  if (tty_in) tcsetattr(STDIN_FILENO, TCSANOW, &original);
  return 0;
}
