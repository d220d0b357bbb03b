// The program's texts as a screen row shows them (tests/texts.h has the
// same for the terminal tests).
export const namePrompt = 'Vvedite vashe imya:';
export const greeting = (name) => `Privetstvuy ${name}!Vam dostupni sleduyshie servisy:`;
export const frozenDate = 'Tue Dec 22 10:00:00 2026';
export const menuRows = [
  '='.repeat(67),
  '1 - Igrat v Ugadai chislo',
  '2 - Igrat v 21',
  '3 - Ispitat nechto osobennoe',
  "4 - Rasschitat' zatraty na Internet",
  '5 - Vihod',
  '-'.repeat(67),
];
export const choiceError = 'Nuzno vvodit nomer ot 1 do 4';
export const continuePrompt = 'Dlya prodolgeniya nazhmite lubyu klavishu';

export const guessLine1 = ' Kampyter zadumal chislo ot 1 do 10';
export const guessWon = ' Vi viigrali :) !';
export const guessLost = (n) => ` Vi proigraliKampyter zadumal chislo ${n}`;
export const guessClosing = ' Dlya zaversheniya nazmi lybyy knopky...';

export const question = 'Eshe karty?(Vvedite y ili n)';
export const won21 = 'Vi Viigrali!';
export const lost21 = 'Vi proigrali! :(';
export const leave = 'Dlya vihoda nagmite <ENTER>';

export const warning = 'Dannie na vashem komputere budut unichtogeni cherez 30 sec.';
export const instruction = 'Chtobi ostanovit taimer hagmite lubuu klavishu';
export const reveal = 'Ispugalsa?Shutka bI bI :)';

export const priceAsk = 'Vvedite cenu za 1 Mb:';
export const amountAsk = 'Vvedite kolichestvo Mb:';
export const calcLeave = 'Dly vihoda v glavnoe menu nagmite <ENTER>';

export const endedText = 'The program has ended.';
