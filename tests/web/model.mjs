// The games' generator and the 21 deck, modelled apart from the program as
// tests/generator_model.h models them for the terminal tests, so that a
// test knows the hidden number and the cards for a start time.

// 2026-12-22 10:00:00 UTC, the tests' usual frozen clock.
export const baseTime = 1797933600;

// srand keeps the low 16 bits of the seed; rand is the classic LCG.
export function generator(seed) {
  let state = seed & 0xffff;
  return () => {
    state = (Math.imul(state, 22695477) + 1) >>> 0;
    return (state >>> 16) & 0x7fff;
  };
}

export function hiddenNumber(t) {
  return generator(t)() % 10 + 1;
}

// A game of 21 started at t whose player answers "n" to question stopAt
// (1-based; 0 never).
export function play21(t, stopAt) {
  const rand = generator(t);
  const left = new Array(12).fill(0);
  for (const v of [2, 3, 4, 6, 7, 8, 9, 10, 11]) left[v] = 4;
  const draw = () => {
    for (;;) {
      const v = rand() % 10 + 2;
      if (left[v] > 0) {
        --left[v];
        return v;
      }
    }
  };
  const game = { player: 0, computer: 0, questions: 0 };
  for (;;) {
    game.player += draw();
    if (game.player < 21) game.computer += draw();
    if (game.player >= 21 || game.computer >= 21) break;
    ++game.questions;
    if (game.questions === stopAt) break;
  }
  game.won = game.player === 21 || (game.player < 21 && game.player > game.computer) || game.computer > 21;
  return game;
}
