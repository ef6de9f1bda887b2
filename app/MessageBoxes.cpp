#include "app/MessageBoxes.h"

#include "app/Captions.h"
#include "app/WindowFrame.h"
#include "qt/Texts.h"

#include <QCloseEvent>
#include <QAbstractItemView>
#include <QCompleter>
#include <QDialog>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

namespace tavrisk::app {
namespace {

Boxes*& CurrentBoxes() {
    static QtBoxes real;
    static Boxes* current = &real;
    return current;
}

bool Has(const std::vector<BoxButton>& buttons, BoxButton b) {
    return std::find(buttons.begin(), buttons.end(), b) != buttons.end();
}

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
    const QScreen* screen = parent != nullptr ? parent->window()->screen() : box.screen();
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen == nullptr) {
        return;
    }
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
    std::map<QAbstractButton*, BoxButton> byWidget;
    std::map<BoxButton, QPushButton*> byButton;
    for (BoxButton b : buttons) {
        QPushButton* widget = box.addButton(BoxButtonText(b), RoleOf(b));
        byWidget[widget] = b;
        byButton[b] = widget;
    }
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
    if (box.ClosedByCloseBox()) {
        return BoxAnswer::Closed;
    }
    auto it = byWidget.find(box.clickedButton());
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
        setMinimumWidth(CaptionWidth(title, font()));
    }

    [[nodiscard]] QString Text() const { return field_->text(); }

protected:
    void showEvent(QShowEvent* event) override {
        QDialog::showEvent(event);
        CentreOnScreen(*this);
    }

private:
    QLineEdit* field_ = nullptr;
};

// The size, type and date columns of a file dialog in Chinese, whatever the
// machine's locale: Qt's file-system model writes sizes and dates in the
// system locale and has no Chinese name for a folder.
class ChineseFileDetails : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || files == nullptr || !index.isValid()) {
            return QIdentityProxyModel::data(index, role);
        }
        const QModelIndex source = mapToSource(index);
        switch (index.column()) {
            case 1:
                if (!files->isDir(source)) {
                    return chinese_.formattedDataSize(files->size(source));
                }
                break;
            case 2:
                if (files->isDir(source)) {
                    return QStringLiteral("文件夹");
                }
                break;
            case 3:
                return chinese_.toString(files->lastModified(source), QLocale::ShortFormat);
            default:
                break;
        }
        return QIdentityProxyModel::data(index, role);
    }

private:
    const QLocale chinese_{QLocale::Chinese, QLocale::China};
};

// The patterns of a filter entry such as "All files(*.*)".
QStringList PatternsOf(const QString& filter) {
    const qsizetype open = filter.lastIndexOf(QLatin1Char('('));
    const qsizetype close = filter.lastIndexOf(QLatin1Char(')'));
    if (open < 0 || close < open) {
        return filter.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    }
    return filter.mid(open + 1, close - open - 1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// A fresh Qt file dialog for one question. Made anew at every opening, so it
// lists the files as they are now; its name-completion list closes with it;
// the proposed name is selected, so what the user types replaces it; an open
// dialog for existing files refuses a typed name of a file that is not there.
class FileDialog : public QFileDialog {
public:
    FileDialog(QWidget* parent, const FileDialogOptions& options, AcceptMode acceptMode, FileMode fileMode)
        : QFileDialog(parent) {
        setOption(DontUseNativeDialog);
        setProxyModel(new ChineseFileDetails(this));
        setWindowTitle(options.title);
        setAcceptMode(acceptMode);
        setFileMode(fileMode);
        setNameFilter(options.filter);
        setDefaultSuffix(options.defaultSuffix);
        setSizeGripEnabled(true);
        connect(this, &QFileDialog::filterSelected, this, [this](const QString& filter) { ListAllFilesFor(filter); });
    }

    void SelectFilter(const QString& filter) {
        selectNameFilter(filter);
        ListAllFilesFor(selectedNameFilter());
    }

    void accept() override {
        if (fileMode() == ExistingFile || fileMode() == ExistingFiles) {
            for (const QString& path : TypedPaths()) {
                if (!QFileInfo::exists(path)) {
                    // Qt's own words for it, as its dialog says them for a single name.
                    QMessageBox::warning(this, windowTitle(),
                                         tr("%1\nFile not found.\nPlease verify the correct file name was given.")
                                             .arg(QFileInfo(path).fileName()));
                    return;
                }
            }
        }
        QFileDialog::accept();
    }

    void done(int result) override {
        // The completion list is a window of its own; it must not outlive
        // the dialog on the screen.
        for (QCompleter* completer : findChildren<QCompleter*>()) {
            if (QAbstractItemView* popup = completer->popup(); popup != nullptr) {
                popup->hide();
            }
        }
        QFileDialog::done(result);
    }

protected:
    void showEvent(QShowEvent* event) override {
        QFileDialog::showEvent(event);
        // Qt restores the columns of its last dialog when it shows one.
        FitDetailColumns();
        if (QLineEdit* field = NameField(); field != nullptr) {
            field->setFocus();
            field->selectAll();
        }
    }

private:
    [[nodiscard]] QLineEdit* NameField() const { return findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); }

    // The detail view's size, type and date columns wide enough for their
    // Chinese texts, which Qt's widths, measured on English samples, cut
    // ("纯...档", "2026/1..."); the name column gives up what they need.
    void FitDetailColumns() {
        auto* view = findChild<QTreeView*>(QStringLiteral("treeView"));
        if (view == nullptr || view->header() == nullptr) {
            return;
        }
        QHeaderView* header = view->header();
        const QLocale chinese(QLocale::Chinese, QLocale::China);
        const QString widest[] = {
            chinese.formattedDataSize(999LL * 1024),
            QStringLiteral("纯文本文档"),
            chinese.toString(QDateTime(QDate(2000, 12, 28), QTime(23, 58)), QLocale::ShortFormat),
        };
        const QFontMetrics metrics(view->font());
        int added = 0;
        for (int column = 1; column <= 3; ++column) {
            const int needed = metrics.horizontalAdvance(widest[column - 1]) + metrics.height();
            if (needed > header->sectionSize(column)) {
                added += needed - header->sectionSize(column);
                header->resizeSection(column, needed);
            }
        }
        const int nameWidth = std::max(header->sectionSize(0) - added, metrics.horizontalAdvance(QString(16, u'w')));
        header->resizeSection(0, nameWidth);
    }

    // "*.*" would hide the names without a dot; "All files" means all of them.
    void ListAllFilesFor(const QString& filter) {
        if (PatternsOf(filter).contains(QStringLiteral("*.*"))) {
            if (auto* model = findChild<QFileSystemModel*>()) {
                model->setNameFilters({QStringLiteral("*")});
            }
        }
    }

    // The full paths of the names typed in the name field, read as Qt reads
    // them: one name, or several each in double quotes; the default suffix
    // added to a name without a dot that does not exist as typed.
    [[nodiscard]] QStringList TypedPaths() const {
        const QLineEdit* field = NameField();
        if (field == nullptr || field->text().isEmpty()) {
            return {};
        }
        const QString text = field->text();
        QStringList names;
        if (text.contains(QLatin1Char('"'))) {
            const QStringList parts = text.split(QLatin1Char('"'));
            for (qsizetype i = 1; i < parts.size(); i += 2) {
                names << parts[i];
            }
        } else {
            names << text;
        }
        QStringList paths;
        const QDir folder = directory();
        for (QString name : names) {
            if (name == QStringLiteral("~") || name.startsWith(QStringLiteral("~/"))) {
                name.replace(0, 1, QDir::homePath());
            }
            QString path = folder.absoluteFilePath(name);
            if (!QFileInfo::exists(path) && !defaultSuffix().isEmpty() &&
                !QFileInfo(path).fileName().contains(QLatin1Char('.'))) {
                path += QLatin1Char('.') + defaultSuffix();
            }
            paths << path;
        }
        return paths;
    }
};

}  // namespace

// What each file dialog, known by its title, was left with.
struct QtBoxes::Remembered {
    struct Dialog {
        QByteArray state;  // Qt's own: folder, history, view, column widths
        QString filter;
        QSize size;
    };
    std::map<QString, Dialog> byTitle;

    QStringList Run(QWidget* parent, const FileDialogOptions& options, QFileDialog::AcceptMode acceptMode,
                    QFileDialog::FileMode fileMode) {
        Dialog& memory = byTitle[options.title];
        FileDialog dialog(parent, options, acceptMode, fileMode);
        if (!memory.state.isEmpty()) {
            dialog.restoreState(memory.state);
        }
        if (!options.directory.isEmpty()) {
            dialog.setDirectory(options.directory);
        }
        dialog.SelectFilter(memory.filter.isEmpty() ? dialog.nameFilters().value(0) : memory.filter);
        if (memory.size.isValid()) {
            dialog.resize(memory.size);
        }
        if (!options.fileName.isEmpty()) {
            dialog.selectFile(options.fileName);
        }
        const bool accepted = dialog.exec() == QDialog::Accepted;
        memory = {dialog.saveState(), dialog.selectedNameFilter(), dialog.size()};
        return accepted ? dialog.selectedFiles() : QStringList();
    }
};

QtBoxes::QtBoxes() : remembered_(std::make_unique<Remembered>()) {}

QtBoxes::~QtBoxes() = default;

Boxes& TheBoxes() {
    return *CurrentBoxes();
}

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
    return {};
}

void QtBoxes::Information(QWidget* parent, const QString& text) {
    RunBox(parent, QMessageBox::Information, QStringLiteral("信息"), text, {BoxButton::Ok});
}

BoxAnswer QtBoxes::Confirmation(QWidget* parent, const QString& text, const std::vector<BoxButton>& buttons) {
    return RunBox(parent, QMessageBox::Question, QStringLiteral("确认"), text, buttons);
}

void QtBoxes::Plain(QWidget* parent, const QString& text) {
    RunBox(parent, QMessageBox::NoIcon, AppTitle(), text, {BoxButton::Ok});
}

void QtBoxes::Error(QWidget* parent, const QString& text) {
    RunBox(parent, QMessageBox::Critical, AppTitle(), text, {BoxButton::Ok});
}

std::optional<QString> QtBoxes::Input(QWidget* parent, const QString& title, const QString& prompt,
                                      const QString& proposed) {
    InputDialog dialog(parent, title, prompt, proposed);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.Text();
}

std::optional<QString> QtBoxes::SaveFileName(QWidget* parent, const FileDialogOptions& options) {
    const QStringList chosen = remembered_->Run(parent, options, QFileDialog::AcceptSave, QFileDialog::AnyFile);
    if (chosen.isEmpty()) {
        return std::nullopt;
    }
    return chosen.constFirst();
}

std::optional<QString> QtBoxes::OpenFileName(QWidget* parent, const FileDialogOptions& options) {
    const QStringList chosen = remembered_->Run(parent, options, QFileDialog::AcceptOpen,
                                                options.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (chosen.isEmpty()) {
        return std::nullopt;
    }
    return chosen.constFirst();
}

QStringList QtBoxes::OpenFileNames(QWidget* parent, const FileDialogOptions& options) {
    return remembered_->Run(parent, options, QFileDialog::AcceptOpen, QFileDialog::ExistingFiles);
}

}  // namespace tavrisk::app
