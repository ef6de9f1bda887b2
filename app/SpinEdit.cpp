#include "app/SpinEdit.h"

#include "qt/Texts.h"
#include "platform/NumberConversion.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QProxyStyle>
#include <QScopedValueRollback>
#include <QStyleOptionComplex>
#include <QWindow>

#include <algorithm>

namespace tavrisk::app {
namespace {

// The arrows' width and the text field's left edge inside the frame. A field
// of the design's 49 pixels then has 34 pixels for its text, enough for
// "1000" in the window's 12-pixel font with the line edit's own margins and
// the cursor.
constexpr int kArrowWidth = 12;
constexpr int kFieldLeft = 2;

// The application's style with narrower arrows and a text field reaching from
// the frame to the arrows.
class FieldStyle : public QProxyStyle {
public:
    FieldStyle() : QProxyStyle(QApplication::style()->name()) {}

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                         const QWidget* widget) const override {
        QRect rect = QProxyStyle::subControlRect(control, option, sub, widget);
        if (control != CC_SpinBox || option->direction == Qt::RightToLeft) {
            return rect;
        }
        const QRect up = QProxyStyle::subControlRect(control, option, SC_SpinBoxUp, widget);
        if (up.isEmpty()) {
            return rect;
        }
        const int arrowsLeft = std::max(up.left(), up.right() + 1 - kArrowWidth);
        if (sub == SC_SpinBoxUp || sub == SC_SpinBoxDown) {
            rect.setLeft(arrowsLeft);
        } else if (sub == SC_SpinBoxEditField) {
            rect.setLeft(std::min(rect.left(), kFieldLeft));
            rect.setRight(arrowsLeft - 1);
        }
        return rect;
    }
};

// One style for every spin edit, owned by the application.
QStyle* SharedFieldStyle() {
    static QPointer<QStyle> style;
    if (style.isNull()) {
        style = new FieldStyle;
        style->setParent(QCoreApplication::instance());
    }
    return style.data();
}

}  // namespace

SpinEdit::SpinEdit(int minimum, int maximum, int value, QWidget* parent)
    : QAbstractSpinBox(parent), minimum_(minimum), maximum_(maximum) {
    setStyle(SharedFieldStyle());
    setAccelerated(false);
    setWrapping(false);
    setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    connect(lineEdit(), &QLineEdit::textChanged, this, &SpinEdit::Changed);
    SetValue(value);
}

SpinEdit::~SpinEdit() {
    disconnect(windowFocus_);
}

int SpinEdit::Value() const {
    // The one reading of the field, shared with the settings write.
    return SpinEditValue(qt::Gbk(Text()), minimum_);
}

void SpinEdit::SetValue(int value) {
    SetText(QString::number(Clamp(value)));
}

QString SpinEdit::Text() const {
    return lineEdit()->text();
}

void SpinEdit::SetText(const QString& text) {
    const QScopedValueRollback setting(settingText_, true);
    lineEdit()->setText(text);
}

int SpinEdit::Clamp(int value) const {
    return std::clamp(value, minimum_, maximum_);
}

void SpinEdit::stepBy(int steps) {
    // From the value as read, so a typed value out of range is corrected by
    // the first step; the sum is done wide so it cannot overflow.
    const long long next = static_cast<long long>(Value()) + steps;
    SetValue(static_cast<int>(std::clamp<long long>(next, minimum_, maximum_)));
}

QAbstractSpinBox::StepEnabled SpinEdit::stepEnabled() const {
    return StepUpEnabled | StepDownEnabled;
}

bool SpinEdit::Accepts(const QString& typed) const {
    const QString decimal = QLocale().decimalPoint();
    for (QChar c : typed) {
        const char16_t u = c.unicode();
        // Control keys (Backspace, Delete, Ctrl+letter, ...) pass; Enter does not.
        const bool control = c.category() == QChar::Other_Control && u != u'\r';
        const bool allowed = (u >= u'0' && u <= u'9') || u == u'+' || u == u'-' || decimal.contains(c);
        if (!control && !allowed) {
            return false;
        }
    }
    return true;
}

void SpinEdit::Refuse() {
    QApplication::beep();
    emit Refused();
}

void SpinEdit::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        Refuse();
        event->accept();
        return;
    }
    if (key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
        // Only the arrows step; paging keys do nothing in a one-line field.
        event->accept();
        return;
    }
    // The line edit types a key's text unless Ctrl (or Ctrl+Shift) alone is
    // held; with Alt, AltGr or the Super key it types it all the same, so
    // those are checked like plain keys.
    const Qt::KeyboardModifiers held = event->modifiers() & ~Qt::KeypadModifier;
    const bool control = held == Qt::ControlModifier || held == (Qt::ControlModifier | Qt::ShiftModifier);
    if (!control && !event->text().isEmpty() && !Accepts(event->text())) {
        Refuse();
        event->accept();
        return;
    }
    // A pasted text is judged whole, by validate.
    const QScopedValueRollback typing(typing_, !event->matches(QKeySequence::Paste));
    QAbstractSpinBox::keyPressEvent(event);
}

void SpinEdit::inputMethodEvent(QInputMethodEvent* event) {
    if (!event->commitString().isEmpty() && !Accepts(event->commitString())) {
        Refuse();
        QInputMethodEvent cleared;
        QAbstractSpinBox::inputMethodEvent(&cleared);
        event->accept();
        return;
    }
    const QScopedValueRollback typing(typing_, true);
    QAbstractSpinBox::inputMethodEvent(event);
}

QValidator::State SpinEdit::validate(QString& input, int& /*pos*/) const {
    // Typed keys were checked one by one, and the program sets what it
    // likes. Any other change (pasted, dropped, middle-clicked) is kept
    // only when it leaves a whole number, or nothing, in the field.
    if (typing_ || settingText_ || input.isEmpty() || TryStrToInt(qt::Gbk(input)).has_value()) {
        return QValidator::Acceptable;
    }
    // Refused after the line edit has undone the change.
    QMetaObject::invokeMethod(const_cast<SpinEdit*>(this), &SpinEdit::Refuse, Qt::QueuedConnection);
    return QValidator::Invalid;
}

void SpinEdit::CorrectTypedValue() {
    const int value = Value();
    if (Clamp(value) != value) {
        SetValue(value);
    }
}

void SpinEdit::focusOutEvent(QFocusEvent* event) {
    QAbstractSpinBox::focusOutEvent(event);
    // The field's own context menu (Paste, ...) leaves the typing unfinished;
    // any other popup ends it.
    const QWidget* popup = QApplication::activePopupWidget();
    const bool ownMenu = event->reason() == Qt::PopupFocusReason && popup != nullptr &&
                         (popup->parentWidget() == this || popup->parentWidget() == lineEdit());
    if (!ownMenu) {
        CorrectTypedValue();
    }
}

void SpinEdit::changeEvent(QEvent* event) {
    QAbstractSpinBox::changeEvent(event);
    // The window gave the activation away, to another window or a popup: the
    // field has lost the user's focus even where Qt sends it no focus event.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow()) {
        CorrectTypedValue();
    }
}

void SpinEdit::showEvent(QShowEvent* event) {
    QAbstractSpinBox::showEvent(event);
    WatchWindowFocus();
}

void SpinEdit::WatchWindowFocus() {
    // Inside a window that is not active, a click moves the focus without any
    // focus event; the window's focus object still changes.
    disconnect(windowFocus_);
    if (QWindow* handle = window()->windowHandle()) {
        windowFocus_ = connect(handle, &QWindow::focusObjectChanged, this, &SpinEdit::WindowFocusMoved);
    }
}

void SpinEdit::WindowFocusMoved(QObject* focus) {
    if (focus != this && focus != lineEdit()) {
        CorrectTypedValue();
    }
}

}  // namespace tavrisk::app
