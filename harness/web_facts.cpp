// Writes, as JSON, what the page's tests know of the program from the
// terminal tests' own headers: the texts and the model's facts for the
// tests' moment. Run at build time (harness/web/facts.json), so that the
// page's tests never keep copies of their own.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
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
  out << "{\n"
            << "  \"namePrompt\": " << quoted(texts::kNamePrompt) << ",\n"
            << "  \"greetingAround\": " << around(texts::greeting(put), put) << ",\n"
            << "  \"frozenDate\": " << quoted(texts::kFrozenDate) << ",\n"
            << "  \"menuRows\": " << list(texts::kMenuRows) << ",\n"
            << "  \"choiceError\": " << quoted(texts::kChoiceError) << ",\n"
            << "  \"continuePrompt\": " << quoted(texts::kContinue) << ",\n"
            << "  \"guessLine1\": " << quoted(texts::kGuessLine1) << ",\n"
            << "  \"guessWon\": " << quoted(texts::kGuessWon) << ",\n"
            << "  \"guessLostAround\": " << around(texts::guess_lost(1), "1") << ",\n"
            << "  \"guessClosing\": " << quoted(texts::kGuessClosing) << ",\n"
            << "  \"question\": " << quoted(texts::kQuestion) << ",\n"
            << "  \"won21\": " << quoted(texts::kWon21) << ",\n"
            << "  \"lost21\": " << quoted(texts::kLost21) << ",\n"
            << "  \"leave\": " << quoted(texts::kLeave) << ",\n"
            << "  \"warning\": " << quoted(texts::kWarning) << ",\n"
            << "  \"instruction\": " << quoted(texts::kInstruction) << ",\n"
            << "  \"reveal\": " << quoted(texts::kReveal) << ",\n"
            << "  \"priceAsk\": " << quoted(texts::kPriceAsk) << ",\n"
            << "  \"amountAsk\": " << quoted(texts::kAmountAsk) << ",\n"
            << "  \"calcLeave\": " << quoted(texts::kCalcLeave) << ",\n"
            << "  \"baseTime\": " << t << ",\n"
            << "  \"hiddenNumber\": " << model::hidden_number(t) << ",\n"
            << "  \"game21StoppingAtTheFirstQuestion\": {\"player\": " << game.player << ", \"computer\": "
            << game.computer << ", \"questions\": " << game.questions() << ", \"won\": " << (game.won() ? "true" : "false")
            << "}\n"
            << "}\n";
  out.close();
  if (!out) {
    std::cerr << "servisy_web_facts: cannot write " << argv[1] << "\n";
    return 1;
  }
}
