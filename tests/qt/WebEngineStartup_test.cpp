#include "qt/WebEngineStartup.h"

#include "qt/WebViewPage.h"
#include "tests/qtsupport/QtTestSupport.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QWidget>
#include <QtGlobal>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

namespace tavrisk::qt {
namespace {

class FlagsRestored {
public:
    FlagsRestored() : saved_(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS")) {}
    ~FlagsRestored() { qputenv("QTWEBENGINE_CHROMIUM_FLAGS", saved_); }
    FlagsRestored(const FlagsRestored&) = delete;
    FlagsRestored& operator=(const FlagsRestored&) = delete;

private:
    QByteArray saved_;
};

TEST(WebEngineStartup, TheLanguageJoinsTheFlagsAlreadyGiven) {
    const FlagsRestored restore;
    const std::pair<QByteArray, QByteArray> cases[] = {
        {"", "--lang=zh-CN"},
        {"--disable-gpu", "--disable-gpu --lang=zh-CN"},
        {"--disable-gpu --lang=en-US", "--disable-gpu --lang=en-US"},  // the user's choice stays
        {"--lang=zh-CN", "--lang=zh-CN"},                              // never twice
    };
    for (const auto& [before, after] : cases) {
        if (before.isEmpty()) {
            qunsetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        } else {
            qputenv("QTWEBENGINE_CHROMIUM_FLAGS", before);
        }
        UseChineseWebEngineLocale();
        EXPECT_EQ(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"), after) << before.constData();
    }
}

// The window keeps its terminal to its own lines: Qt's notices and the web
// engine's start-up report are not shown, the browser is asked for its fatal
// log lines only (a level the user gave wins), and the harvest debug switch
// leaves everything as Qt has it.
TEST(WebEngineStartup, QuietMessagesKeepQtsNoticesOffTheTerminal) {
    const FlagsRestored restore;
    struct Case {
        QByteArray before;
        bool debug;
        QByteArray after;
        const char* shown;
    };
    const Case cases[] = {
        {"", false, "--log-level=3", ""},
        {"--lang=zh-CN", false, "--lang=zh-CN --log-level=3", ""},
        {"--log-level=0", false, "--log-level=0", ""},
        {"--lang=zh-CN", true, "--lang=zh-CN", "a notice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before.constData());
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", c.before);
        if (c.debug) {
            qputenv("TAVRISK_HARVEST_DEBUG", "1");
        }
        QuietQtMessages("prog");
        qunsetenv("TAVRISK_HARVEST_DEBUG");
        EXPECT_EQ(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"), c.after);
        const QLoggingCategory report("qt.webenginecontext");
        EXPECT_EQ(report.isInfoEnabled(), c.debug);
        ::testing::internal::CaptureStderr();
        qWarning("a notice");
        EXPECT_NE(::testing::internal::GetCapturedStderr().find(c.shown), std::string::npos);
        if (!c.debug) {
            ::testing::internal::CaptureStderr();
            qWarning("a notice");
            EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        }
        qInstallMessageHandler(nullptr);
        QLoggingCategory::setFilterRules(QString());
    }
}

// A port on this machine that nothing listens on: taken from the system and
// given back at once.
int ClosedPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), size), 0);
    EXPECT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size), 0);
    close(fd);
    return ntohs(address.sin_port);
}

// The engine reads its flags once, when it starts: this program's engine was
// started by the Qt tests' main after the same start-up call the programs
// make, so its pages speak the language that call chose. (The test above
// puts the variable back as it found it.)
//
// An engine that cannot be reached. While the run reads pages their scripts
// are off, and the browser's own error page, which is drawn by script, stays
// blank: the view says in Chinese what happened, until the next page is asked for.
TEST(WebEngineStartup, AnUnreachableAddressIsToldInChinese) {
    QWidget host;
    host.resize(640, 480);
    host.show();
    WebViewPage view(&host);
    const std::string url = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/";
    view.Navigate(url);
    test::WaitFor([&] { return !view.FailureNotice().isEmpty(); }, 60000);  // the limit only guards against a hang

    const QString notice = view.FailureNotice();
    ASSERT_FALSE(notice.isEmpty()) << "no notice came for " << url;
    EXPECT_TRUE(notice.startsWith(QStringLiteral("无法访问此网站"))) << notice.toStdString();
    EXPECT_TRUE(notice.contains(QString::fromStdString(url))) << notice.toStdString();
    EXPECT_FALSE(notice.contains(QStringLiteral("This site can"))) << notice.toStdString();

    // The next request takes the notice away at once.
    view.Navigate("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/next");
    EXPECT_TRUE(view.FailureNotice().isEmpty());
}

}  // namespace
}  // namespace tavrisk::qt
