// A whole session through pipes, as in `printf ... | servisy | cat`: every
// service once, then 5. The expected bytes are built from the dialogue's
// texts and the generator model, so that any stray byte (an escape
// sequence, a lost echo, a reader that takes the wrong character) shows.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "generator_model.h"
#include "run_piped.h"

namespace {

// Builds the input and the output it must give, in step.
struct Transcript {
  std::time_t start;
  std::string in;
  std::string out;

  void menu(char key) {
    out += model::date_line(start);
    out += std::string(67, '=') + "\n";
    out += "1 - Igrat v Ugadai chislo\n";
    out += "2 - Igrat v 21\n";
    out += "3 - Ispitat nechto osobennoe\n";
    out += "4 - Rasschitat' zatraty na Internet\n";
    out += "5 - Vihod\n";
    out += std::string(67, '-') + "\n";
    in += key;
    out += key;  // the menu's key is echoed
  }
  void carry_on() {
    out += "\n\r\aDlya prodolgeniya nazhmite lubyu klavishu\n";
    in += ' ';
  }
  // A number typed key by key: every key is echoed, the line end too.
  void guess(const std::string& number) {
    out += "\n\r->";
    in += number + "\n";
    out += number + "\n";
  }
};

TEST(Scripted, AWholeSessionGivesExactlyTheDialogue) {
  // Two questions in 21, so that both answers are read.
  const std::time_t t = model::find_time([](std::time_t x) { return model::play_21(x, 2).questions() == 2; });
  SCOPED_TRACE("start " + model::faketime_at(t));
  Transcript s{t, "", ""};

  s.out += "Vvedite vashe imya:";
  s.in += "Ivan\n";
  s.out += "\nPrivetstvuy Ivan!Vam dostupni sleduyshie servisy:\n";

  // Guess: a miss, then the hidden number.
  const int n = model::hidden_number(t);
  s.menu('1');
  s.out += "\n\r Kampyter zadumal chislo ot 1 do 10\n\r";
  s.out += "Vi dolgni ugadat ego za 3 popitki.";
  s.guess(std::to_string(n % 10 + 1));
  s.guess(std::to_string(n));
  s.out += "\n\r Vi viigrali :) !";
  s.out += "\n\r Dlya zaversheniya nazmi lybyy knopky...";
  s.in += "q";  // the line end of the number is not the closing key
  s.carry_on();

  // 21: another card, then "n".
  const model::Game21 game = model::play_21(t, 2);
  s.menu('2');
  s.out += "\nIgra v karti do horoshego ne dovedet!";
  for (int k = 0; k < game.questions(); ++k) {
    s.out += "\nU Vas " + std::to_string(game.asked_at[static_cast<std::size_t>(k)]);
    s.out += "\n\aEshe karty?(Vvedite y ili n)";
    s.in += k + 1 == 2 ? "n\n" : "y\n";  // read as lines: no echo
  }
  s.out += game.player > game.computer ? "\nVi Viigrali!" : "\nVi proigrali! :(";
  s.out += "\nU Vas " + std::to_string(game.player);
  s.out += "\nU komputera " + std::to_string(game.computer);
  s.out += "\nDlya vihoda nagmite <ENTER>";
  s.in += "x";
  s.carry_on();

  // The countdown: the key already waiting stops it after the first second
  // and is used up; the next one closes.
  s.menu('3');
  s.out += "\nDannie na vashem komputere budut unichtogeni cherez 30 sec.\n";
  s.out += "Chtobi ostanovit taimer hagmite lubuu klavishu";
  s.out += "\n0: 0\n";
  s.in += "k\n";
  s.out += "\nIspugalsa?Shutka bI bI :)";
  s.out += "\nDlya vihoda nagmite <ENTER>";
  s.carry_on();

  // The calculator: one line each, then a key.
  s.menu('4');
  s.out += "\nVvedite cenu za 1 Mb:\n->";
  s.in += "2.5\n";
  s.out += "\nVvedite kolichestvo Mb:\n->";
  s.in += "3\n";
  s.out += "\nStoimost':7.50";
  s.out += "\nDly vihoda v glavnoe menu nagmite <ENTER>";
  s.in += "x";
  s.carry_on();

  s.menu('5');

  // Four closing pauses and the countdown's second are real.
  harness::PipedRun run = harness::run_piped(
      s.in, {.child = {.faketime = model::faketime_at(t)}, .timeout_ms = 30000});
  ASSERT_FALSE(run.timed_out) << run.output;
  EXPECT_EQ(run.output.find('\x1b'), std::string::npos);
  EXPECT_EQ(run.output, s.out);
  ASSERT_TRUE(WIFEXITED(run.status)) << "raw status " << run.status;
  EXPECT_EQ(WEXITSTATUS(run.status), 0);
}

}  // namespace
