// The same wide characters, marks and emoji in tmux, which keeps its own
// cells by the C library's width table: what the console's model counts
// must be what tmux shows, row for row and cursor for cursor.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "child.h"
#include "texts.h"

namespace {

// A tmux server of its own, 80x25, with servisy in its one pane.
class Tmux {
 public:
  // A socket of its own each time: a server just told to go may still be
  // there on the last one's.
  Tmux() : socket_("servisy-test-" + std::to_string(getpid()) + "-" + std::to_string(++made)) {
    run("new-session -d -x 80 -y 25 -e LANG=C.UTF-8 -e LC_ALL=C.UTF-8 \"exec '" SERVISY_BINARY "'\"");
  }
  ~Tmux() { run("kill-server"); }
  Tmux(const Tmux&) = delete;
  Tmux& operator=(const Tmux&) = delete;

  // The output of a tmux command, its arguments as a shell would take them.
  std::string run(const std::string& arguments) const {
    std::string command = "LANG=C.UTF-8 tmux -u -f /dev/null -L " + socket_ + " " + arguments + " 2>/dev/null";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
      std::array<char, 4096> chunk;
      while (std::size_t n = fread(chunk.data(), 1, chunk.size(), pipe)) out.append(chunk.data(), n);
      pclose(pipe);
    }
    return out;
  }
  void type(const std::string& text) const { run("send-keys -l -- '" + text + "'"); }
  void backspace(int n) const {
    for (int i = 0; i < n; ++i) run("send-keys BSpace");
  }
  std::vector<std::string> rows() const {
    std::vector<std::string> rows;
    std::string pane = run("capture-pane -p");
    for (std::size_t at = 0; at < pane.size();) {
      std::size_t end = pane.find('\n', at);
      if (end == std::string::npos) end = pane.size();
      std::string row = pane.substr(at, end - at);
      row.erase(row.find_last_not_of(' ') + 1);
      rows.push_back(row);
      at = end + 1;
    }
    rows.resize(25);
    return rows;
  }
  // The cursor, 1-based: column, row.
  std::pair<int, int> cursor() const {
    int x = 0, y = 0;
    std::sscanf(run("display -p '#{cursor_x} #{cursor_y}'").c_str(), "%d %d", &x, &y);
    return {x + 1, y + 1};
  }
  // Until the first two rows are these, or the patience is spent.
  bool await_rows(const std::string& first, const std::string& second) const {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(harness::kPatienceMs);
    while (std::chrono::steady_clock::now() < end) {
      auto r = rows();
      if (r[0] == first && r[1] == second) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

 private:
  static inline int made = 0;
  std::string socket_;
};

struct Case {
  const char* what;
  std::vector<std::pair<std::string, int>> typing;  // text typed, then that many Backspaces
  std::string first_row, second_row;
  std::pair<int, int> cursor;
};

TEST(Tmux, ShowsWideCharactersMarksAndEmojiWhereTheConsoleCountsThem) {
  const std::string p = texts::kNamePrompt;
  const int first = static_cast<int>(p.size()) + 1;
  std::string thirty;
  for (int i = 0; i < 30; ++i) thirty += "日";
  const Case cases[] = {
      {"wide characters", {{"日本語漢字", 2}, {"X", 0}}, p + "日本語X", "", {first + 7, 1}},
      {"emoji", {{"😀😁😂", 1}, {"X", 0}}, p + "😀😁X", "", {first + 5, 1}},
      {"marks", {{"e\u0301e\u0301e\u0301", 1}, {"X", 0}}, p + "e\u0301e\u0301X", "", {first + 3, 1}},
      {"a wide character past column 80", {{thirty + "語", 0}}, p + thirty, "語", {3, 2}},
      {"and erased again", {{thirty + "語", 1}, {"X", 0}}, p + thirty + "X", "", {1, 2}},
      // one erase, one cluster, whatever width tmux gives it
      {"a flag", {{"a🇷🇺", 1}, {"X", 0}}, p + "aX", "", {first + 2, 1}},
      {"a family", {{"a👩\u200d👩\u200d👧", 1}, {"X", 0}}, p + "aX", "", {first + 2, 1}},
      {"the rainbow flag", {{"a🏳\ufe0f\u200d🌈", 1}, {"X", 0}}, p + "aX", "", {first + 2, 1}},
      {"a heart with VS16", {{"a❤\ufe0f", 1}, {"X", 0}}, p + "aX", "", {first + 2, 1}},
      {"Hangul jamo", {{"a각", 1}, {"X", 0}}, p + "aX", "", {first + 2, 1}},
      {"a Devanagari conjunct", {{"aक\u094dष", 1}, {"X", 0}}, p + "aX", "", {first + 2, 1}},
      {"the darkest skin tone", {{"a👋🏿", 1}, {"X", 0}}, p + "aX", "", {first + 2, 1}},
      {"the line before the erased one stays", {{"👩\u200d💻ab", 2}, {"X", 0}}, p + "👩\u200d💻X", "", {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Tmux tmux;
    ASSERT_TRUE(tmux.await_rows(p, "")) << tmux.run("capture-pane -p");
    for (const auto& [text, erases] : c.typing) {
      tmux.type(text);
      tmux.backspace(erases);
    }
    ASSERT_TRUE(tmux.await_rows(c.first_row, c.second_row)) << tmux.run("capture-pane -p");
    if (c.cursor.first > 0) {
      EXPECT_EQ(tmux.cursor(), c.cursor);
    }
  }
}

}  // namespace
