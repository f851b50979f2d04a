// SPDX-License-Identifier: MIT
#include "platform/code_page.h"
#include "translate/settings.h"
#include "translate/translator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace quillmere::test {
namespace {

using std::chrono::milliseconds;

// The stand-in service started as a user starts it, with standard input at its end as in a
// script (or with no terminal to read from, as in the background of an interactive shell).
class FakeServiceProcess {
 public:
  FakeServiceProcess() {
    int out[2];
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    char* const argv[] = {const_cast<char*>(QUILLMERE_FAKE_SERVICE), nullptr};
    if (posix_spawn(&pid_, QUILLMERE_FAKE_SERVICE, &actions, nullptr, argv, environ) != 0) {
      pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    output_ = out[0];
  }
  ~FakeServiceProcess() {
    if (pid_ > 0 && !status_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (output_ >= 0) close(output_);
  }

  // The first line it prints, or empty when none comes.
  std::string firstLine() {
    std::string line;
    char c = 0;
    pollfd ready{output_, POLLIN, 0};
    while (poll(&ready, 1, 10000) == 1 && read(output_, &c, 1) == 1 && c != '\n') line += c;
    return line;
  }
  bool running() {
    if (!status_) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
    }
    return !status_;
  }
  // Its wait status once it has ended, waiting a while for that; nothing while it runs on.
  std::optional<int> endStatus() {
    for (int i = 0; i < 1000 && running(); ++i) std::this_thread::sleep_for(milliseconds(10));
    return status_;
  }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int output_ = -1;
  std::optional<int> status_;
};

TEST(FakeServiceProcess, ServesUntilSignalledWithoutReadingItsInputAndThenEndsCleanly) {
  for (const int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    FakeServiceProcess process;
    ASSERT_GT(process.pid(), 0);
    const std::string endpoint = process.firstLine();
    ASSERT_EQ(endpoint.rfind("http://127.0.0.1:", 0), 0u) << endpoint;

    for (int i = 0; i < 3; ++i) {
      Text translation;
      Text errorText;
      ASSERT_TRUE(TranslateText(Utf8ToGbk("用户"), translation, errorText,
                                {endpoint, settings::kAppId, settings::kSecretKey}))
          << errorText;
      EXPECT_EQ(translation, "user");
      std::this_thread::sleep_for(milliseconds(100));
    }
    EXPECT_TRUE(process.running());

    kill(process.pid(), signal);
    const std::optional<int> status = process.endStatus();
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status)) << *status;
    EXPECT_EQ(WEXITSTATUS(*status), 0);
  }
}

}  // namespace
}  // namespace quillmere::test
