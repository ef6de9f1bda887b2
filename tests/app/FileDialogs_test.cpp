/*
 * Tests the program's file dialogs by driving the real QFileDialog and QMessageBox windows.
 * CatchModalBox runs the call that opens a modal window, hands the window to a lambda that fills
 * it in and accepts it, and returns the box it saw (title, text) when one was shown. A
 * CatchModalBox nested inside that lambda catches a second window opened while the dialog is still
 * up, such as the overwrite question or a refusal. Each test passes its own temporary folder as
 * the last option, and the chosen paths are expected inside that folder.
 */
#include "app/FileDialogs.h"

#include "qt/Texts.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>

#include <gtest/gtest.h>

namespace tavrisk::app {
namespace {

using test::CatchModalBox;
using test::TypeText;
using test::WaitFor;

TEST(FileDialogs, SaveDialogAddsTheDefaultSuffixAndAsksBeforeOverwriting) {
    tavrisk::test::TempDir dir;
    tavrisk::test::WriteFile(dir.File("old.txt"), "x");
    // The options are title, filter string, default suffix and starting folder; ";;" splits the
    // filter string into the two name filters checked below.
    const FileDialogOptions options{QStringLiteral("保存为"), QStringLiteral("Text files(*.txt);;All files(*)"),
                                    QStringLiteral("txt"), qt::PathToQs(dir.Path())};
    FileDialogs dialogs;

    std::optional<QString> chosen;
    QStringList filters;
    auto shown = CatchModalBox([&] { chosen = dialogs.SaveFileName(nullptr, options); },
                               [&](QWidget* w) {
                                   auto* dialog = qobject_cast<QFileDialog*>(w);
                                   ASSERT_NE(dialog, nullptr);
                                   filters = dialog->nameFilters();
                                   // The name has no suffix, so the dialog adds the default "txt"
                                   // and the result is new.txt.
                                   dialog->selectFile(QStringLiteral("new"));
                                   static_cast<QDialog*>(dialog)->accept();
                               });
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->title, QStringLiteral("保存为"));
    EXPECT_EQ(filters, (QStringList{QStringLiteral("Text files(*.txt)"), QStringLiteral("All files(*)")}));
    EXPECT_EQ(chosen, qt::PathToQs(dir.File("new.txt")));

    // An existing file is taken only after the overwrite question is answered yes.
    std::optional<test::ShownBox> question;
    CatchModalBox([&] { chosen = dialogs.SaveFileName(nullptr, options); },
                  [&](QWidget* w) {
                      auto* dialog = qobject_cast<QFileDialog*>(w);
                      ASSERT_NE(dialog, nullptr);
                      dialog->selectFile(QStringLiteral("old.txt"));
                      // Accepting an existing name opens the overwrite question while the dialog
                      // is still modal, so a nested catch answers it Yes; without that answer the
                      // old file would not be returned.
                      question = CatchModalBox([&] { static_cast<QDialog*>(dialog)->accept(); },
                                               [](QWidget* box) {
                                                   auto* message = qobject_cast<QMessageBox*>(box);
                                                   ASSERT_NE(message, nullptr);
                                                   message->button(QMessageBox::Yes)->click();
                                               });
                  });
    EXPECT_TRUE(question.has_value());
    EXPECT_EQ(chosen, qt::PathToQs(dir.File("old.txt")));
}

// Looks up the dialog's file-name field by its object name; the result is null when the dialog has
// no such field, and the tests assert against that.
QLineEdit* NameField(QWidget* dialog) {
    return dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

// The proposed name is selected, so the name the user types replaces it.
TEST(FileDialogs, TheProposedNameIsSelectedAndTypingReplacesIt) {
    tavrisk::test::TempDir dir;
    FileDialogOptions options{QStringLiteral("保存为"), QStringLiteral("Text files(*.txt);;All files(*.*)"),
                              QStringLiteral("txt"), qt::PathToQs(dir.Path())};
    options.fileName = QStringLiteral("搜索关键词列表文件.txt");
    FileDialogs dialogs;
    std::optional<QString> chosen;
    QString selected;
    CatchModalBox([&] { chosen = dialogs.SaveFileName(nullptr, options); },
                  [&](QWidget* dialog) {
                      QLineEdit* field = NameField(dialog);
                      ASSERT_NE(field, nullptr);
                      // The proposed name may be selected only after the dialog appears, so the
                      // test waits for it, bounded by the 2000 limit, before reading the
                      // selection.
                      WaitFor([&] { return field->selectedText() == options.fileName; }, 2000);
                      selected = field->selectedText();
                      // Typing over the selection replaces the whole proposed name, and the suffix
                      // is added, so Return yields mine.txt.
                      TypeText(field, QStringLiteral("mine"));
                      test::PressKey(field, Qt::Key_Return);
                  });
    EXPECT_EQ(selected, options.fileName);
    EXPECT_EQ(chosen, qt::PathToQs(dir.File("mine.txt")));
}

// Several names typed for existing files: one that is not there is refused
// with the dialog's own message, and the dialog stays open for a better name.
TEST(FileDialogs, ExistingFilesRefuseATypedNameOfAMissingFile) {
    tavrisk::test::TempDir dir;
    tavrisk::test::WriteFile(dir.File("a.txt"), "1\r\n");
    tavrisk::test::WriteFile(dir.File("b.txt"), "2\r\n");
    const FileDialogOptions options{QStringLiteral("合并"), QStringLiteral("文本文件(*.txt);;所有文件(*.*)"),
                                    QStringLiteral("txt"), qt::PathToQs(dir.Path())};
    FileDialogs dialogs;
    QStringList chosen;
    std::optional<test::ShownBox> refusal;
    bool stayedOpen = false;
    CatchModalBox([&] { chosen = dialogs.OpenFileNames(nullptr, options); },
                  [&](QWidget* dialog) {
                      QLineEdit* field = NameField(dialog);
                      ASSERT_NE(field, nullptr);
                      // The dialog is activated and the field's focus awaited so that the typed
                      // keys reach the field as the user's would.
                      dialog->activateWindow();
                      ASSERT_TRUE(WaitFor([&] { return field->hasFocus(); }, 2000)) << "the name field has no focus";
                      // Several files are named as quoted names separated by spaces; none.txt does
                      // not exist in the folder.
                      TypeText(field, QStringLiteral("\"a.txt\" \"none.txt\""));
                      // Return with a missing name opens the dialog's refusal box, caught here;
                      // the dialog is checked to be still visible afterwards.
                      refusal = CatchModalBox([&] { test::PressKey(field, Qt::Key_Return); });
                      stayedOpen = dialog->isVisible();
                      // Selecting everything lets the next typing replace the refused names.
                      field->selectAll();
                      TypeText(field, QStringLiteral("\"a.txt\" \"b\""));  // the suffix is added
                      test::PressKey(field, Qt::Key_Return);
                  });
    ASSERT_TRUE(refusal.has_value()) << "the missing file was taken";
    EXPECT_TRUE(refusal->text.contains(QStringLiteral("none.txt"))) << refusal->text.toStdString();
    EXPECT_TRUE(stayedOpen);
    // Both files come back as full paths in the folder, in the order typed.
    EXPECT_EQ(chosen, (QStringList{qt::PathToQs(dir.File("a.txt")), qt::PathToQs(dir.File("b.txt"))}));
}

}  // namespace
}  // namespace tavrisk::app
