// The program's texts as a screen row shows them, from harness/texts.h.
import { facts } from './facts.mjs';

export const {
  namePrompt, frozenDate, menuRows, choiceError, continuePrompt, guessLine1, guessWon, guessClosing, question,
  won21, lost21, leave, warning, instruction, reveal, priceAsk, amountAsk, calcLeave,
} = facts;
export const greeting = (name) => facts.greetingAround.join(name);
export const guessLost = (n) => facts.guessLostAround.join(String(n));

// The page's own words, not the program's.
export const endedText = 'The program has ended.';
