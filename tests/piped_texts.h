// The program's texts as written to a pipe, control bytes and all, for the
// tests that read its whole output (the end of input, bad input), and a
// text made a literal in a regular expression over that output.
#pragma once

#include <string>

#include "texts.h"

inline const std::string kMenuRule = texts::kBottomRule + "\n";
inline const std::string kLastChoice = texts::kChoices.back() + "\n";
inline const std::string kGuessPrompt = "\n\r->";
inline const std::string kGuessClosingBytes = "\n\r" + texts::kGuessClosing;
inline const std::string kCardsQuestion = "\n\a" + texts::kQuestion;
inline const std::string kCardsClosing = "\n" + texts::kLeave;
inline const std::string kTimerClosing = "\n" + texts::kReveal + "\n" + texts::kLeave;
inline const std::string kPricePrompt = "\n" + texts::kPriceAsk + "\n->";
inline const std::string kAmountPrompt = "\n" + texts::kAmountAsk + "\n->";
inline const std::string kCalcClosing = "\n" + texts::kCalcLeave;

inline std::string regex_literal(const std::string& text) {
  static const std::string special = "\\^$.|?*+()[]{}/";
  std::string out;
  for (char c : text) {
    if (special.find(c) != std::string::npos) out += '\\';
    out += c;
  }
  return out;
}
