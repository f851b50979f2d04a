// SPDX-License-Identifier: MIT
// Runs the loopback stand-in for the translation service until SIGINT or SIGTERM, so the tool
// can be tried without service credentials. Prints the endpoint to give the tool, then waits;
// it never reads its standard input, so it runs as well in the background of an interactive
// shell as from a script. A second argument delays each answer by that many milliseconds, as a
// slow service would:
//   quillmere_fake_service 18080 &
//   quillmere_fake_service 18080 150 &
//   cmake -B build-local -DQUILLMERE_ENDPOINT=http://127.0.0.1:18080/api/trans/vip/translate
#include "support/fake_translation_service.h"
#include "translate/settings.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <pthread.h>
#include <signal.h>
#include <string>
#include <thread>

int main(int argc, char* argv[]) {
  // Blocked before the server's threads start, so that they inherit the mask and the signals
  // wait for sigwait below: the server then stops between answers and the process ends cleanly.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);  // a client that goes away mid-answer costs that answer only

  const int port = argc > 1 ? std::atoi(argv[1]) : 0;
  const std::chrono::milliseconds delay(argc > 2 ? std::atoi(argv[2]) : 0);
  quillmere::test::FakeTranslationService service(quillmere::settings::kAppId,
                                                  quillmere::settings::kSecretKey, port);
  const std::string endpoint = service.endpoint();
  if (endpoint.empty()) {
    std::fprintf(stderr, "cannot listen on 127.0.0.1:%d\n", port);
    return 1;
  }
  // It runs for as long as the user likes: no record of the requests is kept.
  service.answerWith(
      [&service, delay](const quillmere::test::FakeTranslationService::Request& request) {
        service.forgetRequests();
        std::this_thread::sleep_for(delay);
        return quillmere::test::FakeTranslationService::dictionaryAnswer(request);
      });
  std::printf("%s\n", endpoint.c_str());
  std::fflush(stdout);

  int received = 0;
  sigwait(&stopSignals, &received);
  return 0;
}
