#include "app/MainWindow.h"
#include "app/MessageBoxes.h"
#include "qt/Texts.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QTreeView>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace tavrisk::app {
namespace {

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

// Answers the import's file dialog (and fails the test when another
// window comes).
test::ModalWindows::Response FileDialog(const std::function<void(QFileDialog*)>& answer) {
    return [answer](QWidget* window) {
        auto* dialog = qobject_cast<QFileDialog*>(window);
        ASSERT_NE(dialog, nullptr) << "not the file dialog: " << window->windowTitle().toStdString();
        answer(dialog);
    };
}

// Runs the import command, whose file dialog answer answers.
void Import(Window& w, const std::function<void(QFileDialog*)>& answer) {
    const auto shown = test::CatchModalBox([&] { w.form.SpeedButton4Click(); }, FileDialog(answer));
    EXPECT_TRUE(shown.has_value()) << "the import showed no file dialog";
}

TEST(MainWindowImport, DialogOpensInTheProgramFolderAndAddsTheSuffix) {
    tavrisk::test::TempDir dir;
    tavrisk::test::WriteFile(dir.File("k.txt"), "a\r\nb\r\n");
    Window w;
    w.form.Places = PortablePlaces(dir.Path() + "/");
    Import(w, [&](QFileDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("导入关键字列表文件"));
        EXPECT_EQ(dialog->nameFilters(),
                  QStringList({QStringLiteral("Text files(*.txt)"), QStringLiteral("All files(*.*)")}));
        EXPECT_EQ(dialog->selectedNameFilter(), QStringLiteral("Text files(*.txt)"));
        EXPECT_EQ(dialog->directory().absolutePath(), qt::PathToQs(dir.Path()));
        dialog->selectFile(QStringLiteral("k"));  // typed without extension
        static_cast<QDialog*>(dialog)->accept();  // the Open button
    });
    EXPECT_EQ(w.form.Edit5->text(), qt::PathToQs(dir.File("k.txt")));
    EXPECT_EQ(w.form.KeywordList.Items(), (std::vector<std::string>{"a", "b"}));
}

// "All files" lists every file, also names without a dot, and the next
// opening keeps the type the user chose.
TEST(MainWindowImport, AllFilesListsNamesWithoutADotAndIsKeptForTheNextImport) {
    Window w;
    QStringList filters;
    Import(w, [&](QFileDialog* dialog) {
        // The user picks the second entry of the file type box.
        auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        auto* model = dialog->findChild<QFileSystemModel*>();
        if (combo != nullptr && model != nullptr) {
            combo->setCurrentIndex(1);
            emit combo->activated(1);
            emit combo->textActivated(combo->currentText());
            filters = model->nameFilters();
        }
        dialog->reject();
    });
    EXPECT_EQ(filters, QStringList{QStringLiteral("*")});

    QString kept;
    filters.clear();
    Import(w, [&](QFileDialog* dialog) {
        kept = dialog->selectedNameFilter();
        if (auto* model = dialog->findChild<QFileSystemModel*>()) {
            filters = model->nameFilters();
        }
        dialog->reject();
    });
    EXPECT_EQ(kept, QStringLiteral("All files(*.*)"));
    EXPECT_EQ(filters, QStringList{QStringLiteral("*")});
}

QLineEdit* NameField(QWidget* dialog) {
    return dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

// The name-completion lists on the screen: windows of their own, which must
// go with their dialog.
QList<QWidget*> VisibleCompletionLists() {
    QList<QWidget*> shown;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (qobject_cast<QAbstractItemView*>(w) != nullptr && w->windowType() == Qt::Popup && w->isVisible()) {
            shown << w;
        }
    }
    return shown;
}

// Imports by typed names, twice, the way a user does it: the completion list
// that came up while typing closes with the dialog, and at the next import
// the name proposed is selected, so the new name replaces it rather than
// being appended to it.
TEST(MainWindowImport, TypedNamesReplaceTheProposedOneAndLeaveNoCompletionList) {
    tavrisk::test::TempDir dir;
    tavrisk::test::WriteFile(dir.File("kw-a.txt"), "a\r\n");
    tavrisk::test::WriteFile(dir.File("kw-b.txt"), "b\r\n");
    Window w;
    w.form.Places = PortablePlaces(dir.Path() + "/");

    bool listCame = false;
    const auto first = test::CatchModalBox([&] { w.form.SpeedButton4Click(); },
                                           [&](QWidget* dialog) {
                                               QLineEdit* field = NameField(dialog);
                                               ASSERT_NE(field, nullptr);
                                               dialog->activateWindow();
                                               test::WaitFor([&] { return field->hasFocus(); }, 2000);
                                               test::TypeText(field, QStringLiteral("kw-"));
                                               listCame =
                                                   test::WaitFor([&] { return !VisibleCompletionLists().isEmpty(); });
                                               test::TypeText(field, QStringLiteral("a.txt"));
                                               test::PressKey(field, Qt::Key_Return);
                                           });
    ASSERT_TRUE(first.has_value()) << "no dialog came";
    EXPECT_TRUE(listCame) << "typing showed no completion list, so this test shows nothing";
    test::WaitFor([] { return false; }, 200);  // what the window system would do meanwhile
    EXPECT_TRUE(VisibleCompletionLists().isEmpty()) << "the completion list outlived its dialog";
    for (QWidget* left : VisibleCompletionLists()) {
        left->hide();  // it would take the keys meant for the next dialog
    }
    EXPECT_EQ(w.form.Edit5->text(), qt::PathToQs(dir.File("kw-a.txt")));

    QString proposed;
    test::CatchModalBox([&] { w.form.SpeedButton4Click(); },
                        [&](QWidget* dialog) {
                            QLineEdit* field = NameField(dialog);
                            ASSERT_NE(field, nullptr);
                            dialog->activateWindow();
                            test::WaitFor([&] { return field->hasFocus(); }, 2000);
                            proposed = field->selectedText();
                            test::TypeText(field, QStringLiteral("kw-b.txt"));
                            test::PressKey(field, Qt::Key_Return);
                        });
    EXPECT_EQ(proposed, QStringLiteral("kw-a.txt"));
    EXPECT_EQ(w.form.Edit5->text(), qt::PathToQs(dir.File("kw-b.txt")));
    EXPECT_EQ(w.form.KeywordList.Items(), std::vector<std::string>{"b"});
    EXPECT_TRUE(VisibleCompletionLists().isEmpty());
}

// What the dialog's detail view shows in a column for a name, once the
// folder has been listed.
QString DetailOf(QFileDialog* dialog, const QString& name, int column) {
    auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    if (view == nullptr || view->model() == nullptr) {
        return QStringLiteral("<no detail view>");
    }
    const QAbstractItemModel* model = view->model();
    QString shown;
    test::WaitFor([&] {
        for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
            if (model->index(row, 0, view->rootIndex()).data().toString() == name) {
                shown = model->index(row, column, view->rootIndex()).data().toString();
                return !shown.isEmpty();
            }
        }
        return false;
    });
    return shown;
}

// Sizes, types and dates are in Chinese, and each opening shows the size a
// file has now, not the one it had when the dialog was first opened.
TEST(MainWindowImport, TheDialogShowsCurrentSizesTypesAndDatesInChinese) {
    tavrisk::test::TempDir dir;
    tavrisk::test::WriteFile(dir.File("k.txt"), "abc");
    ASSERT_TRUE(QDir().mkdir(qt::PathToQs(dir.File("sub"))));
    Window w;
    w.form.Places = PortablePlaces(dir.Path() + "/");
    const QLocale chinese(QLocale::Chinese, QLocale::China);

    QString size;
    QString folderType;
    QString date;
    std::vector<int> spareWidths;  // column width less the width of its text
    Import(w, [&](QFileDialog* dialog) {
        size = DetailOf(dialog, QStringLiteral("k.txt"), 1);
        folderType = DetailOf(dialog, QStringLiteral("sub"), 2);
        date = DetailOf(dialog, QStringLiteral("k.txt"), 3);
        if (auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"))) {
            const QFontMetrics metrics(view->font());
            for (const auto& [column, text] : {std::pair{2, QStringLiteral("纯文本文档")}, std::pair{3, date}}) {
                spareWidths.push_back(view->header()->sectionSize(column) - metrics.horizontalAdvance(text));
            }
        }
        dialog->reject();
    });
    EXPECT_EQ(size, QStringLiteral("3 字节"));
    EXPECT_EQ(folderType, QStringLiteral("文件夹"));
    EXPECT_EQ(date, chinese.toString(QFileInfo(qt::PathToQs(dir.File("k.txt"))).lastModified(), QLocale::ShortFormat));
    // The type and date columns show their texts whole.
    ASSERT_EQ(spareWidths.size(), 2U);
    EXPECT_GT(spareWidths[0], 0) << "type column";
    EXPECT_GT(spareWidths[1], 0) << "date column";

    tavrisk::test::WriteFile(dir.File("k.txt"), std::string(3000, 'x'));
    Import(w, [&](QFileDialog* dialog) {
        size = DetailOf(dialog, QStringLiteral("k.txt"), 1);
        dialog->reject();
    });
    EXPECT_EQ(size, chinese.formattedDataSize(3000));
}

TEST(MainWindowImport, CancelKeepsEverything) {
    Window w;
    Import(w, [](QFileDialog* dialog) { dialog->reject(); });
    EXPECT_EQ(w.form.Edit5->text(), QStringLiteral("old.txt"));
    EXPECT_EQ(w.form.KeywordList.Items(), std::vector<std::string>{"old"});
}

TEST(MainWindowImport, TypedNameOfAMissingFileShowsTheErrorBox) {
    tavrisk::test::TempDir dir;
    Window w;
    w.form.Places = PortablePlaces(dir.Path() + "/");
    // The file dialog, then the error box, answered by its button.
    test::ModalWindows windows({FileDialog([](QFileDialog* dialog) {
                                    dialog->selectFile(QStringLiteral("none.txt"));
                                    static_cast<QDialog*>(dialog)->accept();  // the Open button
                                }),
                                {}});
    w.form.SpeedButton4Click();
    ASSERT_EQ(windows.shown.size(), 2U);
    EXPECT_EQ(windows.shown[1].text, QStringLiteral("File not found."));
    EXPECT_EQ(w.form.Edit5->text(), qt::PathToQs(dir.File("none.txt")));
    EXPECT_EQ(w.form.KeywordList.Items(), std::vector<std::string>{"old"});
}

}  // namespace
}  // namespace tavrisk::app
