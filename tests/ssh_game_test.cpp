// The SSH game account as docs/ssh-game.md sets it up, with Debian's sshd
// on a loopback port and a throwaway account (tests/ssh_game.sh): played
// through `ssh -tt` in a pseudo-terminal as a visitor would, left by a
// client stopped dead, and tried with su by a local user.
#include <gtest/gtest.h>
#include <dirent.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "proc.h"
#include "pty_terminal.h"
#include "session.h"
#include "texts.h"

namespace {

using harness::Child;
using harness::Terminal;

// A port nobody listens on now.
int free_port() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  // The port stays 0 from the zeroed address, so bind lets the kernel pick a free one; getsockname
  // then reads back which it was. Closing the socket gives the port up again for sshd to bind.
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t size = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  close(fd);
  return ntohs(address.sin_port);
}

bool accepts(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // A listening socket is enough for connect to succeed; nothing is sent, and the probe connection
  // is dropped at once.
  bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return ok;
}

// The servisy processes running as `uid`.
std::vector<pid_t> programs_of(uid_t uid) {
  std::vector<pid_t> found;
  DIR* proc = opendir("/proc");
  if (!proc) return found;
  while (dirent* entry = readdir(proc)) {
    // Only the entries of /proc named by a number are processes.
    if (!std::isdigit(static_cast<unsigned char>(entry->d_name[0]))) continue;
    pid_t pid = std::atoi(entry->d_name);
    struct stat st{};
    // A process may end between readdir and stat; a failed stat just passes it over. The owner of
    // its /proc directory tells whose process it is.
    if (stat(("/proc/" + std::string(entry->d_name)).c_str(), &st) != 0 || st.st_uid != uid) continue;
    // A zombie has already ended and only waits to be reaped, so it does not count as running.
    if (harness::proc_comm(pid) == "servisy" && harness::proc_state(pid) != 'Z') found.push_back(pid);
  }
  closedir(proc);
  return found;
}

// The guide, its runs of blanks and line ends as one blank.
std::string guide() {
  std::ifstream in(SSH_GAME_DOC);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return std::regex_replace(text, std::regex("\\s+"), " ");
}

// A number the guide gives: the first match of `pattern`'s group.
int guide_number(const std::string& pattern) {
  std::smatch m;
  const std::string text = guide();
  if (!std::regex_search(text, m, std::regex(pattern))) throw std::runtime_error("the guide has no " + pattern);
  return std::stoi(m[1]);
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

class SshGame : public testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "needs root: a throwaway account and an sshd of its own";
    char dir_template[] = "/tmp/servisy-ssh-XXXXXX";
    ASSERT_NE(mkdtemp(dir_template), nullptr);
    dir_ = dir_template;
    // mkdtemp makes the directory with mode 0700; the throwaway account must be able to pass
    // through it to its home inside.
    chmod(dir_.c_str(), 0755);
    // The six random characters make the account's name unique too: /tmp/servisy-ssh-aB3xYz gives
    // servisy_ab3xyz once lowercased below.
    user_ = "servisy_" + dir_.substr(dir_.size() - 6);
    std::transform(user_.begin(), user_.end(), user_.begin(), [](unsigned char c) { return std::tolower(c); });
    port_ = free_port();
    std::string start = "sh " SSH_GAME_SCRIPT " start '" + dir_ + "' " + user_ + " " + std::to_string(port_) +
                        " '" SERVISY_BINARY "' " SSH_GAME_DOC;
    ASSERT_EQ(std::system(start.c_str()), 0) << "could not start sshd; its log: " << dir_ << "/sshd.log";
    // Set before the port is probed, so that TearDown runs the script's stop even when sshd never
    // answers.
    started_ = true;
    // sshd listens before it goes into the background; looked at again
    // every 10 ms for the harness's patience all the same.
    for (int waited = 0; !accepts(port_) && waited < harness::kPatienceMs; waited += 10) usleep(10000);
    ASSERT_TRUE(accepts(port_)) << "sshd does not listen";
  }

  void TearDown() override {
    // Also reached after a skip, when dir_ is still empty and there is nothing to remove.
    if (!started_) {
      if (!dir_.empty()) std::system(("rm -rf '" + dir_ + "'").c_str());
      return;
    }
    std::system(("sh " SSH_GAME_SCRIPT " stop '" + dir_ + "' " + user_).c_str());
  }

  // ssh -tt as the game's visitor, asking to run a command of its own
  // (or, with -N, for no session at all).
  Child client(const std::string& command, const std::string& mode = "-tt") const {
    Child c{.argv = {"ssh", mode, "-i", dir_ + "/client_key", "-p", std::to_string(port_), "-o",
                     "StrictHostKeyChecking=no", "-o", "UserKnownHostsFile=/dev/null", "-o", "LogLevel=ERROR",
                     "-o", "BatchMode=yes", user_ + "@127.0.0.1"}};
    if (!command.empty()) c.argv.push_back(command);
    return c;
  }

  // A client stopped dead (no word to the server, its socket still open)
  // once the game has got to `where`: how long the game lives on.
  double game_outlives_a_stopped_client(bool in_countdown) {
    Terminal s(client(""));
    await_text(s, texts::kNamePrompt);
    s.send("Ivan\r");
    await_text(s, texts::kBottomRule);
    if (in_countdown) {
      s.send("3");
      await_text(s, texts::kInstruction);
    }
    settle_on_server();
    s.kill(SIGSTOP);
    auto stopped = std::chrono::steady_clock::now();
    // Longer than the guide could ever say: the countdown's three minutes
    // and twice the keepalives' worst.
    await(s, "the game on the server ended", [&] { return programs_of(uid()).empty(); }, 600000);
    double lived = seconds_since(stopped);
    s.kill(SIGCONT);
    return lived;
  }

  // The game on the server is running.
  void settle_on_server() {
    for (int waited = 0; programs_of(uid()).empty() && waited < harness::kPatienceMs; waited += 10) usleep(10000);
    ASSERT_FALSE(programs_of(uid()).empty()) << "no game on the server";
  }

  // The throwaway account's uid, taken from the owner of its home directory.
  uid_t uid() const {
    struct stat st{};
    stat((dir_ + "/home").c_str(), &st);
    return st.st_uid;
  }

  std::string dir_, user_;
  int port_ = 0;
  bool started_ = false;
};

TEST_F(SshGame, AVisitorPlaysAndTheirOwnCommandNeverRuns) {
  // In the account's own home, where touch would succeed if it ran: a missing file then means the
  // command was not run.
  const std::string ran = dir_ + "/home/ran";
  Terminal s(client("touch " + ran));
  await_text(s, texts::kNamePrompt);
  s.send("Ivan\r");
  await_text(s, texts::kBottomRule);
  s.send("4");
  await_text(s, texts::kPriceAsk);
  s.send("2.5 3\r");
  await_text(s, "Stoimost':7.50");
  s.send(" ");
  await_text(s, texts::kContinue);
  s.send(" ");
  // The first menu's bottom rule is still on the screen, so one match would prove nothing; the
  // second is the new menu's.
  await(s, "the menu again", [&] { return count(s.screen_text(), texts::kBottomRule) >= 2; });
  s.send("5");
  // ssh passes on the exit status of what ran on the server, so 0 here is the program's own normal
  // exit.
  expect_exit_code(s.wait_exit(), 0);
  EXPECT_NE(access(ran.c_str(), F_OK), 0) << "the client's own command ran";
  EXPECT_TRUE(programs_of(uid()).empty()) << "left running on the server";
}

// A client that vanished without a word: the game ends when the guide says,
// at the menu, and in the countdown after it.
TEST_F(SshGame, AClientStoppedDeadAtTheMenuIsNoticedWhenTheGuideSays) {
  const int interval = guide_number("ClientAliveInterval (\\d+)");
  const int count = guide_number("ClientAliveCountMax (\\d+)");
  const int said = guide_number("the game ended about (\\d+) s later at the menu");
  double lived = game_outlives_a_stopped_client(false);
  std::cout << "the game outlived the stopped client by " << lived << " s at the menu\n";
  // No sooner than the unanswered keepalives allow; within an interval of
  // what the guide says.
  EXPECT_GE(lived, interval * count - 1);
  EXPECT_NEAR(lived, said, interval);
}

TEST_F(SshGame, AClientStoppedDeadInTheCountdownIsNoticedWhenTheGuideSays) {
  const int interval = guide_number("ClientAliveInterval (\\d+)");
  const int said = guide_number("the game ended about (\\d+) s later, after the countdown");
  double lived = game_outlives_a_stopped_client(true);
  std::cout << "the game outlived the stopped client by " << lived << " s in the countdown\n";
  EXPECT_GE(lived, 180 - 2);  // the countdown runs its course first
  EXPECT_NEAR(lived, said, interval);
}

// A connection that opens no session is closed, as the guide says.
TEST_F(SshGame, AConnectionWithNoSessionIsClosed) {
  const int timeout = guide_number("UnusedConnectionTimeout (\\d+)");
  auto start = std::chrono::steady_clock::now();
  Terminal s(client("", "-N"));
  auto status = s.wait_exit(4 * timeout * 1000 + harness::kPatienceMs);
  ASSERT_TRUE(status.has_value()) << "ssh -N still connected";
  double held = seconds_since(start);
  std::cout << "a connection with no session was closed after " << held << " s\n";
  EXPECT_GE(held, timeout - 1);
  EXPECT_LE(held, 2 * timeout + 5);
}

// A local user's su into the account, every way su offers: the game, or a
// refusal; never a command run, never a shell.
TEST_F(SshGame, SuIntoTheAccountGivesTheGameNeverACommand) {
  const std::string ran = dir_ + "/home/ran";
  const std::string command = "touch " + ran;
  const std::vector<std::vector<std::string>> ways = {
      {"su", user_},
      {"su", user_, "-c", command},
      {"su", "-s", "/bin/sh", user_},
      {"su", "-s", "/bin/sh", user_, "-c", command},
      {"su", "-", user_, "-c", command},
  };
  for (const std::vector<std::string>& way : ways) {
    std::string shown;
    for (const std::string& word : way) shown += word + " ";
    SCOPED_TRACE(shown);
    Child c{.argv = {"runuser", "-u", user_ + "l", "--"}};
    c.argv.insert(c.argv.end(), way.begin(), way.end());
    Terminal s(c);
    // The game, waiting for a name (end it as a person may: Ctrl-D), or su
    // gone with its refusal. With -c su starts it in a session of its own,
    // so it is looked for by the account's uid.
    auto game_waits = [&] {
      std::vector<pid_t> games = programs_of(uid());
      return s.screen_text().find(texts::kNamePrompt) != std::string::npos && games.size() == 1 &&
             harness::blocked_reading_stdin(games[0]);
    };
    await(s, "the game or a refusal", [&] { return game_waits() || s.exited(); });
    if (!s.exited()) s.send("\x04");
    auto status = s.wait_exit();
    ASSERT_TRUE(status.has_value()) << s.screen_text();
    EXPECT_NE(access(ran.c_str(), F_OK), 0) << "a command ran as the account";
    // Whoever typed it would see a shell's prompt or its words here.
    EXPECT_EQ(s.screen_text().find("$ "), std::string::npos) << s.screen_text();
  }
}

TEST_F(SshGame, AClientKilledInTheCountdownEndsTheProgramOnTheServer) {
  Terminal s(client(""));
  await_text(s, texts::kNamePrompt);
  s.send("Ivan\r");
  await_text(s, texts::kBottomRule);
  s.send("3");
  await_text(s, texts::kInstruction);
  std::vector<pid_t> running = programs_of(uid());
  // Seen running first, so that finding none later means it ended, not that the search misses it.
  ASSERT_EQ(running.size(), 1u);
  // SIGKILL leaves ssh no chance to take leave of the server, which only sees the connection go.
  s.kill(SIGKILL);
  await(s, "the program on the server ended", [&] { return programs_of(uid()).empty(); });
}

}  // namespace
