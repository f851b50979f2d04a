// SPDX-License-Identifier: MIT
#include "program_run.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace quillmere::test {
namespace {

// How long the programs the test talks to may take on a machine busy with other work.
constexpr int kPatienceMs = 20000;

// Gives an empty string when the program is not on PATH; SetUp relies on that to detect missing
// tools.
QString tool(const char* name) { return QStandardPaths::findExecutable(QString::fromLatin1(name)); }

// A process the test starts and ends.
class Started {
 public:
  // By default the child gets the test process's own environment. Callers that need the private
  // display pass the fixture's environment instead.
  Started(const QString& program, const QStringList& arguments,
          const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    process_.setProcessEnvironment(environment);
    process_.start(program, arguments);
    process_.waitForStarted();
  }
  // Killing and then waiting ends the process before the object goes away, so a selection owner or
  // server never outlives its test.
  ~Started() {
    process_.kill();
    process_.waitForFinished();
  }
  Started(const Started&) = delete;
  Started& operator=(const Started&) = delete;

  QProcess& process() { return process_; }
  // The first line it writes, waiting up to ten seconds.
  QString firstLine() {
    // canReadLine is true only once a whole line has arrived. A process that writes nothing within
    // ten seconds yields an empty string.
    if (!QTest::qWaitFor([this] { return process_.canReadLine(); }, 10000)) return {};
    return QString::fromUtf8(process_.readLine()).trimmed();
  }

 private:
  QProcess process_;
};

// An X server of the test's own on a display number it chooses itself.
class VirtualDisplay {
 public:
  // "-displayfd 1" has Xvfb choose a free display number itself and write it to its standard
  // output, which firstLine reads. "-nolisten tcp" keeps it off the network.
  VirtualDisplay()
      : server_(tool("Xvfb"),
                {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "640x480x24"}) {
    const QString number = server_.firstLine();
    // display_ stays empty when Xvfb wrote no number, and SetUp fails on that.
    if (!number.isEmpty()) display_ = ":" + number;
  }
  QString display() const { return display_; }

 private:
  // server_ is declared before display_, so it is constructed first and the constructor body can
  // read from it.
  Started server_;
  QString display_;
};

// org.freedesktop.Notifications on a private session bus, keeping what it is asked to show.
class NotificationService : public QDBusVirtualObject {
 public:
  // Only Notify calls are handled. The freedesktop Notify call carries eight arguments, and the
  // fourth and fifth (summary and body) are recorded as "summary | body".
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.member() != QLatin1String("Notify")) return false;
    const QList<QVariant> arguments = message.arguments();
    if (arguments.size() == 8) shown << arguments[3].toString() + " | " + arguments[4].toString();
    // The reply carries a notification id as an unsigned 32-bit value, so the program's Notify
    // call gets an answer.
    connection.send(message.createReply(QVariant::fromValue(1u)));
    return true;
  }
  // Introspection returns an empty description.
  QString introspect(const QString&) const override { return {}; }

  QStringList shown;
};

class PickTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test fails rather than skips when the tools are missing, so a test machine without them
    // cannot pass silently.
    if (tool("Xvfb").isEmpty() || tool("xclip").isEmpty()) {
      GTEST_FAIL() << "Xvfb and xclip are needed (scripts/install-deps.sh test)";
    }
    // Every test gets a fresh Xvfb, so no selection carries over from an earlier test.
    display_ = std::make_unique<VirtualDisplay>();
    ASSERT_FALSE(display_->display().isEmpty()) << "Xvfb did not start";
    // PlainEnvironment drops DISPLAY and the bus variables; setting DISPLAY again points xclip and
    // the program at the private server only.
    environment_ = PlainEnvironment(config_.path());
    environment_.insert("DISPLAY", display_->display());
  }

  // Another program owns the selection with `text` until the test ends.
  void select(const QString& selection, const QByteArray& text) {
    // With "-quiet" xclip stays in the foreground and keeps serving the selection. It is stored in
    // owners_ so it lives until the test or owners_.clear() ends it.
    owners_.push_back(std::make_unique<Started>(
        tool("xclip"), QStringList{"-quiet", "-selection", selection, "-i"}, environment_));
    owners_.back()->process().write(text);
    // Closing standard input tells xclip its text is complete.
    owners_.back()->process().closeWriteChannel();
    // xclip owns the selection once it can give it back.
    EXPECT_TRUE(QTest::qWaitFor([&] { return paste(selection) == text; }, kPatienceMs))
        << "xclip does not own the " << selection.toStdString() << " selection";
  }

  // What a third program pastes from `selection`.
  QByteArray paste(const QString& selection = "clipboard") {
    QProcess xclip;
    xclip.setProcessEnvironment(environment_);
    xclip.start(tool("xclip"), {"-o", "-selection", selection});
    // A hung xclip yields a marker that never equals a real selection, so the comparison that
    // follows fails and shows why.
    if (!xclip.waitForFinished(kPatienceMs)) return "(xclip hung)";
    return xclip.readAllStandardOutput();
  }

  ProgramOutcome pick(QStringList options = {}) {
    // The offline engine translates without any service; the caller's options are appended after
    // it.
    return RunProgram(QStringList{"pick", "--engine", "offline"} + options, environment_);
  }

  QTemporaryDir config_;
  std::unique_ptr<VirtualDisplay> display_;
  QProcessEnvironment environment_;
  // Members are destroyed in reverse order, so the xclip owners are killed before Xvfb and the
  // settings folder go.
  std::vector<std::unique_ptr<Started>> owners_;
};

TEST_F(PickTest, PutsTheSelectionsIdentifierOnTheClipboardAfterItReturns) {
  // pick reads the primary selection unless told otherwise; with only the clipboard set, the later
  // test gets "nothing is selected".
  select("primary", "获取用户名");
  const ProgramOutcome outcome = pick({"--style", "snake"});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.out, "get_user_name\n");
  EXPECT_EQ(outcome.err, "");
  // pick has returned: its background process hands the clipboard over, as often as asked.
  EXPECT_EQ(paste(), "get_user_name");
  EXPECT_EQ(paste(), "get_user_name");
  // Another program takes the clipboard; it is that program's from then on.
  select("clipboard", "later");
  EXPECT_EQ(paste(), "later");
}

TEST_F(PickTest, TranslatesTheClipboardWhenAskedAndEveryStyle) {
  select("clipboard", "get user name");
  const ProgramOutcome translation = pick({"--source", "clipboard"});
  EXPECT_EQ(translation.status, 0) << translation.err;
  // The printed translation ends in a newline, while the clipboard holds it without one, so the
  // last character is dropped before comparing.
  EXPECT_EQ(paste().toStdString(), translation.out.substr(0, translation.out.size() - 1));

  select("primary", "获取用户名");
  EXPECT_EQ(pick({"--style", "constant"}).out, "GET_USER_NAME\n");
  EXPECT_EQ(paste(), "GET_USER_NAME");
  EXPECT_EQ(pick({"--style", "camel"}).out, "getUserName\n");
  EXPECT_EQ(paste(), "getUserName");

  // Read as selected, not through the service's code page.
  select("primary", "获取café列表");
  EXPECT_EQ(pick({"--style", "upper"}).out, "GETCAFéLIST\n");
  EXPECT_EQ(paste(), "GETCAFéLIST");
}

TEST_F(PickTest, NothingSelectedIsSaidPlainlyAndLeavesTheClipboardAlone) {
  select("clipboard", "kept");
  const ProgramOutcome outcome = pick();
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.out, "");
  EXPECT_NE(outcome.err.find("nothing is selected"), std::string::npos) << outcome.err;
  EXPECT_EQ(paste(), "kept");

  // A selection of only spaces and a newline counts as nothing selected, and the clipboard is left
  // as it was.
  select("primary", "  \n ");
  EXPECT_EQ(pick().status, 1);
  EXPECT_EQ(paste(), "kept");
}

TEST(PickWithoutADisplay, SaysWhy) {
  QTemporaryDir config;
  // PlainEnvironment has removed DISPLAY, so the program has no X display to open.
  const ProgramOutcome outcome = RunProgram({"pick"}, PlainEnvironment(config.path()));
  EXPECT_EQ(outcome.status, 1);
  EXPECT_NE(outcome.err.find("cannot open the X display (DISPLAY is not set)"), std::string::npos)
      << outcome.err;
}

TEST(PickUnderWayland, SaysWhatItNeeds) {
  QTemporaryDir config;
  QProcessEnvironment environment = PlainEnvironment(config.path());
  environment.insert("WAYLAND_DISPLAY", "wayland-test");
  // A PATH without wl-clipboard's tools.
  environment.insert("PATH", config.path());
  const ProgramOutcome outcome = RunProgram({"pick"}, environment);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_NE(outcome.err.find("under Wayland a program without the focus cannot read the "
                             "selection: install wl-clipboard"),
            std::string::npos)
      << outcome.err;
}

TEST_F(PickTest, ShowsTheResultInANotificationOnTheSessionBus) {
  if (tool("dbus-daemon").isEmpty()) GTEST_SKIP() << "dbus-daemon is not installed";
  // "--print-address" writes the bus address as the first line, and "--nofork" keeps the daemon a
  // child that Started can kill.
  Started bus(tool("dbus-daemon"), {"--session", "--nofork", "--print-address"});
  const QString address = bus.firstLine();
  ASSERT_FALSE(address.isEmpty());
  {
    // The connection is named so that disconnectFromBus can drop it after the block has destroyed
    // the QDBusConnection and the service.
    QDBusConnection connection = QDBusConnection::connectToBus(address, "notifications");
    ASSERT_TRUE(connection.isConnected());
    NotificationService service;
    ASSERT_TRUE(connection.registerVirtualObject("/org/freedesktop/Notifications", &service));
    ASSERT_TRUE(connection.registerService("org.freedesktop.Notifications"));
    // Set after SetUp has built environment_, so the pick calls below send their notifications to
    // this bus.
    environment_.insert("DBUS_SESSION_BUS_ADDRESS", address);

    select("primary", "获取用户名");
    EXPECT_EQ(pick({"--style", "pascal"}).status, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !service.shown.isEmpty(); }, kPatienceMs));
    EXPECT_EQ(service.shown, QStringList{"GetUserName | 获取用户名"});

    // Killing the owners gives up the primary selection, so the empty text below is the only one
    // offered.
    owners_.clear();
    select("primary", "");
    EXPECT_EQ(pick().status, 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return service.shown.size() == 2; }, kPatienceMs));
    // value(1) returns an empty string when there is no second entry, so a missing notification
    // fails the check instead of reading out of range.
    EXPECT_TRUE(service.shown.value(1).startsWith("没有可翻译的文本 | nothing is selected"))
        << service.shown.value(1).toStdString();
    // The object is unregistered while `service` still exists, since the connection refers to it.
    connection.unregisterObject("/org/freedesktop/Notifications");
  }
  QDBusConnection::disconnectFromBus("notifications");
}

}  // namespace
}  // namespace quillmere::test
