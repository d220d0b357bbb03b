// The program's texts as the tests expect them, each written down once:
// the words of a line (what a screen row shows), without the control bytes
// around them unless the name says "Bytes".
#pragma once

#include <string>
#include <vector>

#include "generator_model.h"

namespace texts {

// libfaketime clocks at the tests' one moment, model::kBaseTime: frozen
// (delays stay real), and running from it `speed` times as fast ("100",
// "0.001").
inline const std::string kFrozenClock = model::faketime_at(model::kBaseTime);
inline std::string clock_running(const std::string& speed) { return "@" + kFrozenClock + " x" + speed; }
inline const std::string kFastClock = clock_running("100");
// The menu's date line under kFrozenClock.
inline const std::string kFrozenDate = [] {
  std::string line = model::date_line(model::kBaseTime);
  line.pop_back();  // its "\n"
  return line;
}();

// Attributes reset and cursor shown: the last bytes on every way out.
inline const std::string kRelease = "\x1b[m\x1b[?25h";

// A tick of the countdown as its row shows it, in the first minute: "0: 5", "0:10".
inline std::string tick(int second) { return "0:" + std::string(second < 10 ? " " : "") + std::to_string(second); }

inline const std::string kNamePrompt = "Vvedite vashe imya:";
inline std::string greeting(const std::string& name) {
  return "Privetstvuy " + name + "!Vam dostupni sleduyshie servisy:";
}

// The menu under the date line: a rule, the five choices, a rule.
inline const std::string kTopRule(67, '=');
inline const std::vector<std::string> kChoices = {
    "1 - Igrat v Ugadai chislo", "2 - Igrat v 21", "3 - Ispitat nechto osobennoe",
    "4 - Rasschitat' zatraty na Internet", "5 - Vihod",
};
inline const std::string kBottomRule(67, '-');
inline const std::vector<std::string> kMenuRows = {kTopRule,    kChoices[0], kChoices[1], kChoices[2],
                                                   kChoices[3], kChoices[4], kBottomRule};
// kMenuRows as written to a pipe, each with its "\n".
inline std::string menu_bytes() {
  std::string out;
  for (const auto& row : kMenuRows) out += row + "\n";
  return out;
}

inline const std::string kChoiceError = "Nuzno vvodit nomer ot 1 do 4";
inline const std::string kChoiceErrorBytes = "\n\a\a\a" + kChoiceError + "\n";
inline const std::string kContinue = "Dlya prodolgeniya nazhmite lubyu klavishu";
inline const std::string kContinueBytes = "\n\r\a" + kContinue + "\n";

// Guess the number.
inline const std::string kGuessLine1 = " Kampyter zadumal chislo ot 1 do 10";
inline const std::string kGuessLine2 = "Vi dolgni ugadat ego za 3 popitki.";
inline const std::string kGuessWon = " Vi viigrali :) !";
inline std::string guess_lost(int n) { return " Vi proigraliKampyter zadumal chislo " + std::to_string(n); }
inline const std::string kGuessClosing = " Dlya zaversheniya nazmi lybyy knopky...";

// 21; kLeave closes the countdown too.
inline const std::string kDeal = "Igra v karti do horoshego ne dovedet!";
inline const std::string kQuestion = "Eshe karty?(Vvedite y ili n)";
inline const std::string kWon21 = "Vi Viigrali!";
inline const std::string kLost21 = "Vi proigrali! :(";
inline const std::string kLeave = "Dlya vihoda nagmite <ENTER>";

// The countdown.
inline const std::string kWarning = "Dannie na vashem komputere budut unichtogeni cherez 30 sec.";
inline const std::string kInstruction = "Chtobi ostanovit taimer hagmite lubuu klavishu";
inline const std::string kReveal = "Ispugalsa?Shutka bI bI :)";

// The cost calculator.
inline const std::string kPriceAsk = "Vvedite cenu za 1 Mb:";
inline const std::string kAmountAsk = "Vvedite kolichestvo Mb:";
inline const std::string kFree = "Vi nichego ne platite za Internet!";
inline const std::string kUnused = "Vi ne polzuetes Internetom!";
inline const std::string kCalcLeave = "Dly vihoda v glavnoe menu nagmite <ENTER>";

}  // namespace texts
