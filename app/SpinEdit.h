#pragma once

#include <QAbstractSpinBox>
#include <QMetaObject>
#include <QString>

namespace tavrisk::app {

// A whole-number field with arrow buttons, bounded by [minimum, maximum].
// - Typing accepts only digits, "+", "-", the decimal separator and control
//   keys; any other character (Enter included, and letters typed with Alt or
//   Super held) is refused with a beep. A pasted or dropped text is taken
//   only when the field then holds a whole number (or nothing).
// - The arrows step by 1 from the value read and stop at the bounds.
// - A value the program sets is brought into the range.
// - A typed value outside the range stays as typed until the field loses the
//   focus, then it becomes the nearest bound. Losing the focus includes its
//   window losing the activation (another window or a popup taking it) and
//   the focus moving on inside a window that is not active, where Qt sends
//   the field no focus event.
// - Reading: the system's number rule (SpinEditValue): decimal, or hex after
//   "0x" or "$"; text that is not a whole number reads as the minimum; a
//   typed value not yet corrected reads as typed.
// - The field keeps its design width; the arrows are narrowed so that every
//   value of the range shows whole in the window's font.
class SpinEdit : public QAbstractSpinBox {
    Q_OBJECT

public:
    SpinEdit(int minimum, int maximum, int value, QWidget* parent = nullptr);
    ~SpinEdit() override;
    SpinEdit(const SpinEdit&) = delete;
    SpinEdit& operator=(const SpinEdit&) = delete;

    [[nodiscard]] int Value() const;
    void SetValue(int value);
    [[nodiscard]] QString Text() const;
    void SetText(const QString& text);
    [[nodiscard]] int Minimum() const { return minimum_; }
    [[nodiscard]] int Maximum() const { return maximum_; }

    void stepBy(int steps) override;

signals:
    // The text changed, by typing or by the program.
    void Changed();
    // A typed character was refused (and the bell rung).
    void Refused();

protected:
    [[nodiscard]] StepEnabled stepEnabled() const override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    QValidator::State validate(QString& input, int& pos) const override;

private:
    [[nodiscard]] bool Accepts(const QString& typed) const;
    void Refuse();
    [[nodiscard]] int Clamp(int value) const;
    // Brings a whole number outside the range to the nearest bound.
    void CorrectTypedValue();
    // Follows the focus of the window the field is in (see showEvent).
    void WatchWindowFocus();
    void WindowFocusMoved(QObject* focus);

    int minimum_;
    int maximum_;
    // Set while a typed key or the program changes the text.
    bool typing_ = false;
    bool settingText_ = false;
    QMetaObject::Connection windowFocus_;
};

}  // namespace tavrisk::app
