#pragma once
// Helpers for widget tests: boxes that answer from a script, and keys typed
// as the user types them. A real modal window is answered through
// ModalWindows (tests/qtsupport); the application object comes from the
// Qt tests' main.

#include "app/MessageBoxes.h"
#include "tests/qtsupport/ModalWindows.h"
#include "tests/qtsupport/QtTestSupport.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tavrisk::app::test {

// Runs the function once an event loop runs (the main loop a test starts,
// say). A modal window is answered through ModalWindows instead.
inline void Later(const std::function<void()>& function) {
    auto* timer = new QTimer(qApp);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, qApp, [timer, function] {
        timer->deleteLater();
        function();
    });
    timer->start(0);
}

// Boxes that record every question and give the next scripted answer. A
// question without an answer left fails the test and gets a "cancel".
class ScriptedBoxes : public Boxes {
public:
    struct Question {
        QString kind;   // "information", "confirmation", "plain", "error", "input", "save", "open", "open-many"
        QString text;   // message, prompt, or dialog title
        QString title;  // input box title
        QString proposed;
        std::vector<BoxButton> buttons;
        FileDialogOptions options;
    };

    std::deque<BoxAnswer> confirmations;
    std::deque<std::optional<QString>> inputs;
    std::deque<std::optional<QString>> fileNames;  // for SaveFileName and OpenFileName
    std::deque<QStringList> fileLists;             // for OpenFileNames
    std::vector<Question> asked;

    void Information(QWidget* /*parent*/, const QString& text) override {
        asked.push_back({QStringLiteral("information"), text, {}, {}, {}, {}});
    }
    BoxAnswer Confirmation(QWidget* /*parent*/, const QString& text, const std::vector<BoxButton>& buttons) override {
        asked.push_back({QStringLiteral("confirmation"), text, {}, {}, buttons, {}});
        return Next(confirmations, BoxAnswer::Closed);
    }
    void Plain(QWidget* /*parent*/, const QString& text) override {
        asked.push_back({QStringLiteral("plain"), text, {}, {}, {}, {}});
    }
    void Error(QWidget* /*parent*/, const QString& text) override {
        asked.push_back({QStringLiteral("error"), text, {}, {}, {}, {}});
    }
    std::optional<QString> Input(QWidget* /*parent*/, const QString& title, const QString& prompt,
                                 const QString& proposed) override {
        asked.push_back({QStringLiteral("input"), prompt, title, proposed, {}, {}});
        return Next(inputs, std::optional<QString>());
    }
    std::optional<QString> SaveFileName(QWidget* /*parent*/, const FileDialogOptions& options) override {
        asked.push_back({QStringLiteral("save"), options.title, {}, {}, {}, options});
        return Next(fileNames, std::optional<QString>());
    }
    std::optional<QString> OpenFileName(QWidget* /*parent*/, const FileDialogOptions& options) override {
        asked.push_back({QStringLiteral("open"), options.title, {}, {}, {}, options});
        return Next(fileNames, std::optional<QString>());
    }
    QStringList OpenFileNames(QWidget* /*parent*/, const FileDialogOptions& options) override {
        asked.push_back({QStringLiteral("open-many"), options.title, {}, {}, {}, options});
        return Next(fileLists, QStringList());
    }

private:
    template <typename T>
    static T Next(std::deque<T>& script, T answer) {
        if (script.empty()) {
            ADD_FAILURE() << "a box was shown that the test did not script";
        } else {
            answer = std::move(script.front());
            script.pop_front();
        }
        return answer;
    }
};

using tavrisk::test::CatchModalBox;
using tavrisk::test::ModalWindows;
using tavrisk::test::ShownBox;
using tavrisk::test::WaitFor;

// Where a key the user presses goes: an open popup (a completion list) takes
// it before the widget with the focus.
inline QWidget* KeyTarget(QWidget* widget) {
    QWidget* popup = QApplication::activePopupWidget();
    return popup != nullptr ? popup : widget;
}

// Types text into a widget key by key, as the user does.
inline void TypeText(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        const int key = static_cast<int>(c.toUpper().unicode());
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(KeyTarget(widget), &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(KeyTarget(widget), &release);
    }
}

inline void PressKey(QWidget* widget, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(KeyTarget(widget), &press);
}

// The narrowest window whose whole caption the title bar that Qt draws itself
// on Wayland (where the compositor draws none, as weston) shows: the bar
// spans the window and its 3-pixel borders; it centres the caption by the
// caption's width in the application font but writes it 14 pixels high, and
// cuts it 5 pixels before its three 18-pixel buttons, which stand 5 pixels
// apart and 8 from the right end, and after the 22-pixel icon at the left.
inline int QtTitleBarWidthFor(const QString& caption) {
    constexpr int kBorders = 2 * 3;
    constexpr int kButtons = 3 * 18 + 2 * 5 + 8 + 5;
    constexpr int kIcon = 3 + 5 + 22 + 5;
    QFont written = QGuiApplication::font();
    written.setPixelSize(14);
    const int centredBy = QFontMetrics(QGuiApplication::font()).horizontalAdvance(caption);
    const int drawn = QFontMetrics(written).horizontalAdvance(caption);
    // The caption starts at (bar - centredBy) / 2, after the icon, and must
    // end by bar - kButtons.
    const int bar = std::max(2 * drawn - centredBy + 2 * kButtons, centredBy + 2 * kIcon);
    return bar - kBorders;
}

}  // namespace tavrisk::app::test
