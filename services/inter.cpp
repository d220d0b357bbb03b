// The cost of Internet traffic: a price per megabyte times the megabytes.
#include "console/console.h"
#include "console/streams.h"
#include "services/services.h"

namespace servisy {
namespace {

// An entry with no number counts as 0 and the rest of its line is dropped,
// so that the next prompt waits for a new line instead of failing on the
// same characters again.
void read_amount(float* value) {
  if (scanf("%f", value) == 1) return;
  *value = 0;
  while (getchar() != '\n') {
  }
}

}  // namespace

void Inter() {
  float cena, kol, summ;

  printf("\nVvedite cenu za 1 Mb:");
  printf("\n->");
  read_amount(&cena);
  printf("\nVvedite kolichestvo Mb:");
  printf("\n->");
  read_amount(&kol);
  summ = cena * kol;
  if (cena == 0) {
    printf("\nVi nichego ne platite za Internet!");
    if (kol == 0) printf("\nVi ne polzuetes Internetom!");
  }
  printf("\nStoimost':%.2f", static_cast<double>(summ));
  printf("\nDly vihoda v glavnoe menu nagmite <ENTER>");
  getch();
}

}  // namespace servisy
