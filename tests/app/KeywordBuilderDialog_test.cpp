/*
 * Tests TForm3, the keyword builder: its fixed design (places, fonts, texts, Tab order), how its
 * text areas show whole lines and a MoreLinesSign child when more follow, Create, which pairs each
 * phrase of Memo1 with each marker of Memo2 into Memo3, and Save, which writes Memo3 to a file.
 * Save's file and error dialogs go through a ScriptedBoxes installed by BoxesOverride: tests queue
 * answers in boxes.fileNames before clicking Save, then read the questions recorded in
 * boxes.asked. Failed saves are provoked with a missing folder or with the atomic write's test
 * hook. The last test opens the builder from the main window to check it is modal, made once and
 * keeps its contents.
 */
#include "app/KeywordBuilderDialog.h"

#include "app/CommandKeys.h"
#include "app/MainWindow.h"
#include "qt/Texts.h"
#include "platform/AtomicFile.h"
#include "platform/Error.h"
#include "platform/StringList.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <numeric>
#include <vector>

#include <gtest/gtest.h>

namespace tavrisk::app {
namespace {

using tavrisk::test::G;
using test::ScriptedBoxes;

// An empty fixture, so SaveTest can derive from it and share the suite name.
class KeywordBuilderDialog : public ::testing::Test {};

QString EightLines() {
    // Create's result for the default areas: phrase-major, each of the 4 phrases with marker 1
    // then marker 2, 8 lines, each ending in a line break.
    return QStringLiteral(
        "广州 服装 传真：\n广州 服装 FAX：\n广州 服饰 传真：\n广州 服饰 FAX：\n"
        "广州 制衣 传真：\n广州 制衣 FAX：\n广州 时装 传真：\n广州 时装 FAX：\n");
}

// The control that Tab moves to from w.
QWidget* NextTabStop(QWidget* w) {
    // Follows the focus chain round to w; when no other enabled control takes Tab focus, w itself
    // comes back.
    for (QWidget* n = w->nextInFocusChain(); n != w; n = n->nextInFocusChain()) {
        if ((n->focusPolicy() & Qt::TabFocus) != 0 && n->isEnabled()) {
            return n;
        }
    }
    return w;
}

TEST_F(KeywordBuilderDialog, HasItsDesign) {
    TForm3 form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("创建关键词列表文件"));
    EXPECT_EQ(form.size(), QSize(310, 245));
    const Qt::WindowFlags flags = form.windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowSystemMenuHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowContextHelpButtonHint));
    EXPECT_EQ(form.font().pixelSize(), 12);
    EXPECT_EQ(form.font().families().value(0), QStringLiteral("SimSun"));
    EXPECT_FALSE(form.isVisible());

    struct Place {
        QWidget* widget;
        QRect rect;
    };
    // Each rect is x, y, width, height in pixels.
    const Place places[] = {
        {form.Label1, {40, 8, 72, 12}},         {form.Label2, {200, 8, 72, 12}},
        {form.Memo1, {8, 24, 137, 65}},         {form.Memo2, {168, 24, 137, 65}},
        {form.Label3, {72, 104, 156, 12}},      {form.Memo3, {8, 120, 297, 73}},
        {form.SpeedButton2, {72, 204, 65, 25}}, {form.SpeedButton1, {176, 204, 65, 25}},
    };
    for (const auto& p : places) {
        EXPECT_EQ(p.widget->geometry(), p.rect) << p.widget->metaObject()->className();
        EXPECT_EQ(p.widget->font().pixelSize(), 12);
    }
    // The controls keep their places when the dialog is resized.
    form.resize(500, 400);
    for (const auto& p : places) {
        EXPECT_EQ(p.widget->geometry(), p.rect);
    }

    EXPECT_EQ(form.Label1->text(), QStringLiteral("产品分类词语"));
    EXPECT_EQ(form.Label2->text(), QStringLiteral("传真搜索标志"));
    EXPECT_EQ(form.Label3->text(), QStringLiteral("百度搜索关键词列表文件内容"));
    // MemoText joins the lines with \r\n.
    EXPECT_EQ(MemoText(*form.Memo1), G("广州 服装\r\n广州 服饰\r\n广州 制衣\r\n广州 时装"));
    EXPECT_EQ(MemoText(*form.Memo2), G("传真：\r\nFAX："));
    EXPECT_EQ(MemoText(*form.Memo3), "");

    for (const QPlainTextEdit* memo : {form.Memo1, form.Memo2, form.Memo3}) {
        EXPECT_EQ(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        EXPECT_EQ(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        EXPECT_TRUE(memo->tabChangesFocus());
        EXPECT_FALSE(memo->isReadOnly());
    }
    // Tab goes round the three areas; the buttons take no focus.
    EXPECT_EQ(NextTabStop(form.Memo1), form.Memo2);
    EXPECT_EQ(NextTabStop(form.Memo2), form.Memo3);
    EXPECT_EQ(NextTabStop(form.Memo3), form.Memo1);

    EXPECT_EQ(form.SpeedButton2->text(), QStringLiteral("创建"));
    EXPECT_EQ(form.SpeedButton1->text(), QStringLiteral("保存"));
    for (const QToolButton* button : {form.SpeedButton1, form.SpeedButton2}) {
        EXPECT_TRUE(button->autoRaise());
        EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
        EXPECT_FALSE(button->icon().isNull());
    }
}

// The lines of a text area that it shows whole, from the first block on.
std::vector<int> LinesShownWhole(const QPlainTextEdit& memo) {
    // A block counts only when its first line's cursor rect lies wholly within the viewport.
    // Blocks scrolled above the top have a negative top and are skipped. Only the first line of a
    // wrapped block is measured.
    std::vector<int> shown;
    const int height = memo.viewport()->height();
    int line = 0;
    for (QTextBlock block = memo.document()->firstBlock(); block.isValid(); block = block.next(), ++line) {
        const QRect rect = memo.cursorRect(QTextCursor(block));
        if (rect.top() >= 0 && rect.bottom() < height) {
            shown.push_back(line);
        }
    }
    return shown;
}

std::vector<int> FirstLines(int count) {
    std::vector<int> lines(static_cast<std::size_t>(count));
    // For example, FirstLines(3) gives {0, 1, 2}.
    std::iota(lines.begin(), lines.end(), 0);
    return lines;
}

// The text areas show what the design shows at its sizes: a 12-pixel line in
// the 12-pixel Chinese face, so 5 whole lines in each area (a Windows text
// area of 65 or 73 pixels less its 4 pixels of border holds 5 such lines):
// Memo1 all 4 of its phrases, Memo2 both markers, Memo3 the first 5 of the 8
// keyword lines. An edit never scrolls away a first line that fits.
TEST_F(KeywordBuilderDialog, TextAreasShowTheirDesignLinesAndKeepTheFirstInView) {
    TForm3 form;
    form.show();
    // Shown and processed first, so the viewports have their real sizes before lines are measured.
    QApplication::processEvents();
    for (const QPlainTextEdit* memo : {form.Memo1, form.Memo2, form.Memo3}) {
        EXPECT_EQ(QFontMetrics(memo->font()).lineSpacing(), 12);
        EXPECT_EQ(memo->font().pixelSize(), 12);
    }
    EXPECT_EQ(LinesShownWhole(*form.Memo1), FirstLines(4));
    EXPECT_EQ(LinesShownWhole(*form.Memo2), FirstLines(2));
    form.SpeedButton2->click();
    QApplication::processEvents();
    EXPECT_EQ(LinesShownWhole(*form.Memo3), FirstLines(5));

    // A line break and a phrase typed after the last phrase of Memo1: five
    // lines, all in view, the first at the top.
    form.Memo1->setFocus();
    form.Memo1->moveCursor(QTextCursor::End);
    // The Return key carries the text "\r", and each character is then sent as a key event with
    // code 0 and only its text, as typing does.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(form.Memo1, &enter);
    for (const QChar c : QStringLiteral("广州 布料")) {
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(form.Memo1, &key);
    }
    QApplication::processEvents();
    EXPECT_EQ(form.Memo1->toPlainText(), QStringLiteral("广州 服装\n广州 服饰\n广州 制衣\n广州 时装\n广州 布料"));
    EXPECT_EQ(LinesShownWhole(*form.Memo1), FirstLines(5));
    // 0 means the view is not scrolled, so the first phrase is still at the top.
    EXPECT_EQ(form.Memo1->verticalScrollBar()->value(), 0);
}

// The part of the area's first hidden line that shows, in pixels (0 when the
// area shows whole lines only, or all its lines).
int PartOfANextLineShown(const QPlainTextEdit& memo) {
    // Finds the first block whose rect reaches the viewport's bottom and returns the height left
    // above it. For example, with lines every 12 pixels from 0, a 60-pixel viewport puts the sixth
    // block's top at 60 and gives 0, and a 65-pixel one gives 5. A block starting below the bottom
    // gives a negative difference, which std::max turns into 0.
    for (QTextBlock block = memo.document()->firstBlock(); block.isValid(); block = block.next()) {
        const QRect rect = memo.cursorRect(QTextCursor(block));
        if (rect.top() >= 0 && rect.bottom() >= memo.viewport()->height()) {
            return std::max(0, memo.viewport()->height() - rect.top());
        }
    }
    return 0;
}

bool MoreLinesSignShown(const QPlainTextEdit& memo) {
    const auto* sign = memo.findChild<QWidget*>(QStringLiteral("MoreLinesSign"));
    // The sign counts as shown only if it is visible and lies wholly inside the area's rect.
    return sign != nullptr && sign->isVisible() && memo.rect().contains(sign->geometry());
}

// The result area holds 8 lines and shows 5: no piece of the 6th, and a sign
// that more follow, gone once the last line is in view.
TEST_F(KeywordBuilderDialog, AreasShowWholeLinesAndASignThatMoreFollow) {
    TForm3 form;
    form.show();
    QApplication::processEvents();
    EXPECT_FALSE(MoreLinesSignShown(*form.Memo1));
    EXPECT_FALSE(MoreLinesSignShown(*form.Memo3));
    form.SpeedButton2->click();
    QApplication::processEvents();
    EXPECT_EQ(LinesShownWhole(*form.Memo3), FirstLines(5));
    EXPECT_EQ(PartOfANextLineShown(*form.Memo3), 0);
    EXPECT_TRUE(MoreLinesSignShown(*form.Memo3));
    // Moving the cursor to the end scrolls the last of the 8 lines into view, so no more lines
    // follow and the sign must go.
    form.Memo3->moveCursor(QTextCursor::End);
    QApplication::processEvents();
    EXPECT_FALSE(MoreLinesSignShown(*form.Memo3));
    EXPECT_EQ(PartOfANextLineShown(*form.Memo3), 0);
    // A sixth phrase in the product list: five in view, and the sign.
    form.Memo1->setPlainText(QStringLiteral("1\n2\n3\n4\n5\n6"));
    QApplication::processEvents();
    EXPECT_TRUE(MoreLinesSignShown(*form.Memo1));
    EXPECT_EQ(PartOfANextLineShown(*form.Memo1), 0);
}

// Without a mouse: Ctrl+Enter creates and Ctrl+S saves from any text area,
// and neither key changes the area the user is in.
TEST_F(KeywordBuilderDialog, KeysReachCreateAndSave) {
    ScriptedBoxes boxes;
    const BoxesOverride useBoxes(boxes);
    // The queued nullopt answers Save's file dialog as a cancel, so nothing is written.
    boxes.fileNames.push_back(std::nullopt);
    TForm3 form;
    form.show();
    form.activateWindow();
    // The window must be active for its shortcuts to reach it; the wait gives up after 3000 ms.
    ASSERT_TRUE(tavrisk::test::WaitFor([&] { return form.isActiveWindow(); }, 3000));
    EXPECT_EQ(KeysOf(form.SpeedButton2), QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Return)});
    EXPECT_EQ(KeysOf(form.SpeedButton1), QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_S)});
    form.Memo2->setFocus(Qt::TabFocusReason);
    // Sent to the focused Memo2, where a plain Return would add a line; the unchanged Memo2 below
    // shows the shortcut took the key.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(form.Memo3->toPlainText(), EightLines());
    EXPECT_EQ(form.Memo2->toPlainText(), QStringLiteral("传真：\nFAX："));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    // Exactly one question, and it is a save dialog: Ctrl+S opened Save once.
    ASSERT_EQ(boxes.asked.size(), 1U);
    EXPECT_EQ(boxes.asked[0].kind, QStringLiteral("save"));
    EXPECT_EQ(form.Memo2->toPlainText(), QStringLiteral("传真：\nFAX："));
}

TEST_F(KeywordBuilderDialog, EscapeDoesNotCloseIt) {
    TForm3 form;
    form.show();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Escape goes to the area that has the keys; the dialog must stay open.
    QApplication::sendEvent(form.Memo1, &escape);
    EXPECT_TRUE(form.isVisible());
}

TEST_F(KeywordBuilderDialog, CreateFillsTheThirdAreaOnceHoweverOftenItRuns) {
    TForm3 form;
    form.Memo3->setPlainText(QStringLiteral("left over"));
    // Create replaces the leftover text rather than appending to it, and a second run gives the
    // same 8 lines.
    form.SpeedButton2->click();
    EXPECT_EQ(form.Memo3->toPlainText(), EightLines());
    form.SpeedButton2->click();
    EXPECT_EQ(form.Memo3->toPlainText(), EightLines());
    // Only the first line with its \r\n is compared, which shows that MemoText gives Windows line
    // ends for Create's output.
    EXPECT_EQ(MemoText(*form.Memo3).substr(0, 18), G("广州 服装 传真：\r\n"));

    form.Memo2->clear();
    // With no markers, no pairs are made and the third area is left empty.
    form.SpeedButton2->click();
    EXPECT_EQ(form.Memo3->toPlainText(), QString());
}

TEST_F(KeywordBuilderDialog, CreateTakesTypedLinesWholeWithEmptyLines) {
    TForm3 form;
    // Wider than the area, so it shows wrapped; Create still takes it as one line.
    const QString longPhrase = QStringLiteral("广州 ") + QString(40, QLatin1Char('x')) + QStringLiteral(" 服装");
    // Memo1 holds the long phrase, an empty line, a phrase and an empty line; the break after the
    // last line adds none. Each empty line pairs as an empty phrase, giving a line that starts
    // with the space before the marker.
    form.Memo1->setPlainText(longPhrase + QStringLiteral("\n\n广州 时装\n\n"));
    form.Memo2->setPlainText(QStringLiteral("传真：\n"));
    form.show();
    form.SpeedButton2->click();
    EXPECT_EQ(form.Memo3->toPlainText(), longPhrase + QStringLiteral(" 传真：\n 传真：\n广州 时装 传真：\n 传真：\n"));
}

class SaveTest : public KeywordBuilderDialog {
protected:
    void SetUp() override {
        KeywordBuilderDialog::SetUp();
        // The folder the save dialog is expected to propose, with a trailing slash as the path
        // form here uses.
        form.DialogFolder = dir.Path() + "/";
    }
    // Cleared after every test, so a throwing hook set by one test cannot break the writes of
    // later ones.
    void TearDown() override { AtomicWriteTestHook::BeforeRename() = nullptr; }

    // The save dialogs shown so far, answered from boxes.fileNames.
    [[nodiscard]] std::vector<FileDialogOptions> SaveDialogs() const {
        std::vector<FileDialogOptions> shown;
        for (const auto& question : boxes.asked) {
            if (question.kind == QStringLiteral("save")) {
                shown.push_back(question.options);
            }
        }
        return shown;
    }
    // The standard error boxes shown so far.
    [[nodiscard]] QStringList Errors() const {
        QStringList texts;
        for (const auto& question : boxes.asked) {
            if (question.kind == QStringLiteral("error")) {
                texts << question.text;
            }
        }
        return texts;
    }

    // Members are built in this order, so boxes exist before the override installs them and the
    // form is built with the override in place. They are destroyed in reverse, so the form goes
    // first.
    tavrisk::test::TempDir dir;
    ScriptedBoxes boxes;
    BoxesOverride useBoxes{boxes};
    TForm3 form;
};

TEST_F(SaveTest, WritesTheAreaExactlyAsEditedAndProposesTheUsualNameEachTime) {
    const QString folder = qt::PathToQs(dir.Path());
    tavrisk::test::TempDir other;
    form.SpeedButton2->click();
    // Edited by hand: a line changed, the final line break deleted.
    QString edited = form.Memo3->toPlainText();
    edited.replace(QStringLiteral("制衣"), QStringLiteral("布料"));
    // Removes the last \n; the file below has \r\n between lines and no line end after the last
    // one.
    edited.chop(1);
    form.Memo3->setPlainText(edited);

    boxes.fileNames.push_back(qt::PathToQs(other.File("mine.txt")));
    form.SpeedButton1->click();
    EXPECT_EQ(tavrisk::test::ReadFile(other.File("mine.txt")),
              G("广州 服装 传真：\r\n广州 服装 FAX：\r\n广州 服饰 传真：\r\n广州 服饰 FAX：\r\n"
                "广州 布料 传真：\r\n广州 布料 FAX：\r\n广州 时装 传真：\r\n广州 时装 FAX："));

    // Next time the dialogs' folder and the usual name again; replacing an
    // existing file, and an empty area gives an empty file.
    tavrisk::test::WriteFile(dir.File("搜索关键词列表文件.txt"), "old");
    // The second answer is the usual name in the dialogs' folder, which already holds "old".
    // Clearing the area makes the save write an empty file over it.
    boxes.fileNames.push_back(folder + QStringLiteral("/搜索关键词列表文件.txt"));
    form.Memo3->clear();
    form.SpeedButton1->click();
    EXPECT_EQ(tavrisk::test::ReadFile(dir.File("搜索关键词列表文件.txt")), "");

    const std::vector<FileDialogOptions> shown = SaveDialogs();
    ASSERT_EQ(shown.size(), 2U);
    // Both dialogs propose the same folder and name, although the first save went to another
    // folder.
    for (const FileDialogOptions& save : shown) {
        EXPECT_EQ(save.title, QStringLiteral("生成搜索关键词列表文件"));
        EXPECT_EQ(save.filter, QStringLiteral("Text files(*.txt);;All files(*.*)"));
        EXPECT_EQ(save.defaultSuffix, QStringLiteral("txt"));
        EXPECT_EQ(QDir(save.directory).absolutePath(), folder);
        EXPECT_EQ(save.fileName, QStringLiteral("搜索关键词列表文件.txt"));
    }
    EXPECT_TRUE(Errors().isEmpty());
}

TEST_F(SaveTest, ASavedListReadsBackAsTheKeywordsCreated) {
    form.SpeedButton2->click();
    boxes.fileNames.push_back(qt::PathToQs(dir.File("搜索关键词列表文件.txt")));
    form.SpeedButton1->click();
    StringList keywords;
    keywords.LoadFromFile(dir.File("搜索关键词列表文件.txt"));
    ASSERT_EQ(keywords.Count(), 8U);
    EXPECT_EQ(keywords.Item(0), G("广州 服装 传真："));
    EXPECT_EQ(keywords.Item(7), G("广州 时装 FAX："));
    // The saved bytes equal what StringList gives back as text, so a saved list loads without
    // change.
    EXPECT_EQ(tavrisk::test::ReadFile(dir.File("搜索关键词列表文件.txt")), keywords.Text());
}

TEST_F(SaveTest, CancelWritesNothing) {
    form.SpeedButton2->click();
    // A nullopt answer is a cancel: one dialog, and no file.
    boxes.fileNames.push_back(std::nullopt);
    form.SpeedButton1->click();
    EXPECT_EQ(SaveDialogs().size(), 1U);
    EXPECT_FALSE(tavrisk::test::FileExists(dir.File("搜索关键词列表文件.txt")));
}

TEST_F(SaveTest, AFileThatCannotBeCreatedIsReportedAndChangesNothing) {
    form.show();
    form.SpeedButton2->click();
    const QString before = form.Memo3->toPlainText();
    // The folder does not exist, so the file cannot be created.
    const std::string missing = dir.File("no such folder/k.txt");
    boxes.fileNames.push_back(qt::PathToQs(missing));
    form.SpeedButton1->click();
    EXPECT_EQ(Errors(),
              QStringList{QStringLiteral("Cannot create file ") + qt::PathToQs(missing) + QStringLiteral(".")});
    EXPECT_TRUE(form.isVisible());
    // After the error the dialog stays open, and none of its areas lose what they held.
    EXPECT_EQ(form.Memo3->toPlainText(), before);
    EXPECT_EQ(MemoText(*form.Memo1), G("广州 服装\r\n广州 服饰\r\n广州 制衣\r\n广州 时装"));

    // A save that breaks off before the new file is complete keeps the old one.
    const std::string existing = dir.File("keep.txt");
    tavrisk::test::WriteFile(existing, "old list\r\n");
    boxes.fileNames.push_back(qt::PathToQs(existing));
    // The hook throws where the atomic write calls it before its rename. The error must be
    // reported like a failed create, and the existing file must keep its old bytes.
    AtomicWriteTestHook::BeforeRename() = [&](const std::string&) {
        throw SystemError("Cannot create file " + existing);
    };
    form.SpeedButton1->click();
    ASSERT_EQ(Errors().size(), 2);
    EXPECT_EQ(Errors()[1], qt::PathToQs("Cannot create file " + existing + "."));
    EXPECT_EQ(tavrisk::test::ReadFile(existing), "old list\r\n");
    EXPECT_EQ(form.Memo3->toPlainText(), before);
}

TEST_F(KeywordBuilderDialog, MainWindowOpensOneBuilderModallyThatKeepsItsContents) {
    TForm1 window;
    // The main window makes no builder until the command first runs.
    ASSERT_EQ(window.Form3, nullptr);
    // CatchModalBox runs the click and passes the modal window that opens to the handler. The
    // handler edits the builder and closes it, ending the modal run.
    const auto first = test::CatchModalBox([&] { window.SpeedButton6Click(); },
                                           [&](QWidget* modal) {
                                               ASSERT_NE(window.Form3, nullptr);
                                               EXPECT_EQ(modal, window.Form3);
                                               EXPECT_TRUE(window.Form3->isModal());
                                               window.Form3->Memo1->setPlainText(QStringLiteral("深圳 电子"));
                                               window.Form3->SpeedButton2->click();
                                               window.Form3->Memo3->moveCursor(QTextCursor::End);
                                               window.Form3->Memo3->insertPlainText(QStringLiteral("typed"));
                                               window.Form3->close();
                                           });
    EXPECT_TRUE(first.has_value()) << "no modal window was shown";
    ASSERT_NE(window.Form3, nullptr);
    // Closing hides the builder but keeps it as Form3 for the next opening.
    EXPECT_FALSE(window.Form3->isVisible());
    TForm3* builder = window.Form3;

    const auto again = test::CatchModalBox(
        [&] { window.SpeedButton6Click(); },
        [&](QWidget* modal) {
            EXPECT_EQ(modal, builder);
            EXPECT_EQ(builder->Memo1->toPlainText(), QStringLiteral("深圳 电子"));
            EXPECT_EQ(builder->Memo2->toPlainText(), QStringLiteral("传真：\nFAX："));
            // The text typed after the last created line is still there, so reopening neither
            // clears the areas nor runs Create again.
            EXPECT_EQ(builder->Memo3->toPlainText(), QStringLiteral("深圳 电子 传真：\n深圳 电子 FAX：\ntyped"));
            builder->close();
        });
    EXPECT_TRUE(again.has_value()) << "no modal window was shown";
    // The second opening reuses the same builder object rather than making a new one.
    EXPECT_EQ(window.Form3, builder);
}

}  // namespace
}  // namespace tavrisk::app
