// An independent model of the games' random generator and of the 21 deck,
// so that the tests know the hidden number and the cards for a start time
// without asking the program.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace model {

// 2026-12-22 10:00:00 UTC, the tests' one moment: the clock they freeze,
// the unit tables' seed and date, the session fuzzer's calendar.
inline constexpr std::time_t kBaseTime = 1797933600;

// srand keeps the low 16 bits of the seed; rand is the classic LCG.
class Generator {
 public:
  explicit Generator(std::time_t seed) : state_(static_cast<std::uint32_t>(seed) & 0xffffu) {}
  int next() {
    state_ = state_ * 22695477u + 1u;
    return static_cast<int>((state_ >> 16) & 0x7fffu);
  }

 private:
  std::uint32_t state_;
};

// The number the guessing game hides when it starts at time t.
inline int hidden_number(std::time_t t) { return Generator(t).next() % 10 + 1; }

// Four cards of each of 2, 3, 4, 6, 7, 8, 9, 10, 11; a value with no card
// left is drawn again.
class Deck {
 public:
  Deck() {
    left_.fill(0);
    for (int v : {2, 3, 4, 6, 7, 8, 9, 10, 11}) left_[static_cast<std::size_t>(v)] = 4;
  }
  int draw(Generator& g) {
    for (;;) {
      int v = g.next() % 10 + 2;
      auto& n = left_[static_cast<std::size_t>(v)];
      if (n > 0) {
        --n;
        return v;
      }
    }
  }

 private:
  std::array<int, 12> left_{};
};

struct Game21 {
  int player = 0;
  int computer = 0;
  std::vector<int> asked_at;  // the player's total shown with each question
  int questions() const { return static_cast<int>(asked_at.size()); }
  // The verdict: 21 wins and more loses, the player's total first, then the
  // computer's; otherwise the higher total wins, a tie is the computer's.
  bool won() const {
    if (player >= 21) return player == 21;
    if (computer >= 21) return computer > 21;
    return player > computer;
  }
  bool operator==(const Game21&) const = default;
};

// A game started at time t whose player answers "n" to question stop_at
// (1-based) and anything else before it; stop_at 0 never says "n".
// The same, dealt from `deck` as it is (the program fills its deck anew for
// every game; a deck left from an earlier game shows what a fault would do).
inline Game21 play_21(std::time_t t, int stop_at, Deck& deck) {
  Generator g(t);
  Game21 game;
  for (;;) {
    game.player += deck.draw(g);
    if (game.player < 21) game.computer += deck.draw(g);
    if (game.player >= 21 || game.computer >= 21) break;
    game.asked_at.push_back(game.player);
    if (game.questions() == stop_at) break;
  }
  return game;
}
inline Game21 play_21(std::time_t t, int stop_at) {
  Deck deck;
  return play_21(t, stop_at, deck);
}

// The first start time from kBaseTime on (every seed is within 65536 s)
// that satisfies the condition.
inline std::time_t find_time(const std::function<bool(std::time_t)>& wanted) {
  for (std::time_t t = kBaseTime; t < kBaseTime + 65536; ++t)
    if (wanted(t)) return t;
  throw std::logic_error("no start time gives the case");
}

inline std::tm utc(std::time_t t) {
  std::tm tm{};
  gmtime_r(&t, &tm);
  return tm;
}

// The absolute form that libfaketime takes (the child runs with TZ=UTC).
inline std::string faketime_at(std::time_t t) {
  std::tm tm = utc(t);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
  return text;
}

// The menu's date line for time t.
inline std::string date_line(std::time_t t) {
  std::tm tm = utc(t);
  char text[32];
  std::strftime(text, sizeof text, "%a %b %d %H:%M:%S %Y\n", &tm);
  return text;
}

}  // namespace model
