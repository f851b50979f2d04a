// SPDX-License-Identifier: MIT
// A session of the tool as a user has it: the real window, set up as the program sets it up, in
// a process of its own started afresh, typed into keystroke by keystroke from a moment after it
// shows, at a typist's pace and then back to back, until 1 000 translations have gone to the
// loopback server, where connecting costs 20 ms.
// Beside it, the bare Qt program started the same way. Prints the first translation after
// start-up against a later one, and the peak resident memory of both processes, beside the goals.
// Exits with 1 when a translation failed.
//
//   quillmere_session [--sessions N]
//   quillmere_session --session ENDPOINT [--cold]     one session; what the above starts
//
// A session warms the connection to the service once the window shows, as the program does;
// --cold leaves it cold, for comparison.

#include "app/after_first_paint.h"
#include "app/exchange_thread.h"
#include "app/main_window.h"
#include "app/translation_cache.h"
#include "child_process.h"
#include "http/http_request.h"
#include "loopback_server.h"
#include "program_launch.h"
#include "report_row.h"
#include "translate/engine.h"
#include "translate/translator.h"
#include "window_watch.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QString>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kTranslations = 1000;
constexpr int kDefaultSessions = 9;
constexpr auto kConnectDelay = 20ms;
// A user's first keystroke comes this long after the window appears, at the soonest, and a fast
// typist's keystrokes this long after one another. The first translation after start-up is
// measured against later ones typed at that pace: after a pause, any translation finds the
// processor's caches cold, which costs it several times what one right after another costs.
constexpr int kKeystrokeMilliseconds = 100;
// Keystrokes typed at that pace after the first; the rest of the session is typed back to back.
constexpr int kPacedKeystrokes = 20;
constexpr auto kSessionTimeout = 120s;
constexpr double kGoalFirstRatio = 1.2;
constexpr double kGoalExtraMiB = 5;
// What is typed, one character per keystroke; the box is emptied (one more change) whenever it
// holds this many characters.
constexpr std::string_view kTyped = "get user name ";
constexpr int kLongestSource = 40;
constexpr std::string_view kReportPrefix = "session:";

// One keystroke into the source box: a character typed, or the box emptied when it is full.
void typeOneKey(MainWindow& window, int keystroke) {
  EditBox& box = *window.编辑框_欲翻译文本;
  if (box.toPlainText().size() >= kLongestSource) {
    box.clear();
    return;
  }
  box.insertPlainText(QString(QChar(kTyped[static_cast<std::size_t>(keystroke) % kTyped.size()])));
}

void processEventsFor(int milliseconds) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < milliseconds) {
    QApplication::processEvents(QEventLoop::AllEvents,
                                static_cast<int>(milliseconds - timer.elapsed()));
  }
}

// What one session reports on standard error, in one line, for the process that started it.
struct SessionReport {
  double firstSeconds = 0;
  double pacedSeconds = 0;       // the median of the later translations typed at a typist's pace
  double backToBackSeconds = 0;  // the median of those typed one right after another
  double setUpMiB = 0;           // the peak just before the first keystroke
  int failures = 0;

  std::string line() const {
    std::ostringstream text;
    text << kReportPrefix << ' ' << firstSeconds << ' ' << pacedSeconds << ' ' << backToBackSeconds
         << ' ' << setUpMiB << ' ' << failures;
    return text.str();
  }
  static std::optional<SessionReport> read(std::string_view line) {
    if (!line.starts_with(kReportPrefix)) return std::nullopt;
    std::istringstream text{std::string(line.substr(kReportPrefix.size()))};
    SessionReport report;
    if (!(text >> report.firstSeconds >> report.pacedSeconds >> report.backToBackSeconds >>
          report.setUpMiB >> report.failures)) {
      return std::nullopt;
    }
    return report;
  }
};

// The tool's window as main() sets it up, with the warm connection the program opens once its
// window shows, translating through `endpoint`; typed into until 1 000 translations are made.
int runSession(int argc, char* argv[], const std::string& endpoint, bool warm) {
  QApplication application(argc, argv);
  RegisterCacheCleanUp();
  TranslationSettings settings = CompiledInSettings();
  settings.engine = Engine::kService;
  settings.endpoint = endpoint;
  ExchangeThread exchanges;
  Translator translator(settings, exchanges.runner());
  SessionReport report;
  std::vector<double> seconds;
  MainWindow window([&](const Text& source, Text& translation, Text& errorText,
                        TranslationReport& translationReport) {
    const Clock::time_point start = Clock::now();
    const bool ok = translator.Translate(source, translation, errorText, translationReport);
    seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    if (!ok) ++report.failures;
    return ok;
  });
  RunAfterFirstPaint(window, [&exchanges, &settings, warm] {
    InitializeTranslation();
    exchanges.post(InitializeTranslation);
    if (warm) WarmServiceConnection(exchanges, settings);
  });
  window.show();
  processEventsFor(kKeystrokeMilliseconds);
  report.setUpMiB = statusMiB("VmHWM").value_or(0);
  for (int keystroke = 0; seconds.size() < kTranslations; ++keystroke) {
    if (keystroke > 0 && keystroke <= kPacedKeystrokes) processEventsFor(kKeystrokeMilliseconds);
    typeOneKey(window, keystroke);
    QApplication::processEvents();
  }
  const auto paced = seconds.begin() + 1;
  const auto backToBack = paced + kPacedKeystrokes;
  report.firstSeconds = seconds.front();
  report.pacedSeconds = median(std::vector<double>(paced, backToBack));
  report.backToBackSeconds = median(std::vector<double>(backToBack, seconds.end()));
  std::fprintf(stderr, "%s\n", report.line().c_str());
  return report.failures == 0 ? 0 : 1;
}

struct Session {
  SessionReport report;
  double peakMiB;
};

std::optional<Session> startSession(const std::string& endpoint, bool warm,
                                    const std::string& platformVariable) {
  std::vector<std::string> arguments{"--session", endpoint};
  if (!warm) arguments.emplace_back("--cold");
  std::optional<ChildProcess> child =
      ChildProcess::start("/proc/self/exe", arguments, {platformVariable});
  if (!child) {
    std::fprintf(stderr, "cannot start a session\n");
    return std::nullopt;
  }
  const std::optional<ChildProcess::Exit> exit = child->waitForExit(kSessionTimeout);
  std::optional<SessionReport> report;
  for (const std::string& line : child->allErrorLines()) {
    if (!report) report = SessionReport::read(line);
  }
  if (!exit || !report) {
    std::fprintf(stderr, "a session failed\n%s", child->lastErrorLines().c_str());
    return std::nullopt;
  }
  if (report->failures > 0) {
    std::fprintf(stderr, "%d of %d translations failed\n", report->failures, kTranslations);
    return std::nullopt;
  }
  return Session{*report, static_cast<double>(exit->peakKiB) / 1024};
}

template <typename Figure>
double medianOf(const std::vector<Session>& sessions, Figure figure) {
  std::vector<double> values;
  for (const Session& session : sessions) values.push_back(figure(session));
  return median(values);
}

void printReport(const std::vector<Session>& sessions, const Session& cold,
                 const std::vector<double>& barePeaks, double connectionsPerSession,
                 std::string_view platform) {
  const double first = medianOf(sessions, [](const Session& s) { return s.report.firstSeconds; });
  const double later = medianOf(sessions, [](const Session& s) { return s.report.pacedSeconds; });
  const double bareMiB = median(barePeaks);
  const double toolMiB = medianOf(sessions, [](const Session& s) { return s.peakMiB; });
  std::printf(
      "\nSessions: the real window typed into from %d ms after it shows, %d keystrokes %d ms "
      "apart,\nthen back to back up to %d translations against the loopback server where "
      "connecting costs\n%lld ms; median of %zu sessions, %s platform\n",
      kKeystrokeMilliseconds, kPacedKeystrokes + 1, kKeystrokeMilliseconds, kTranslations,
      static_cast<long long>(kConnectDelay.count()), sessions.size(),
      std::string(platform).c_str());
  printRow("first translation after start-up", formatted("%.1f us", first * 1e6));
  printRow("a later translation, typed at that pace", formatted("%.1f us", later * 1e6));
  printRow("first / later", formatted("%.3f", first / later),
           verdict(formatted("%.3f", kGoalFirstRatio), first / later <= kGoalFirstRatio));
  printRow("a later translation, typed back to back",
           formatted("%.1f us", medianOf(sessions, [](const Session& s) {
                                  return s.report.backToBackSeconds;
                                }) * 1e6));
  printRow("connections opened per session", formatted("%.2f", connectionsPerSession));
  printRow("first, connection not warmed (one session)",
           formatted("%.1f us", cold.report.firstSeconds * 1e6));
  printRow("bare Qt program, peak resident memory", formatted("%.1f MiB", bareMiB));
  printRow("tool, peak once shown and set up",
           formatted("%.1f MiB",
                     medianOf(sessions, [](const Session& s) { return s.report.setUpMiB; })));
  printRow("tool, peak after 1 000 translations", formatted("%.1f MiB", toolMiB),
           verdict(formatted("%.1f MiB (bare + 5 MiB)", bareMiB + kGoalExtraMiB),
                   toolMiB <= bareMiB + kGoalExtraMiB));
}

int compareSessions(int sessionCount) {
  std::unique_ptr<WindowWatch> watch = WatchForPlatform();
  const auto server = LoopbackServer::start(LoopbackServer::Connections::keptAlive, kConnectDelay);
  if (!watch || !server) {
    std::fprintf(stderr, "cannot reach the X server or start the loopback server\n");
    return 1;
  }
  const std::string endpoint = server->url();
  const std::string platformVariable = watch->platformVariable();
  std::vector<Session> sessions;
  std::vector<double> barePeaks;
  for (int i = 0; i < sessionCount; ++i) {
    const std::optional<Launch> bare =
        launchUntilShown(QUILLMERE_BARE_PROGRAM, "bare Qt program", *watch, watch->environment());
    std::optional<Session> session = startSession(endpoint, true, platformVariable);
    if (!bare || !session) return 1;
    barePeaks.push_back(bare->peakMiB);
    sessions.push_back(*session);
  }
  const std::optional<Session> cold = startSession(endpoint, false, platformVariable);
  if (!cold) return 1;
  const double connectionsPerSession =
      static_cast<double>(server->acceptedConnections()) / static_cast<double>(sessions.size() + 1);
  printReport(sessions, *cold, barePeaks, connectionsPerSession,
              std::string_view(platformVariable).substr(platformVariable.find('=') + 1));
  return 0;
}

}  // namespace
}  // namespace quillmere

int main(int argc, char* argv[]) {
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  if (arguments.size() >= 2 && arguments[0] == "--session") {
    const bool cold = arguments.size() == 3 && arguments[2] == "--cold";
    return quillmere::runSession(argc, argv, std::string(arguments[1]), !cold);
  }
  int sessions = quillmere::kDefaultSessions;
  if (arguments.size() == 2 && arguments[0] == "--sessions") {
    std::from_chars(arguments[1].data(), arguments[1].data() + arguments[1].size(), sessions);
  } else if (!arguments.empty()) {
    std::fprintf(stderr, "usage: %s [--sessions N]\n", argv[0]);
    return 2;
  }
  return quillmere::compareSessions(std::max(sessions, 1));
}
