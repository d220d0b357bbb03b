// The game of 21 against the computer, which takes a card whenever the
// player takes one and is still under 21.
#include <cstdint>

#include "console/console.h"
#include "console/streams.h"
#include "services/karta.h"
#include "services/services.h"

namespace servisy {

void Dvad() {
  std::int16_t igrok = 0, comp = 0;
  char otv;
  std::time_t t;

  for (int i = 2; i <= 11; ++i) koloda[i] = 4;
  koloda[5] = 0;
  srand(static_cast<unsigned>(time(&t)));
  printf("\nIgra v karti do horoshego ne dovedet!");

  for (;;) {
    igrok = static_cast<std::int16_t>(igrok + karta());
    if (igrok < 21) comp = static_cast<std::int16_t>(comp + karta());
    if (igrok >= 21 || comp >= 21) break;
    printf("\nU Vas %d", igrok);
    printf("\n\aEshe karty?(Vvedite y ili n)");
    otv = static_cast<char>(getchar());
    getchar();  // the line end after the answer
    if (otv == 'n') break;
  }

  if (igrok == 21 || (igrok < 21 && igrok > comp) || comp > 21)
    printf("\nVi Viigrali!");
  else
    printf("\nVi proigrali! :(");
  printf("\nU Vas %d", igrok);
  printf("\nU komputera %d", comp);
  printf("\nDlya vihoda nagmite <ENTER>");
  getch();
}

}  // namespace servisy
