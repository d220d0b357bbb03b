// Writes, as JSON, what the page's tests know of the program from the
// terminal tests' own headers: the texts and the model's facts for the
// tests' moment. Run at build time (web_facts.json in the build tree, which
// the page's tests find through SERVISY_WEB_FACTS), so that they never keep
// copies of their own.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "generator_model.h"
#include "texts.h"

namespace {

std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string list(const std::vector<std::string>& items) {
  std::string out = "[";
  for (const auto& item : items) out += (out.size() > 1 ? ", " : "") + quoted(item);
  return out + "]";
}

// A text made from a template, as the two parts around what goes in.
std::string around(const std::string& made, const std::string& put) {
  std::size_t at = made.rfind(put);
  return list({made.substr(0, at), made.substr(at + put.size())});
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: servisy_web_facts OUT.json\n";
    return 2;
  }
  std::ofstream out(argv[1]);
  const std::time_t t = model::kBaseTime;
  const model::Game21 game = model::play_21(t, 1);
  const std::string put = "\x01";
  // Each a JSON value already.
  const std::vector<std::pair<const char*, std::string>> facts = {
      {"namePrompt", quoted(texts::kNamePrompt)},
      {"greetingAround", around(texts::greeting(put), put)},
      {"frozenDate", quoted(texts::kFrozenDate)},
      {"menuRows", list(texts::kMenuRows)},
      {"choiceError", quoted(texts::kChoiceError)},
      {"continuePrompt", quoted(texts::kContinue)},
      {"guessLine1", quoted(texts::kGuessLine1)},
      {"guessWon", quoted(texts::kGuessWon)},
      {"guessLostAround", around(texts::guess_lost(1), "1")},
      {"guessClosing", quoted(texts::kGuessClosing)},
      {"question", quoted(texts::kQuestion)},
      {"won21", quoted(texts::kWon21)},
      {"lost21", quoted(texts::kLost21)},
      {"leave", quoted(texts::kLeave)},
      {"warning", quoted(texts::kWarning)},
      {"instruction", quoted(texts::kInstruction)},
      {"reveal", quoted(texts::kReveal)},
      {"priceAsk", quoted(texts::kPriceAsk)},
      {"amountAsk", quoted(texts::kAmountAsk)},
      {"calcLeave", quoted(texts::kCalcLeave)},
      {"baseTime", std::to_string(t)},
      {"hiddenNumber", std::to_string(model::hidden_number(t))},
      {"game21StoppingAtTheFirstQuestion",
       "{\"player\": " + std::to_string(game.player) + ", \"computer\": " + std::to_string(game.computer) +
           ", \"questions\": " + std::to_string(game.questions()) + ", \"won\": " + (game.won() ? "true" : "false") +
           "}"},
  };
  out << "{\n";
  for (std::size_t i = 0; i < facts.size(); ++i)
    out << "  " << quoted(facts[i].first) << ": " << facts[i].second << (i + 1 < facts.size() ? ",\n" : "\n");
  out << "}\n";
  out.close();
  if (!out) {
    std::cerr << "servisy_web_facts: cannot write " << argv[1] << "\n";
    return 1;
  }
}
