/*
 * Answers modal windows shown during a test by filtering every application event: a
 * non-spontaneous Show of a modal top-level widget, seen by the newest live watcher, is recorded
 * and given the next response. Responses run from a zero-delay timer so they act inside the
 * window's own event loop. A second timer fails and dismisses any window still visible
 * kModalWindowLimitMs after its response. CatchModalBox wraps one action in a watcher with a
 * single response.
 */
#include "tests/qtsupport/ModalWindows.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>

namespace tavrisk::test {
namespace {

// The watchers alive, the one answering last.
std::vector<ModalWindows*>& Watchers() {
    // Watchers are appended as they are made, and only back() answers, so a watcher made inside
    // another's response takes windows until it is destroyed.
    static std::vector<ModalWindows*> watchers;
    return watchers;
}

ShownBox Describe(QWidget* window) {
    ShownBox box;
    box.title = window->windowTitle();
    if (const auto* message = qobject_cast<QMessageBox*>(window)) {
        box.text = message->text();
        box.icon = message->icon();
        for (QAbstractButton* button : message->buttons()) {
            box.buttons << button->text();
        }
    }
    return box;
}

std::string Told(QWidget* window) {
    const ShownBox box = Describe(window);
    // Gives the title in quotes, then the text, e.g. "确认" 未答, as failure messages show.
    return (QStringLiteral("\"") + box.title + QStringLiteral("\" ") + box.text).toStdString();
}

void Dismiss(QWidget* window) {
    if (auto* dialog = qobject_cast<QDialog*>(window)) {
        dialog->reject();
    } else {
        window->close();
    }
}

void AnswerByDefault(QWidget* window) {
    // A message box without buttons, or any other window, is closed instead of clicked.
    if (auto* message = qobject_cast<QMessageBox*>(window); message != nullptr && !message->buttons().isEmpty()) {
        message->buttons().constFirst()->click();
    } else {
        window->close();
    }
}

}  // namespace

ModalWindows::ModalWindows(std::vector<Response> responses) : responses_(std::move(responses)) {
    Watchers().push_back(this);
    QCoreApplication::instance()->installEventFilter(this);
}

ModalWindows::~ModalWindows() {
    QCoreApplication::instance()->removeEventFilter(this);
    auto& watchers = Watchers();
    watchers.erase(std::remove(watchers.begin(), watchers.end(), this), watchers.end());
}

bool ModalWindows::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && !event->spontaneous() && watched->isWidgetType() &&
        Watchers().back() == this) {
        auto* window = static_cast<QWidget*>(watched);
        if (window->isWindow() && window->isModal()) {
            Answer(window);
        }
    }
    // Returning false lets the Show go on as usual; the filter only watches.
    return false;
}

void ModalWindows::Answer(QWidget* window) {
    shown.push_back(Describe(window));
    // The window's position among those shown picks its response: the third window uses
    // responses_[2].
    const std::size_t index = shown.size() - 1;
    if (index >= responses_.size()) {
        ADD_FAILURE() << "a modal window came that the test did not expect: " << Told(window);
        // Dismiss rejects a QDialog so its exec returns, and closes other windows.
        After(0, window, Dismiss);
        return;
    }
    // Once the window's own event loop runs.
    After(0, window, [this, index](QWidget* shownWindow) {
        // The response may delete the window; the QPointer becomes null then, so the follow-up
        // check is skipped.
        const QPointer<QWidget> still(shownWindow);
        const Response& respond = responses_[index];
        if (respond) {
            respond(shownWindow);
        } else {
            AnswerByDefault(shownWindow);
        }
        if (still != nullptr && still->isVisible()) {
            After(kModalWindowLimitMs, still, [](QWidget* open) {
                if (open->isVisible()) {
                    ADD_FAILURE() << "a modal window stayed open after the test answered it: " << Told(open);
                    Dismiss(open);
                }
            });
        }
    });
}

void ModalWindows::After(int milliseconds, QWidget* window, const std::function<void(QWidget*)>& act) {
    // The timer goes with the watcher, the call with the window: whichever
    // goes first, nothing is called on what is gone.
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, window, [timer, window, act] {
        // deleteLater, not delete, because the timer is still emitting timeout when this runs.
        timer->deleteLater();
        act(window);
    });
    timer->start(milliseconds);
}

std::optional<ShownBox> CatchModalBox(const std::function<void()>& action, const ModalWindows::Response& respond) {
    ModalWindows windows({respond});
    action();
    // Only the first window is returned; any later one exceeds the single response and fails the
    // test.
    if (windows.shown.empty()) {
        return std::nullopt;
    }
    return windows.shown.front();
}

}  // namespace tavrisk::test
