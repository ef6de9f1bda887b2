#pragma once

#include <QList>
#include <QKeySequence>
#include <QString>

class QAbstractButton;

namespace tavrisk::app {

// Keys for a button that takes no focus (a flat tool bar button): pressing
// one of them anywhere in the button's window clicks the button, as long as
// the button is enabled. The button's tip shows its hint followed by the keys;
// the hint itself (toolTip()) stays as it is.
void GiveKeys(QAbstractButton* button, const QList<QKeySequence>& keys);

// The keys given to button, in the order given.
QList<QKeySequence> KeysOf(const QAbstractButton* button);

// The tip shown for button: its hint and, in brackets, its keys as the
// desktop writes them ("导入关键字列表 (Ctrl+O)"); a button without a hint
// shows its keys alone.
QString TipWithKeys(const QAbstractButton* button);

}  // namespace tavrisk::app
