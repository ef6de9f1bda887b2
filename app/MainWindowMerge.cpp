// The merge command of the main window: the window's side of
// tavrisk::RunMergeCommand (dialogs, busy pointer, status panel).
#include "app/ErrorGuard.h"
#include "app/MainWindow.h"
#include "app/MessageBoxes.h"
#include "app/StatusBar.h"
#include "qt/Texts.h"
#include "files/NumberMerge.h"
#include "harvest/SearchRun.h"

#include <QApplication>
#include <QStringList>

namespace tavrisk::app {

namespace {

QString MergeFilter() {
    return QStringLiteral("文本文件(*.txt);;所有文件(*.*)");
}

// The merge's dialogs have no folder of their own: they open where they were
// left. OpenDialog8: several existing files to merge.
FileDialogOptions OpenDialog8() {
    return {QStringLiteral("选择待合并的数据文件"), MergeFilter(), QStringLiteral("txt"), QString()};
}

// SaveDialog8: the file to write, with a question before replacing one.
FileDialogOptions SaveDialog8() {
    return {QStringLiteral("合并后的数据文件保存为"), MergeFilter(), QStringLiteral("txt"), QString()};
}

// The message panel of the main window's status bar (panel 6).
void SetStatusPanel6(TForm1& form, const QString& text) {
    form.StatusBar1->SetPanelText(kStatusProgress, text);
}

class WindowMergeUi : public MergeUi {
public:
    explicit WindowMergeUi(TForm1& form) : form_(form) {}

    std::optional<std::vector<std::string>> ChooseSources() override {
        // An accepted dialog always gives at least one file; none means cancelled.
        const QStringList files = TheBoxes().OpenFileNames(&form_, OpenDialog8());
        if (files.isEmpty()) {
            return std::nullopt;
        }
        std::vector<std::string> paths;
        for (const QString& file : files) {
            paths.push_back(qt::QsToPath(file));
        }
        return paths;
    }

    std::optional<std::string> ChooseDestination() override {
        const std::optional<QString> file = TheBoxes().SaveFileName(&form_, SaveDialog8());
        if (!file) {
            return std::nullopt;
        }
        return qt::QsToPath(*file);
    }

    void SetBusyPointer(bool busy) override {
        if (busy) {
            QApplication::setOverrideCursor(Qt::BusyCursor);
        } else {
            QApplication::restoreOverrideCursor();
        }
    }

    void SetStatusText(const std::string& gbkText) override { SetStatusPanel6(form_, qt::Qs(gbkText)); }

    void RepaintNow() override { form_.repaint(); }

private:
    TForm1& form_;
};

}  // namespace

void TForm1::SpeedButton1Click() {
    Guarded(this, [this] {
        WindowMergeUi ui(*this);
        RunMergeCommand(ui);
    });
}

}  // namespace tavrisk::app
