// A failed read or write, told apart from the end of input: a message on
// standard error and status 1.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "expect.h"
#include "run_piped.h"

namespace {

// A failed write or read is not an end of input: the program says what
// failed in one line on standard error and ends with status 1, so that a
// script can tell a lost transcript from a good one.
TEST(Failures, AFailedWriteOrReadEndsWithAMessageAndStatus1) {
  struct Case {
    const char* name;
    std::string redirections;  // for the program, in sh
    std::string message;       // on standard error; "" for none
    int status;
  };
  const Case cases[] = {
      {"a full disk", ">/dev/full", "servisy: cannot write the output: No space left on device\n", 1},
      {"a closed output", ">&-", "servisy: cannot write the output: Bad file descriptor\n", 1},
      {"the input a directory", "</ >/dev/null", "servisy: cannot read the input: Is a directory\n", 1},
      {"a closed input", "<&- >/dev/null", "servisy: cannot read the input: Bad file descriptor\n", 1},
      {"the end of input is no failure", "</dev/null >/dev/null", "", 0},
      // as nohup leaves them: the line after the prompt, not at its end
      {"the output and the errors in one file", "</ >E 2>&1",
       "Vvedite vashe imya:\nservisy: cannot read the input: Is a directory\n", 1},
  };
  char dir_template[] = "/tmp/servisy-failures-XXXXXX";
  ASSERT_NE(mkdtemp(dir_template), nullptr);
  const std::string errors = std::string(dir_template) + "/stderr";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // No libfaketime here: its own files would take the closed descriptors.
    // E: the errors' file; standard error goes there unless told otherwise
    std::string redirections = c.redirections;
    if (std::size_t at = redirections.find('E'); at != std::string::npos) redirections.replace(at, 1, "'" + errors + "'");
    else redirections += " 2>'" + errors + "'";
    harness::Child child = harness::shell("exec '" SERVISY_BINARY "' " + redirections);
    harness::PipedRun run = harness::run_piped("Ivan\n5", {.child = child});
    ASSERT_FALSE(run.timed_out);
    expect_exit_code(run.status, c.status);
    std::ifstream said(errors);
    std::string text((std::istreambuf_iterator<char>(said)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, c.message);
  }
  std::remove(errors.c_str());
  rmdir(dir_template);
}

}  // namespace
