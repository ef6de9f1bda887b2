/*
 * Tests the main window's import command, SpeedButton4Click, by answering its modal file dialog
 * and error box from a polling timer, because the dialog's own event loop holds the test until it
 * closes. Each test builds a Window whose file field and keyword list already hold old values, so
 * a cancel or a failed load can be seen to change nothing. AnswerNextModal must be armed before
 * the click that opens the window. It can be armed again from inside an answer, to wait for the
 * next window. The file has its own main because the widgets need a QApplication.
 */
#include "app/MainWindow.h"
#include "app/Texts.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

namespace tavrisk::app {
namespace {

// Answers the next modal window of type W once it is shown, from the event
// loop that shows it.
template <typename W>
void AnswerNextModal(const std::function<void(W*)>& answer) {
    // Parented to the application, so the timer outlives this call and fires in whichever event
    // loop is running, including the modal dialog's own.
    auto* timer = new QTimer(QCoreApplication::instance());
    timer->setInterval(10);
    // Polls every 10 ms; a window that is modal but not yet visible is left for a later tick.
    QObject::connect(timer, &QTimer::timeout, timer, [timer, answer] {
        if (auto* w = qobject_cast<W*>(QApplication::activeModalWidget()); w != nullptr && w->isVisible()) {
            // Stopped and scheduled for deletion before the answer runs, so an answer that closes
            // the dialog or opens another window cannot be run a second time by this timer.
            timer->stop();
            timer->deleteLater();
            answer(w);
        }
    });
    timer->start();
}

struct Window {
    TForm1 form;
    Window() {
        // The layout is not this test's business: a file field is all the import shows.
        if (form.Edit5 == nullptr) {
            form.Edit5 = new QLineEdit(&form);
        }
        form.Edit5->setText(QStringLiteral("old.txt"));
        form.KeywordList.Add("old");
    }
};

TEST(ImportCommand, DialogOpensInTheProgramFolderAndAddsTheSuffix) {
    test::TempDir dir;
    test::WriteFile(dir.File("k.txt"), "a\r\nb\r\n");
    Window w;
    w.form.Places = PortablePlaces(dir.Path() + "/");
    AnswerNextModal<QFileDialog>([&](QFileDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("导入关键字列表文件"));
        EXPECT_EQ(dialog->nameFilters(),
                  QStringList({QStringLiteral("Text files(*.txt)"), QStringLiteral("All files(*.*)")}));
        EXPECT_EQ(dialog->selectedNameFilter(), QStringLiteral("Text files(*.txt)"));
        EXPECT_EQ(dialog->directory().absolutePath(), PathToQs(dir.Path()));
        // With the default suffix added, the typed "k" opens k.txt, and its two \r\n lines replace
        // "old" in the list.
        dialog->selectFile(QStringLiteral("k"));  // typed without extension
        static_cast<QDialog*>(dialog)->accept();  // the Open button
    });
    w.form.SpeedButton4Click();
    EXPECT_EQ(w.form.Edit5->text(), PathToQs(dir.File("k.txt")));
    EXPECT_EQ(w.form.KeywordList.Items(), (std::vector<std::string>{"a", "b"}));
}

TEST(ImportCommand, AllFilesListsNamesWithoutADot) {
    Window w;
    QStringList filters;
    AnswerNextModal<QFileDialog>([&](QFileDialog* dialog) {
        // The user picks the second entry of the file type box.
        auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        auto* model = dialog->findChild<QFileSystemModel*>();
        if (combo != nullptr && model != nullptr) {
            // setCurrentIndex alone does not emit activated, which only a user's choice emits, so
            // both signals are emitted by hand as the dialog expects them. If the widgets are not
            // found, filters stays empty and the expectation below fails.
            combo->setCurrentIndex(1);
            emit combo->activated(1);
            emit combo->textActivated(combo->currentText());
            filters = model->nameFilters();
        }
        dialog->reject();
    });
    w.form.SpeedButton4Click();
    // "All files(*.*)" must become the pattern "*", or names without a dot would not be listed.
    EXPECT_EQ(filters, QStringList{QStringLiteral("*")});
}

TEST(ImportCommand, CancelKeepsEverything) {
    Window w;
    AnswerNextModal<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
    w.form.SpeedButton4Click();
    EXPECT_EQ(w.form.Edit5->text(), QStringLiteral("old.txt"));
    EXPECT_EQ(w.form.KeywordList.Items(), std::vector<std::string>{"old"});
}

TEST(ImportCommand, TypedNameOfAMissingFileShowsTheErrorBox) {
    test::TempDir dir;
    Window w;
    w.form.Places = PortablePlaces(dir.Path() + "/");
    QString boxText;
    AnswerNextModal<QFileDialog>([&](QFileDialog* dialog) {
        dialog->selectFile(QStringLiteral("none.txt"));
        // Armed inside the dialog's answer and before accept, so it is already polling when the
        // error box opens.
        AnswerNextModal<QMessageBox>([&](QMessageBox* box) {
            boxText = box->text();
            box->accept();
        });
        static_cast<QDialog*>(dialog)->accept();  // the Open button
    });
    w.form.SpeedButton4Click();
    EXPECT_EQ(boxText, QStringLiteral("File not found."));
    // The field takes the typed path although the load fails; the list keeps "old".
    EXPECT_EQ(w.form.Edit5->text(), PathToQs(dir.File("none.txt")));
    EXPECT_EQ(w.form.KeywordList.Items(), std::vector<std::string>{"old"});
}

}  // namespace
}  // namespace tavrisk::app

int main(int argc, char** argv) {
    // The application must exist before any widget is built; InitGoogleTest then removes its own
    // flags from argv.
    QApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
