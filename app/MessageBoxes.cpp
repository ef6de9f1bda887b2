/*
 * Shows the program's message boxes, its one-field input box and its file dialogs through one
 * replaceable Boxes object, which TheBoxes returns and BoxesOverride swaps for its own lifetime.
 * Every message box goes through RunBox, which builds a MessageBox with Chinese button captions,
 * picks the Enter and Esc buttons, waits, and turns the result into a BoxAnswer. A press of the
 * box's close box is kept apart from any button and reported as Closed. The three file dialog
 * calls are handed on unchanged to the files_ member.
 */
#include "app/MessageBoxes.h"

#include "app/Captions.h"
#include "app/WindowFrame.h"
#include "qt/Texts.h"

#include <QCloseEvent>
#include <QDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

namespace tavrisk::app {
namespace {

// The current pointer starts at a QtBoxes made on first call. BoxesOverride saves and restores
// this pointer, so overrides that nest undo in reverse order.
Boxes*& CurrentBoxes() {
    static QtBoxes real;
    static Boxes* current = &real;
    return current;
}

bool Has(const std::vector<BoxButton>& buttons, BoxButton b) {
    return std::find(buttons.begin(), buttons.end(), b) != buttons.end();
}

// A value outside the four enumerators gets InvalidRole.
QMessageBox::ButtonRole RoleOf(BoxButton button) {
    switch (button) {
        case BoxButton::Ok:
            return QMessageBox::AcceptRole;
        case BoxButton::Cancel:
            return QMessageBox::RejectRole;
        case BoxButton::Yes:
            return QMessageBox::YesRole;
        case BoxButton::No:
            return QMessageBox::NoRole;
    }
    return QMessageBox::InvalidRole;
}

// A value outside the four enumerators answers Closed, the same as dismissing the box.
BoxAnswer AnswerOf(BoxButton button) {
    switch (button) {
        case BoxButton::Ok:
            return BoxAnswer::Ok;
        case BoxButton::Cancel:
            return BoxAnswer::Cancel;
        case BoxButton::Yes:
            return BoxAnswer::Yes;
        case BoxButton::No:
            return BoxAnswer::No;
    }
    return BoxAnswer::Closed;
}

// Puts a box in the middle of the screen its parent window is on (the
// primary screen without a parent), rather than over the parent. Where the
// compositor places windows the box stands where it puts it.
void CentreOnScreen(QWidget& box) {
    if (!PlacesOwnWindows()) {
        return;
    }
    const QWidget* parent = box.parentWidget();
    // The screen comes from the parent's top-level window, else from the box itself, then from the
    // primary screen. With no screen at all the box is not moved.
    const QScreen* screen = parent != nullptr ? parent->window()->screen() : box.screen();
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen == nullptr) {
        return;
    }
    // The frame rectangle, title bar included, is centred on the available geometry, which leaves
    // out desktop panels. On an available area of 1920x1040 at the origin, a 400x200 frame lands
    // with its top-left near (760, 420).
    QRect place = box.frameGeometry();
    place.moveCenter(screen->availableGeometry().center());
    box.move(place.topLeft());
}

// A message box that tells a press of its own close box from a button (Qt
// treats the close box like Esc, but the program gives them different
// meanings), is centred on the screen, and is wide enough for its caption.
class MessageBox : public QMessageBox {
public:
    MessageBox(Icon icon, const QString& caption, const QString& text, QWidget* parent)
        : QMessageBox(icon, caption, text, NoButton, parent) {}

    [[nodiscard]] bool ClosedByCloseBox() const { return closedByCloseBox_; }

protected:
    void closeEvent(QCloseEvent* event) override {
        // The flag is set only here, so a box closed by a button click keeps it false.
        closedByCloseBox_ = true;
        QMessageBox::closeEvent(event);
    }

    void showEvent(QShowEvent* event) override {
        // QMessageBox sizes itself from its layout when shown and ignores a
        // minimum width; a blank row as wide as the caption needs widens it.
        if (auto* grid = qobject_cast<QGridLayout*>(layout()); grid != nullptr && !widened_) {
            widened_ = true;
            grid->addItem(
                new QSpacerItem(CaptionWidth(windowTitle(), font()), 0, QSizePolicy::Fixed, QSizePolicy::Minimum),
                grid->rowCount(), 0, 1, grid->columnCount());
        }
        QMessageBox::showEvent(event);
        CentreOnScreen(*this);
    }

private:
    bool closedByCloseBox_ = false;
    bool widened_ = false;
};

// Shows a box with the buttons given; Enter and Esc follow the rules of the
// confirmation box. Returns the answer.
BoxAnswer RunBox(QWidget* parent, QMessageBox::Icon icon, const QString& caption, const QString& text,
                 const std::vector<BoxButton>& buttons) {
    MessageBox box(icon, caption, text, parent);
    // byWidget maps a clicked widget back to its BoxButton. byButton finds the widget to make
    // default or escape.
    std::map<QAbstractButton*, BoxButton> byWidget;
    std::map<BoxButton, QPushButton*> byButton;
    for (BoxButton b : buttons) {
        QPushButton* widget = box.addButton(BoxButtonText(b), RoleOf(b));
        byWidget[widget] = b;
        byButton[b] = widget;
    }
    // Enter prefers Ok over Yes. Esc prefers Cancel, then No, then Ok. For {Yes, No}, Enter
    // answers Yes and Esc answers No. For {Ok} alone, both keys answer Ok.
    if (Has(buttons, BoxButton::Ok)) {
        box.setDefaultButton(byButton[BoxButton::Ok]);
    } else if (Has(buttons, BoxButton::Yes)) {
        box.setDefaultButton(byButton[BoxButton::Yes]);
    }
    if (Has(buttons, BoxButton::Cancel)) {
        box.setEscapeButton(byButton[BoxButton::Cancel]);
    } else if (Has(buttons, BoxButton::No)) {
        box.setEscapeButton(byButton[BoxButton::No]);
    } else if (Has(buttons, BoxButton::Ok)) {
        box.setEscapeButton(byButton[BoxButton::Ok]);
    }
    box.exec();
    // The close-box flag is read before clickedButton, because Qt treats the close box like Esc
    // and may report the escape button as the one pressed.
    if (box.ClosedByCloseBox()) {
        return BoxAnswer::Closed;
    }
    auto it = byWidget.find(box.clickedButton());
    // A clicked widget that was never added here, or none at all, gives Closed.
    return it == byWidget.end() ? BoxAnswer::Closed : AnswerOf(it->second);
}

// The input box: prompt, one field, 确定 and 放弃.
class InputDialog : public QDialog {
public:
    InputDialog(QWidget* parent, const QString& title, const QString& prompt, const QString& proposed)
        : QDialog(parent) {
        setWindowTitle(title);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(prompt, this));
        field_ = new QLineEdit(this);
        field_->setObjectName(QStringLiteral("InputField"));
        // Typing and the proposed text are both cut to 255 characters.
        field_->setMaxLength(255);
        field_->setText(proposed);
        field_->selectAll();
        layout->addWidget(field_);
        auto* row = new QHBoxLayout;
        row->addStretch();
        auto* ok = new QPushButton(BoxButtonText(BoxButton::Ok), this);
        auto* cancel = new QPushButton(BoxButtonText(BoxButton::Cancel), this);
        ok->setDefault(true);
        row->addWidget(ok);
        row->addWidget(cancel);
        layout->addLayout(row);
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        field_->setFocus();
        // Keeps the caption from being cut off when the prompt and field are narrower than it.
        setMinimumWidth(CaptionWidth(title, font()));
    }

    [[nodiscard]] QString Text() const { return field_->text(); }

protected:
    void showEvent(QShowEvent* event) override {
        // Centring after the base showEvent uses the dialog's final size.
        QDialog::showEvent(event);
        CentreOnScreen(*this);
    }

private:
    QLineEdit* field_ = nullptr;
};

}  // namespace

QtBoxes::QtBoxes() = default;

QtBoxes::~QtBoxes() = default;

Boxes& TheBoxes() {
    return *CurrentBoxes();
}

// The previous pointer is saved before the new one is installed, so the destructor can put it
// back.
BoxesOverride::BoxesOverride(Boxes& boxes) : previous_(CurrentBoxes()) {
    CurrentBoxes() = &boxes;
}

BoxesOverride::~BoxesOverride() {
    CurrentBoxes() = previous_;
}

QString BoxButtonText(BoxButton button) {
    switch (button) {
        case BoxButton::Ok:
            return QStringLiteral("确定");
        case BoxButton::Cancel:
            return QStringLiteral("放弃");
        case BoxButton::Yes:
            return QStringLiteral("(&Y)是");
        case BoxButton::No:
            return QStringLiteral("(&N)否");
    }
    // An unknown value gives an empty caption.
    return {};
}

void QtBoxes::Information(QWidget* parent, const QString& text) {
    RunBox(parent, QMessageBox::Information, QStringLiteral("信息"), text, {BoxButton::Ok});
}

BoxAnswer QtBoxes::Confirmation(QWidget* parent, const QString& text, const std::vector<BoxButton>& buttons) {
    return RunBox(parent, QMessageBox::Question, QStringLiteral("确认"), text, buttons);
}

void QtBoxes::Plain(QWidget* parent, const QString& text) {
    // Plain has no icon and uses the program's title as its caption. Error differs only by its
    // critical icon.
    RunBox(parent, QMessageBox::NoIcon, AppTitle(), text, {BoxButton::Ok});
}

void QtBoxes::Error(QWidget* parent, const QString& text) {
    RunBox(parent, QMessageBox::Critical, AppTitle(), text, {BoxButton::Ok});
}

std::optional<QString> QtBoxes::Input(QWidget* parent, const QString& title, const QString& prompt,
                                      const QString& proposed) {
    InputDialog dialog(parent, title, prompt, proposed);
    // Both 放弃 and closing the dialog give nullopt. An accepted empty field returns an empty
    // string, not nullopt.
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.Text();
}

std::optional<QString> QtBoxes::SaveFileName(QWidget* parent, const FileDialogOptions& options) {
    // This and the next two file dialog calls go straight to files_, adding nothing.
    return files_.SaveFileName(parent, options);
}

std::optional<QString> QtBoxes::OpenFileName(QWidget* parent, const FileDialogOptions& options) {
    return files_.OpenFileName(parent, options);
}

QStringList QtBoxes::OpenFileNames(QWidget* parent, const FileDialogOptions& options) {
    return files_.OpenFileNames(parent, options);
}

}  // namespace tavrisk::app
