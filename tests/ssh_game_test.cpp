// The SSH game account as docs/ssh-game.md sets it up, with Debian's sshd
// on a loopback port and a throwaway account (tests/ssh_game.sh): played
// through `ssh -tt` in a pseudo-terminal as a visitor would.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <optional>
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

  // ssh -tt as the game's visitor, asking to run a command of its own.
  Child client(const std::string& command) const {
    // Nobody is there to answer a question, so the new host key is accepted unasked, remembered
    // nowhere, and its warning kept off the screen. With a command given, ssh asks for a terminal
    // only because of -tt.
    return Child{.argv = {"ssh", "-tt", "-i", dir_ + "/client_key", "-p", std::to_string(port_), "-o",
                          "StrictHostKeyChecking=no", "-o", "UserKnownHostsFile=/dev/null", "-o", "LogLevel=ERROR",
                          "-o", "BatchMode=yes", user_ + "@127.0.0.1", command}};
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
