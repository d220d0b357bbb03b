#include "menu/menu.h"

#include "console/console.h"
#include "console/streams.h"
#include "services/services.h"

namespace servisy {

void menu() {
  std::time_t lt;
  char fl[255];
  char n;

  time(&lt);  // the date line shows this moment for the whole run
  clrscr();
  textcolor(2);
  cprintf("Vvedite vashe imya:");
  gets(fl);
  printf("\nPrivetstvuy %s!Vam dostupni sleduyshie servisy:\n", fl);

  do {
    printf("%s", ctime(&lt));
    puts("===================================================================");
    puts("1 - Igrat v Ugadai chislo");
    puts("2 - Igrat v 21");
    puts("3 - Ispitat nechto osobennoe");
    puts("4 - Rasschitat' zatraty na Internet");
    puts("5 - Vihod");
    puts("-------------------------------------------------------------------");
    n = static_cast<char>(getche());
    switch (n) {
      case '1': Ugadai(); break;
      case '2': Dvad(); break;
      case '3': Chasi(); break;
      case '4': Inter(); break;
      case '5': break;
      default: puts("\n\a\a\aNuzno vvodit nomer ot 1 do 4");
    }
    if (n != '5') {
      delay(1000);
      puts("\n\r\aDlya prodolgeniya nazhmite lubyu klavishu");
      getch();
    }
  } while (n != '5');
}

}  // namespace servisy

namespace servisy {

int run() {
  console_start();
  try {
    menu();
  } catch (const session_over&) {
    // end of input, or nobody reads the output: end as entry 5 does
  }
  return console_end();
}

}  // namespace servisy
