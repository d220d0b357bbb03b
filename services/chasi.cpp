// The countdown joke: it threatens the computer's data, counts, and owns up.
// It only writes text and reads keys.
#include <cstdint>

#include "console/console.h"
#include "console/streams.h"
#include "services/services.h"

namespace servisy {

void Chasi() {
  std::int16_t min, sec;

  clrscr();
  _setcursortype(0);
  printf("\nDannie na vashem komputere budut unichtogeni cherez 30 sec.\n");
  printf("Chtobi ostanovit taimer hagmite lubuu klavishu");
  for (min = 0; min < 3; ++min) {
    for (sec = 0; sec < 60; ++sec) {
      delay(1000);
      gotoxy(1, 3);
      printf("\n%i:%2i\n", min, sec);
      if (kbhit()) break;
    }
    if (kbhit()) break;  // the key stays for the read below
  }
  _setcursortype(2);
  getch();
  printf("\nIspugalsa?Shutka bI bI :)");
  printf("\nDlya vihoda nagmite <ENTER>");
  getch();
}

}  // namespace servisy
