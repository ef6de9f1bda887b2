// The Import command: the keyword list open dialog and the window's side of
// the import.
#include "app/ErrorGuard.h"
#include "app/MainWindow.h"
#include "app/MessageBoxes.h"
#include "app/NumberListModel.h"
#include "app/StatusBar.h"
#include "qt/Texts.h"
#include "files/KeywordImport.h"
#include "harvest/SearchRun.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

namespace tavrisk::app {

namespace {

// The name chosen at the last import during this run of the program.
QString& LastKeywordFile() {
    static QString path;
    return path;
}

class ImportWindow : public KeywordImportWindow {
public:
    explicit ImportWindow(TForm1& form) : form_(form) {}

    std::optional<std::string> ChooseKeywordFile(const std::string& folder) override {
        FileDialogOptions OpenDialog1{QStringLiteral("导入关键字列表文件"),
                                      QStringLiteral("Text files(*.txt);;All files(*.*)"), QStringLiteral("txt"),
                                      qt::PathToQs(folder)};
        // The name may be of a file that does not exist yet.
        OpenDialog1.mustExist = false;
        // The last file chosen is proposed again when it lies in this folder.
        const QFileInfo last(LastKeywordFile());
        if (!LastKeywordFile().isEmpty() && last.absoluteDir() == QDir(OpenDialog1.directory)) {
            OpenDialog1.fileName = last.fileName();
        }
        const std::optional<QString> chosen = TheBoxes().OpenFileName(&form_, OpenDialog1);
        if (!chosen) {
            return std::nullopt;
        }
        LastKeywordFile() = *chosen;
        return qt::QsToPath(*chosen);
    }

    void ShowKeywordFilePath(const std::string& path) override {
        form_.Edit5->setText(qt::PathToQs(path));
        form_.repaint();
    }

    void SetLineCountText(const std::string& text) override {
        form_.StatusBar1->SetPanelText(kStatusLineCount, qt::Qs(text));
    }

    void ClearResultList() override { form_.ListModel->Clear(); }

private:
    TForm1& form_;
};

}  // namespace

void TForm1::SpeedButton4Click() {
    // The list a run stopped for verification would go on in may change.
    StopAwaitingVerification();
    Guarded(this, [this] {
        ImportWindow window(*this);
        ImportKeywordList(window, KeywordList, Places.dialogFolder);
    });
}

}  // namespace tavrisk::app
