#include "app/FileDialogs.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QTreeView>

#include <algorithm>
#include <map>

namespace tavrisk::app {
namespace {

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
struct FileDialogs::Remembered {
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

FileDialogs::FileDialogs() : remembered_(std::make_unique<Remembered>()) {}

FileDialogs::~FileDialogs() = default;

std::optional<QString> FileDialogs::SaveFileName(QWidget* parent, const FileDialogOptions& options) {
    const QStringList chosen = remembered_->Run(parent, options, QFileDialog::AcceptSave, QFileDialog::AnyFile);
    if (chosen.isEmpty()) {
        return std::nullopt;
    }
    return chosen.constFirst();
}

std::optional<QString> FileDialogs::OpenFileName(QWidget* parent, const FileDialogOptions& options) {
    const QStringList chosen = remembered_->Run(parent, options, QFileDialog::AcceptOpen,
                                                options.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (chosen.isEmpty()) {
        return std::nullopt;
    }
    return chosen.constFirst();
}

QStringList FileDialogs::OpenFileNames(QWidget* parent, const FileDialogOptions& options) {
    return remembered_->Run(parent, options, QFileDialog::AcceptOpen, QFileDialog::ExistingFiles);
}

}  // namespace tavrisk::app
