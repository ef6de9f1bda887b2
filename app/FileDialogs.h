#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QWidget;

namespace tavrisk::app {

// What a file dialog shows. The filter is in Qt's form: "Name(*.ext);;Other(*)";
// an entry whose pattern is "*.*" lists every file, names without a dot too.
struct FileDialogOptions {
    QString title;
    QString filter;
    QString defaultSuffix;  // added to a name typed without one
    QString directory;      // the folder the dialog opens in; empty: where it was left
    QString fileName = {};  // a name in that folder, proposed selected so that typing replaces it
    bool mustExist = true;  // OpenFileName: refuse a typed name of a file that does not exist
};

// The program's file dialogs: Qt's own QFileDialog (the same on every
// desktop), with sizes, dates and the folder type written in Chinese. Each
// opening is a fresh dialog, so it lists the files as they are now; it keeps
// the filter, size and layout that the dialog of the same title was left
// with. The proposed name is selected when the dialog shows, so a typed name
// replaces it. Each returns nothing (or an empty list) when the user
// cancelled.
class FileDialogs {
public:
    FileDialogs();
    ~FileDialogs();
    FileDialogs(const FileDialogs&) = delete;
    FileDialogs& operator=(const FileDialogs&) = delete;

    // Asks before an existing file is chosen for overwriting; adds the
    // default suffix to a name typed without one.
    std::optional<QString> SaveFileName(QWidget* parent, const FileDialogOptions& options);
    // With options.mustExist, refuses a typed name of a file that is not there.
    std::optional<QString> OpenFileName(QWidget* parent, const FileDialogOptions& options);
    // Existing files only.
    QStringList OpenFileNames(QWidget* parent, const FileDialogOptions& options);

private:
    struct Remembered;
    std::unique_ptr<Remembered> remembered_;
};

}  // namespace tavrisk::app
