/*
 * Exercises SpinEdit, an integer field built from a minimum, a maximum and a starting value, which
 * shows as its first text. The tests send it synthetic key, focus and paste events, then read back
 * Text(), Value() and how often Refused was emitted. The cases keep three rules apart: a key
 * filter for single characters, a reading of the text that yields the minimum for anything that is
 * not a whole number, and a correction to the nearest bound that happens only when the field is
 * left. The fixture builds a real shown and active window, since focus, activation and popups only
 * behave for real there.
 */
#include "app/SpinEdit.h"

#include "app/Fonts.h"
#include "tests/app/AppTestSupport.h"

#include <QClipboard>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>

#include <gtest/gtest.h>

#include <functional>

namespace tavrisk::app {
namespace {

// Types text key by key, as the keyboard would deliver it.
void Type(SpinEdit& edit, const QString& text) {
    // Each character becomes one press with key code 0, so only the event's text tells the field
    // what was typed.
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(&edit, &press);
    }
}

// Navigation keys such as Home, Up and Down need no text, hence the empty default.
void Press(SpinEdit& edit, int key, const QString& text = QString()) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(&edit, &press);
}

// The event goes straight to the field, so it sees a focus-out while Qt's real focus stays where
// it was.
void LoseFocus(SpinEdit& edit) {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(&edit, &out);
}

// typed is what is keyed in, text is the field's content afterwards, and refused is the expected
// number of Refused signals.
struct TypingCase {
    QString typed;
    QString text;
    int refused;
};

TEST(SpinEdit, TypingAcceptsOnlyDigitsSignsAndTheDecimalSeparator) {
    // Worked cases: "1a2" keeps "12" and refuses only 'a'; each of the four characters in the
    // fourth case is refused, the comma included; "e5" refuses 'e', so no exponent form gets in.
    // "+-." is accepted because the filter judges single characters, not the resulting number.
    const TypingCase cases[] = {
        {QStringLiteral("120"), QStringLiteral("120"), 0}, {QStringLiteral("+-."), QStringLiteral("+-."), 0},
        {QStringLiteral("1a2"), QStringLiteral("12"), 1},  {QStringLiteral("五 x,"), QString(), 4},
        {QStringLiteral("e5"), QStringLiteral("5"), 1},
    };
    for (const TypingCase& c : cases) {
        // A fresh field for each case, with its starting "5" cleared, keeps text and signal
        // connections from carrying over.
        SpinEdit edit(1, 1000, 5);
        edit.SetText(QString());
        int refused = 0;
        QObject::connect(&edit, &SpinEdit::Refused, [&] { ++refused; });
        Type(edit, c.typed);
        EXPECT_EQ(edit.Text(), c.text) << c.typed.toStdString();
        EXPECT_EQ(refused, c.refused) << c.typed.toStdString();
    }
}

// Return and Enter each emit Refused and leave the text alone, while the editing keys change the
// text without a refusal.
TEST(SpinEdit, EnterIsRefusedAndEditingKeysWork) {
    SpinEdit edit(1, 1000, 5);
    edit.SetText(QStringLiteral("12"));
    int refused = 0;
    QObject::connect(&edit, &SpinEdit::Refused, [&] { ++refused; });
    Press(edit, Qt::Key_Return, QStringLiteral("\r"));
    Press(edit, Qt::Key_Enter, QStringLiteral("\r"));
    EXPECT_EQ(refused, 2);
    EXPECT_EQ(edit.Text(), QStringLiteral("12"));
    // After SetText the cursor stands at the end, so Backspace turns "12" into "1"; Home then
    // moves it to the start, where Delete removes the '1'.
    Press(edit, Qt::Key_Backspace, QStringLiteral("\b"));
    EXPECT_EQ(refused, 2);
    EXPECT_EQ(edit.Text(), QStringLiteral("1"));
    Press(edit, Qt::Key_Home);
    Press(edit, Qt::Key_Delete, QString(QChar(0x7f)));
    EXPECT_EQ(refused, 2);
    EXPECT_EQ(edit.Text(), QString());
}

struct ReadCase {
    QString text;
    int value;
};

// Text that is not a whole number reads as the minimum; a whole number reads
// as it stands, even outside the range, until the field is corrected.
TEST(SpinEdit, ReadingTheText) {
    // Worked cases: a leading space is tolerated, but "5.0" and "1-2" read as the minimum 1.
    // "2147483648" is one past the int maximum and also reads as 1. The int minimum is written as
    // -2147483647 - 1 because the literal 2147483648 does not fit an int.
    const ReadCase cases[] = {
        {QStringLiteral("5"), 5},
        {QStringLiteral("2000"), 2000},
        {QStringLiteral("0"), 0},
        {QStringLiteral("-3"), -3},
        {QStringLiteral("+7"), 7},
        {QStringLiteral(" 12"), 12},
        {QString(), 1},
        {QStringLiteral("-"), 1},
        {QStringLiteral("abc"), 1},
        {QStringLiteral("5.0"), 1},
        {QStringLiteral("1-2"), 1},
        {QStringLiteral("2147483647"), 2147483647},
        {QStringLiteral("2147483648"), 1},
        {QStringLiteral("-2147483648"), -2147483647 - 1},
        {QStringLiteral("99999999999"), 1},
        // The system's number rule, as the settings file reads it: hex after "0x" or "$".
        {QStringLiteral("0x10"), 16},
        {QStringLiteral("$1F"), 31},
        {QStringLiteral("-0x10"), -16},
        {QStringLiteral("0x"), 1},
    };
    // One field serves every case, since Value() depends only on the current text.
    SpinEdit edit(1, 1000, 5);
    for (const ReadCase& c : cases) {
        edit.SetText(c.text);
        EXPECT_EQ(edit.Value(), c.value) << '"' << c.text.toStdString() << '"';
    }
}

TEST(SpinEdit, ValueSetByTheProgramIsBroughtIntoRange) {
    // The starting value equals the maximum, so it shows unchanged; the values set below are
    // clamped both ways, so 0 and -5 become "1" and 77 becomes "76".
    SpinEdit edit(1, 76, 76);
    EXPECT_EQ(edit.Text(), QStringLiteral("76"));
    const std::pair<int, QString> cases[] = {{0, QStringLiteral("1")},
                                             {-5, QStringLiteral("1")},
                                             {30, QStringLiteral("30")},
                                             {77, QStringLiteral("76")},
                                             {1000000, QStringLiteral("76")}};
    for (const auto& [value, text] : cases) {
        edit.SetValue(value);
        EXPECT_EQ(edit.Text(), text) << value;
    }
}

// A positive steps count means that many Up presses, a negative one that many Down presses.
struct StepCase {
    QString text;
    int steps;
    QString after;
};

TEST(SpinEdit, ArrowsStepByOneFromTheValueReadAndStopAtTheBounds) {
    // Worked cases: "2000" is read as 2000 and one Up gives "1000", clamped rather than 2001.
    // "abc" reads as the minimum 1, so Up gives "2". The int maximum plus one step still lands on
    // "1000" with no overflow showing.
    const StepCase cases[] = {
        {QStringLiteral("5"), 1, QStringLiteral("6")},
        {QStringLiteral("999"), 2, QStringLiteral("1000")},
        {QStringLiteral("1000"), 1, QStringLiteral("1000")},
        {QStringLiteral("1"), -1, QStringLiteral("1")},
        {QStringLiteral("2000"), 1, QStringLiteral("1000")},
        {QStringLiteral("abc"), 1, QStringLiteral("2")},
        {QStringLiteral("2147483647"), 1, QStringLiteral("1000")},
    };
    SpinEdit edit(1, 1000, 5);
    for (const StepCase& c : cases) {
        edit.SetText(c.text);
        for (int i = 0; i < std::abs(c.steps); ++i) {
            Press(edit, c.steps > 0 ? Qt::Key_Up : Qt::Key_Down);
        }
        EXPECT_EQ(edit.Text(), c.after) << c.text.toStdString() << " " << c.steps;
    }
}

// Only a whole number outside 1..1000 is rewritten. "abc" and the empty text stay as typed. "0x10"
// is in range and keeps its hex spelling, while the hex value "0x7D0", above 1000, becomes "1000".
TEST(SpinEdit, LeavingTheFieldCorrectsAWholeNumberOutOfRangeOnly) {
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("2000"), QStringLiteral("1000")}, {QStringLiteral("0"), QStringLiteral("1")},
        {QStringLiteral("-5"), QStringLiteral("1")},      {QStringLiteral("500"), QStringLiteral("500")},
        {QStringLiteral("abc"), QStringLiteral("abc")},   {QString(), QString()},
        {QStringLiteral("0x10"), QStringLiteral("0x10")}, {QStringLiteral("0x7D0"), QStringLiteral("1000")},
    };
    SpinEdit edit(1, 1000, 5);
    for (const auto& [typed, after] : cases) {
        edit.SetText(typed);
        LoseFocus(edit);
        EXPECT_EQ(edit.Text(), after) << typed.toStdString();
    }
}

TEST(SpinEdit, APastedHexNumberReadsAsTheSettingsFileReadsIt) {
    SpinEdit edit(1, 1000, 5);
    // The clipboard is application-wide, so this case and the paste cases below each set it right
    // before pasting.
    QApplication::clipboard()->setText(QStringLiteral("0x10"));
    // Ctrl+A selects everything first, so the paste replaces the starting "5" instead of joining
    // it.
    QKeyEvent selectAll(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"));
    QApplication::sendEvent(&edit, &selectAll);
    QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
    QApplication::sendEvent(&edit, &paste);
    EXPECT_EQ(edit.Text(), QStringLiteral("0x10"));
    EXPECT_EQ(edit.Value(), 16);
}

// Letters typed with Alt, AltGr or Super held are refused like plain ones;
// Ctrl's editing keys still work.
TEST(SpinEdit, LettersTypedWithAModifierAreRefused) {
    struct Held {
        Qt::KeyboardModifiers modifiers;
        QString text;
        QString after;
        int refused;
    };
    // Worked cases on "75" with the cursor after the '7': every letter is refused whatever is
    // held, while Alt with '3' inserts the digit, giving "735" and no refusal.
    const Held cases[] = {
        {Qt::AltModifier, QStringLiteral("a"), QStringLiteral("75"), 1},
        {Qt::MetaModifier, QStringLiteral("b"), QStringLiteral("75"), 1},
        {Qt::AltModifier | Qt::ControlModifier, QStringLiteral("@"), QStringLiteral("75"), 1},
        {Qt::AltModifier | Qt::ShiftModifier, QStringLiteral("C"), QStringLiteral("75"), 1},
        {Qt::AltModifier, QStringLiteral("3"), QStringLiteral("735"), 0},
    };
    for (const Held& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        SpinEdit edit(1, 1000, 5);
        edit.SetText(QStringLiteral("75"));
        // Placing the cursor mid-text makes an insertion show as a change in the middle, not at an
        // end.
        edit.findChild<QLineEdit*>()->setCursorPosition(1);
        int refused = 0;
        QObject::connect(&edit, &SpinEdit::Refused, [&] { ++refused; });
        // The key code is the character's upper-case code point, the form Qt uses for letter keys,
        // and the text carries the character itself.
        QKeyEvent press(QEvent::KeyPress, c.text.at(0).toUpper().unicode(), c.modifiers, c.text);
        QApplication::sendEvent(&edit, &press);
        EXPECT_EQ(edit.Text(), c.after);
        EXPECT_EQ(refused, c.refused);
    }
}

// A pasted text is taken when the field then holds a whole number, and
// refused with the bell otherwise, by the keyboard or the context menu alike.
TEST(SpinEdit, APastedTextIsTakenOnlyAsAWholeNumber) {
    struct Paste {
        QString before;
        QString pasted;
        QString after;
        int refused;
    };
    // Worked cases: "7" with "5" pasted at the end becomes "75". "12 " is refused for its trailing
    // space, even though a leading space reads fine. "1.5" is refused although '.' can be typed.
    const Paste cases[] = {
        {QStringLiteral("7"), QStringLiteral("abc5"), QStringLiteral("7"), 1},
        {QStringLiteral("7"), QStringLiteral("5"), QStringLiteral("75"), 0},
        {QStringLiteral(""), QStringLiteral("12 "), QStringLiteral(""), 1},
        {QStringLiteral(""), QStringLiteral("-3"), QStringLiteral("-3"), 0},
        {QStringLiteral(""), QStringLiteral("1.5"), QStringLiteral(""), 1},
        {QStringLiteral("3"), QStringLiteral("x"), QStringLiteral("3"), 1},
    };
    // Each case runs twice, first through Ctrl+V and then through QLineEdit::paste, and both
    // routes must agree.
    for (const bool menu : {false, true}) {
        for (const Paste& c : cases) {
            SCOPED_TRACE((c.before + QStringLiteral(" + ") + c.pasted).toStdString() + (menu ? " menu" : " keys"));
            SpinEdit edit(1, 1000, 5);
            edit.SetText(c.before);
            // end(false) moves the cursor to the end without selecting, so the paste appends to
            // the existing text.
            edit.findChild<QLineEdit*>()->end(false);
            int refused = 0;
            QObject::connect(&edit, &SpinEdit::Refused, [&] { ++refused; });
            QApplication::clipboard()->setText(c.pasted);
            if (menu) {
                edit.findChild<QLineEdit*>()->paste();  // what the context menu's Paste runs
            } else {
                QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
                QApplication::sendEvent(&edit, &paste);
            }
            // Events posted while pasting are handled before the checks run.
            QApplication::processEvents();
            EXPECT_EQ(edit.Text(), c.after);
            EXPECT_EQ(refused, c.refused);
        }
    }
}

// A window holding an interval field and one other field, shown and active,
// with the focus in the interval field.
class FocusedField : public ::testing::Test {
protected:
    // The window takes the SongTi font and both fields sit in one row, so the focus can move to
    // other_ within the same window.
    FocusedField() {
        window_.setFont(SongTi());
        auto* row = new QHBoxLayout(&window_);
        row->addWidget(&edit_);
        row->addWidget(&other_);
        window_.show();
        Activate(window_);
        edit_.setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
    }

    // Activation goes through the window system and arrives asynchronously, so this polls up to
    // 100 event rounds. Being a helper, a failed ASSERT_TRUE returns only from this function, not
    // from the calling test.
    static void Activate(QWidget& window) {
        window.activateWindow();
        for (int i = 0; i < 100 && !window.isActiveWindow(); ++i) {
            QApplication::processEvents();
        }
        ASSERT_TRUE(window.isActiveWindow());
    }

    // Declared first, window_ is destroyed last; edit_ and other_, reparented to it by the layout,
    // are destroyed before it and so leave its children before it deletes them.
    QWidget window_;
    SpinEdit edit_{1, 1000, 5};
    QLineEdit other_;
};

// how labels the trace output, and leave takes the focus or the activation away from the field.
struct FocusLoss {
    const char* how;
    std::function<void(QWidget& window, SpinEdit& edit, QLineEdit& other)> leave;
};

// However the focus leaves the field, a number typed out of range comes back
// to the nearest bound: also when a popup or another window takes the
// activation, and when a click moves the focus inside a window that is not
// active (Qt sends no focus event then).
TEST_F(FocusedField, AValueOutOfRangeIsCorrectedHoweverTheFocusLeaves) {
    // These live outside the cases' lambdas, which capture them by reference and reuse them on
    // every round.
    QWidget elsewhere;
    QMenu menu;
    menu.addAction(QStringLiteral("x"));
    const FocusLoss losses[] = {
        {"a click in another field",
         [](QWidget&, SpinEdit&, QLineEdit& other) { other.setFocus(Qt::MouseFocusReason); }},
        {"another window becomes active",
         [&](QWidget&, SpinEdit&, QLineEdit&) {
             elsewhere.show();
             Activate(elsewhere);
         }},
        {"a popup opens",
         [&](QWidget& window, SpinEdit&, QLineEdit&) {
             // The popup takes the activation, checked by the assert, and is closed again before
             // the field is checked.
             menu.popup(window.geometry().center());
             QApplication::processEvents();
             ASSERT_EQ(QApplication::activePopupWidget(), &menu);
             menu.close();
         }},
    };
    for (const FocusLoss& loss : losses) {
        for (const QString& typed : {QStringLiteral("99999"), QStringLiteral("0")}) {
            SCOPED_TRACE(std::string(loss.how) + " after " + typed.toStdString());
            // The previous round may have left another window active, so each round first restores
            // activation and focus.
            Activate(window_);
            edit_.setFocus(Qt::MouseFocusReason);
            edit_.SetText(QString());
            Type(edit_, typed);
            ASSERT_EQ(edit_.Text(), typed);
            loss.leave(window_, edit_, other_);
            QApplication::processEvents();
            // "0" comes back as the minimum "1" and "99999" as the maximum "1000".
            EXPECT_EQ(edit_.Text(), typed == QStringLiteral("0") ? QStringLiteral("1") : QStringLiteral("1000"));
        }
    }
}

TEST_F(FocusedField, AClickInAWindowThatIsNotActiveCorrectsTheValue) {
    // Another window holds the activation (a popup left on screen, say); the
    // field keeps the focus of its own window and still takes typing.
    QWidget elsewhere;
    elsewhere.show();
    Activate(elsewhere);
    // The test needs this state: the field's window is inactive, so the focus move below happens
    // without an active window.
    ASSERT_FALSE(window_.isActiveWindow());
    for (const auto& [typed, corrected] : {std::pair{QStringLiteral("99999"), QStringLiteral("1000")},
                                           std::pair{QStringLiteral("0"), QStringLiteral("1")}}) {
        edit_.setFocus(Qt::MouseFocusReason);
        edit_.SetText(QString());
        Type(edit_, typed);
        ASSERT_EQ(edit_.Text(), typed);
        other_.setFocus(Qt::MouseFocusReason);
        EXPECT_EQ(edit_.Text(), corrected) << typed.toStdString();
    }
}

// A menu whose parent is the field's own QLineEdit does not count as leaving, so "5000" survives
// while the menu is open. Only moving the focus to other_ afterwards brings it down to "1000".
TEST_F(FocusedField, ItsOwnContextMenuLeavesTheTypingAsItIs) {
    Type(edit_, QStringLiteral("0"));  // "50"
    QMenu menu(edit_.findChild<QLineEdit*>());
    menu.addAction(QStringLiteral("Paste"));
    edit_.SetText(QStringLiteral("5000"));
    menu.popup(window_.geometry().center());
    QApplication::processEvents();
    EXPECT_EQ(edit_.Text(), QStringLiteral("5000"));
    menu.close();
    other_.setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(edit_.Text(), QStringLiteral("1000"));
}

// The interval field keeps the design's 49 x 21 pixels and shows every value
// of its range whole in the window's font: the text is never scrolled, so the
// cursor at its end stands the text's width right of the cursor at its start.
TEST(SpinEdit, EveryIntervalShowsWholeInTheDesignWidth) {
    // The parent's SongTi font reaches the field, and the geometry fixes the 49 by 21 design size.
    QWidget strip;
    strip.setFont(SongTi());
    SpinEdit edit(1, 1000, 5, &strip);
    edit.setGeometry(88, 4, 49, 21);
    strip.show();
    QApplication::processEvents();
    auto* field = edit.findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    const QFontMetrics metrics(field->font());
    // Reads the x position of the cursor's rectangle for a given cursor position, grabbing first
    // so that the scrolling has been updated.
    const auto cursorX = [field](int position) {
        field->setCursorPosition(position);
        field->grab();  // the line edit settles its scrolling when it paints
        return field->inputMethodQuery(Qt::ImCursorRectangle).toRect().x();
    };
    // If the text scrolled, the start cursor would shift left of its place and the measured span
    // would differ from the text's advance, so equality for each value from 1 to 1000 means
    // nothing is hidden.
    for (int value = 1; value <= 1000; ++value) {
        edit.SetValue(value);
        const QString text = QString::number(value);
        ASSERT_EQ(edit.Text(), text);
        const int start = cursorX(0);
        const int end = cursorX(static_cast<int>(text.size()));
        ASSERT_EQ(end - start, metrics.horizontalAdvance(text)) << value;
    }
    EXPECT_EQ(edit.size(), QSize(49, 21));
    // The arrows are still there, right of the text.
    EXPECT_LE(field->geometry().right(), 49 - 10);
}

}  // namespace
}  // namespace tavrisk::app
