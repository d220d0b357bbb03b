// Piped sessions that every build must answer with the same bytes and the
// same status as this machine's: the texts, the date, the random numbers of
// the same moment, the line ends, the number formats and their rounding.
#pragma once

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "generator_model.h"
#include "texts.h"

struct PipedCase {
  const char* name;
  std::string input;
  std::vector<std::pair<std::string, std::string>> env{};
  std::string clock = texts::kFrozenClock;  // libfaketime's
};

inline void PrintTo(const PipedCase& c, std::ostream* out) { *out << c.name; }

inline std::vector<PipedCase> piped_sessions() {
  return {
      {"every_service", "Ivan\n10\n0\n0\nkk2n\nkk3kkk412.5\n100\nkk7k5"},
      {"guesses_and_cards", "Ivan\n1\n5\n3\n8\nk2\ny\ny\nn\nk5\n"},
      {"cyrillic_name_and_wrong_choices", "Иван Петрович\n7\n0\nx\n5\n"},
      {"calculator_numbers", "Ivan\n4\n-1.5e2\n3\nk4\n0\n7\nk4\nabc\n5\n"},
      // a float's product, rounded as a float: cents that show it, and
      // a product past the largest float
      {"calculator_rounding", "Ivan\n4\n16.04\n5000\nk4\n16.13 5000\nk4\n1234.56 10000\nk4\n1e39 2\nk4\n"
                              "16777217.0000001 1\nk5\n"},
      {"the_joke_stopped_at_once", "Ivan\n3x\n\n5\n"},
      {"end_of_input_at_the_name", ""},
      {"end_of_input_in_a_game", "Ivan\n1\n5\n"},
      // the date in local time: wine's C library reads TZ in its own
      // form, which this one shares with POSIX
      {"local_time", "Ivan\n5\n", {{"TZ", "JST-9"}}},
      // past 2038: the date line and the seed of the games
      {"after_2038", "Ivan\n1\n5\n3\n8\nk2\nn\nk5\n", {}, model::faketime_at(2240611200)},
      {"a_long_name", std::string(600, 'a') + "\n5\n"},
      // a file written on Windows: its bytes as they are, read raw
      {"crlf_line_ends", "Ivan\r\n4\r\n2.5\r\n4\r\n\r\nx4\r\n1e3\r\n2\r\nk5\r\n"},
  };
}
