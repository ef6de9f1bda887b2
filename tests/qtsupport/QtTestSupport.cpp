/*
 * Helps the Qt tests wait: WaitFor runs 10 ms event loops until done() holds or the limit passes,
 * Settle runs one loop for a fixed time, and PrintTo lets GoogleTest show a QString.
 */
#include "tests/qtsupport/QtTestSupport.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace tavrisk::test {

bool WaitFor(const std::function<bool()>& done, int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > milliseconds) {
            return false;
        }
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

void Settle(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace tavrisk::test
