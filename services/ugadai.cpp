// Guess the number: a number from 1 to 10, three attempts, no hints.
#include <cstdint>

#include "console/console.h"
#include "console/streams.h"
#include "services/services.h"

namespace servisy {

void Ugadai() {
  std::time_t t;
  std::int16_t comp, n, igrok = 0;

  srand(static_cast<unsigned>(time(&t)));
  comp = static_cast<std::int16_t>(rand() % 10 + 1);
  clrscr();
  cprintf("\n\r Kampyter zadumal chislo ot 1 do 10\n\r");
  cprintf("Vi dolgni ugadat ego za 3 popitki.");
  n = 0;
  do {
    cprintf("\n\r->");
    if (cscanf("%i", &igrok) != 1) {
      // No number: a miss. The rest of the entry is thrown away up to its
      // Enter, which stays pending as it does after a number, so the next
      // attempt (or the closing) waits for fresh keys.
      igrok = 0;
      int key = getch();
      while (key != '\r' && key != '\n') key = getche();
      ungetch(key);
    }
    ++n;
  } while (igrok != comp && n < 3);

  if (igrok == comp) {
    textcolor(132);
    cprintf("\n\r Vi viigrali :) !");
  } else {
    textcolor(2);
    cprintf("\n\r Vi proigrali");
    cprintf("Kampyter zadumal chislo %d", comp);
  }
  textcolor(7);
  cprintf("\n\r Dlya zaversheniya nazmi lybyy knopky...");
  getch();  // the key that ended the last number
  getch();
}

}  // namespace servisy
