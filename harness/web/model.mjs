// The games' facts for the tests' moment, from harness/generator_model.h:
// the number hidden and a game of 21 whose player answers "n" at once.
import { facts } from './facts.mjs';

export const { baseTime, hiddenNumber } = facts;
export const game21 = facts.game21StoppingAtTheFirstQuestion;
