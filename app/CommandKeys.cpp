/*
 * Binds keyboard shortcuts to buttons and puts the keys in their tool tips. GiveKeys creates one
 * window-wide shortcut per key that clicks the button. It records the keys in a dynamic property
 * on the button and attaches a tool-tip filter. KeysOf reads that property back, and TipWithKeys
 * builds the tip text from it each time the filter catches a tip request.
 */
#include "app/CommandKeys.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHelpEvent>
#include <QShortcut>
#include <QToolTip>
#include <QVariant>

namespace tavrisk::app {
namespace {

// Name of the dynamic property that holds the keys as a QVariantList; GiveKeys writes it and
// KeysOf reads it.
constexpr const char* kKeysProperty = "tavriskCommandKeys";

// Shows the hint with the keys in place of the bare hint.
class TipWithKeysFilter : public QObject {
public:
    // The button is the filter's parent, so the filter is deleted with the button.
    explicit TipWithKeysFilter(QAbstractButton* button) : QObject(button), button_(button) {
        button->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == button_ && event->type() == QEvent::ToolTip) {
            const auto* help = static_cast<QHelpEvent*>(event);
            // The text is built at each tip, so a later change of toolTip() shows up; returning
            // true stops Qt from also showing the bare hint.
            QToolTip::showText(help->globalPos(), TipWithKeys(button_), button_);
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QAbstractButton* button_;
};

}  // namespace

void GiveKeys(QAbstractButton* button, const QList<QKeySequence>& keys) {
    QVariantList stored;
    for (const QKeySequence& key : keys) {
        // The shortcut lives in the button's window; a disabled or hidden
        // button ignores it, just as it ignores a click.
        auto* shortcut = new QShortcut(key, button);
        shortcut->setContext(Qt::WindowShortcut);
        // Holding a key down clicks the button once, not once per key repeat.
        shortcut->setAutoRepeat(false);
        QObject::connect(shortcut, &QShortcut::activated, button, [button] {
            if (button->isEnabled() && button->isVisible()) {
                button->click();
            }
        });
        stored.append(QVariant::fromValue(key));
    }
    // Replaces any list stored by an earlier call.
    button->setProperty(kKeysProperty, stored);
    new TipWithKeysFilter(button);
}

QList<QKeySequence> KeysOf(const QAbstractButton* button) {
    QList<QKeySequence> keys;
    for (const QVariant& key : button->property(kKeysProperty).toList()) {
        keys.append(key.value<QKeySequence>());
    }
    return keys;
}

QString TipWithKeys(const QAbstractButton* button) {
    QStringList names;
    for (const QKeySequence& key : KeysOf(button)) {
        names.append(key.toString(QKeySequence::NativeText));
    }
    const QString keys = names.join(QStringLiteral(", "));
    if (names.isEmpty() || button->toolTip().isEmpty()) {
        // Hint empty and keys Ctrl+O gives "Ctrl+O"; a hint and no keys gives the hint alone; both
        // empty gives an empty string.
        return button->toolTip().isEmpty() ? keys : button->toolTip();
    }
    // A hint "Open" with Ctrl+O and F3 gives "Open (Ctrl+O, F3)".
    return button->toolTip() + QStringLiteral(" (") + keys + QStringLiteral(")");
}

}  // namespace tavrisk::app
