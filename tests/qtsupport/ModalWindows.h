#pragma once
// The one way a test answers a real modal window: a box of the real boxes, a
// file dialog, one of the program's own dialogs, or one a page's script
// asked for. (The program's questions in a test of its logic go to scripted
// boxes instead; see tests/app/AppTestSupport.h.)

#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace tavrisk::test {

// What a modal window showed.
struct ShownBox {
    QString title;
    QString text;  // a message box's text; empty for other windows
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;  // a message box's buttons, in order
};

// Answers the modal windows opened while it lives, each from the event loop
// the window runs: the first window gets the first response, the next the
// second, and so on; an empty response clicks a message box's first button
// or closes the window. Every window is recorded in `shown`.
//
// A test never waits on a window nobody answers: a window beyond the
// responses fails the test and is closed at once, and one still open a few
// seconds after its response ran fails the test and is closed then. Only the
// watcher made last answers; the test main keeps one without responses under
// all others, so a window no test expected fails the test that opened it.
class ModalWindows : public QObject {
public:
    using Response = std::function<void(QWidget*)>;

    explicit ModalWindows(std::vector<Response> responses = {});
    ~ModalWindows() override;
    ModalWindows(const ModalWindows&) = delete;
    ModalWindows& operator=(const ModalWindows&) = delete;

    std::vector<ShownBox> shown;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Answer(QWidget* window);
    // Calls act on the window after the time given, unless the window or
    // this watcher is gone by then.
    void After(int milliseconds, QWidget* window, const std::function<void(QWidget*)>& act);

    std::vector<Response> responses_;
};

// How long a window may stay open after its response ran.
inline constexpr int kModalWindowLimitMs = 3000;

// Runs action; the first modal window it opens is recorded and answered by
// respond (by default its first button, or it is closed). Nothing when no
// window came.
std::optional<ShownBox> CatchModalBox(const std::function<void()>& action, const ModalWindows::Response& respond = {});

}  // namespace tavrisk::test
