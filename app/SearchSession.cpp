#include "app/SearchSession.h"

#include "app/ErrorGuard.h"
#include "app/MainWindow.h"
#include "app/MessageBoxes.h"
#include "app/NumberListModel.h"
#include "app/SpinEdit.h"
#include "app/StatusBar.h"
#include "harvest/VerificationPage.h"
#include "qt/Texts.h"

#include "platform/RunOptions.h"
#include "platform/TextCodec.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QToolButton>

#include <ctime>

namespace tavrisk::app {

SearchSession::SearchSession(TForm1& form)
    : QObject(&form),
      Form(form),
      Timer1(form.RunClock != nullptr ? *form.RunClock : static_cast<tavrisk::Scheduler&>(Scheduler),
             SearchRun::kFirstTickMs),
      WebBrowser1(form.Panel11),
      Run(*this, WebBrowser1, Timer1,
          RunServices{
              [this] { return LocalAddressForSearch(*Resolver); },
              [this] { Form.Button2Click(); },
          },
          RunFields{form.KeywordList, form.PageLines, form.NextKeywordIndex, FoundCount, Seen, form.SearchHost}) {
    Timer1.SetOnTimer([this] { Form.Timer1Timer(); });
    Run.UseQueryTemplate(form.SearchAddress);
    // Pages never open boxes over the window: the view answers them itself,
    // and the first one is told in the progress panel.
    WebBrowser1.OnPageDialog = [this](const std::string& /*url*/) {
        static const std::string kNote = ToGbk("网页要求弹出的对话框已被自动关闭");
        SetPanelText(kStatusProgress, kNote);
    };
    // Queued: the view tells its news from inside its own callbacks, and the
    // run's first request of a run going on navigates that view.
    connect(
        &WebBrowser1, &qt::WebViewPage::PageChanged, this, [this] { GoOnIfVerified(); }, Qt::QueuedConnection);
}

QString SearchSession::JournalFailureMark() {
    return QStringLiteral("（结果日志未能写入）");
}

void SearchSession::ShowRunMessage() {
    if (Form.StatusBar1 == nullptr) {
        return;
    }
    Form.StatusBar1->SetPanelText(kStatusProgress, journalFailed_ ? runMessage_ + JournalFailureMark() : runMessage_);
}

SearchSession::~SearchSession() = default;

void SearchSession::SetPanelText(int panel, const std::string& text) {
    if (panel == kStatusProgress) {
        runMessage_ = qt::Qs(text);
        ShowRunMessage();
    } else if (Form.StatusBar1 != nullptr) {
        Form.StatusBar1->SetPanelText(panel, qt::Qs(text));
    }
}

void SearchSession::SetCommandsEnabled(bool search, bool stop, bool import) {
    if (Form.SpeedButton2 != nullptr) {
        Form.SpeedButton2->setEnabled(search);
    }
    if (Form.SpeedButton3 != nullptr) {
        Form.SpeedButton3->setEnabled(stop);
    }
    if (Form.SpeedButton4 != nullptr) {
        Form.SpeedButton4->setEnabled(import);
    }
}

int SearchSession::IntervalSeconds() {
    return Form.SpinEdit1 != nullptr ? Form.SpinEdit1->Value() : kDefaultInterval;
}

int SearchSession::PageLimit() {
    return Form.SpinEdit2 != nullptr ? Form.SpinEdit2->Value() : kDefaultPageLimit;
}

bool SearchSession::AutoSaveChecked() {
    return Form.CheckBox2 != nullptr && Form.CheckBox2->isChecked();
}

bool SearchSession::DeduplicateChecked() {
    return Form.CheckBox1 != nullptr && Form.CheckBox1->isChecked();
}

void SearchSession::OpenProfile() {
    if (Profile != nullptr) {
        return;
    }
    // Opening a kept profile lets events through for a moment: no command
    // may start meanwhile.
    const QPointer<QWidget> focus = QApplication::focusWidget();
    Form.setEnabled(false);
    Profile = std::make_unique<qt::WebProfile>(Form.PrivateWeb ? std::string() : Form.Places.webFolder);
    Form.setEnabled(true);
    if (focus != nullptr) {
        focus->setFocus();
    }
    WebBrowser1.SetProfile(Profile->Profile());
    // Cookies are what is lost: said once, when the run that lacks them starts.
    if (Profile->Why() == qt::WebProfile::Private::InUse) {
        TheBoxes().Information(&Form,
                               QStringLiteral("另一个Tavrisk程序正在使用网页资料文件夹，本次运行使用临时网页资料："
                                              "Cookie和已完成的验证不会保留。"));
    } else if (Profile->Why() == qt::WebProfile::Private::Unusable) {
        TheBoxes().Information(&Form, QStringLiteral("网页资料文件夹无法使用，本次运行使用临时网页资料："
                                                     "Cookie和已完成的验证不会保留。\n") +
                                          qt::PathToQs(Profile->Folder()));
    }
}

void SearchSession::RunStarting() {
    awaitingVerification_.reset();
    OpenProfile();
    Journal.Start(Form.Places.journalFolder, std::time(nullptr));
    journalFailed_ = false;
    Form.ForgetVerification();
    if (Form.StatusBar1 != nullptr) {
        Form.StatusBar1->Panel(kStatusProgress)->setToolTip(QString());
    }
}

void SearchSession::RunStopping() {
    awaitingVerification_.reset();
}

void SearchSession::RunEnded(RunEnd reason) {
    if (reason != RunEnd::Verification) {
        return;
    }
    // The run goes on by itself once the verification is completed; until
    // then Stop stays enabled to give that up.
    awaitingVerification_ = Run.StoppedForVerification();
    SetCommandsEnabled(true, true, true);
    // Told before the verification box, so the window and its page are in
    // front when the box asks the user to complete it.
    Form.ShowForVerification(qt::Qs(VerificationPanelText()));
}

void SearchSession::GoOnIfVerified() {
    if (!awaitingVerification_) {
        return;
    }
    const std::optional<RunPlace> place = PlaceToGoOn(*awaitingVerification_, WebBrowser1.Snapshot());
    if (!place) {
        return;
    }
    awaitingVerification_.reset();
    Guarded(&Form, [this, &place] { Run.GoOnAt(*place); });
}

void SearchSession::ClearResults() {
    if (Form.ListModel != nullptr) {
        Form.ListModel->Clear();
    }
}

void SearchSession::AppendResult(const std::string& number, const NumberSource& source) {
    if (Form.ListModel != nullptr) {
        Form.ListModel->Append(number, FoundNow(source));
    }
    journalBatch_.push_back(number);
    if (!inBatch_) {
        WriteJournal();
    }
}

void SearchSession::WriteJournal() {
    const std::vector<std::string> numbers = std::move(journalBatch_);
    journalBatch_.clear();
    if (!Journal.AppendAll(numbers) && !journalFailed_) {
        // Noted once, where the run's messages are; the run goes on at once.
        journalFailed_ = true;
        static const std::string kFailed = ToGbk("结果日志文件写入失败，搜索继续进行，找到的号码仍在结果列表中：\n");
        if (Form.StatusBar1 != nullptr) {
            Form.StatusBar1->Panel(kStatusProgress)->setToolTip(qt::Qs(kFailed + Journal.Error()));
        }
        ShowRunMessage();
    }
}

void SearchSession::BeginResults() {
    inBatch_ = true;
    if (Form.ListModel != nullptr) {
        Form.ListModel->BeginUpdate();
    }
}

void SearchSession::EndResults() {
    inBatch_ = false;
    if (Form.ListModel != nullptr) {
        Form.ListModel->EndUpdate();
    }
    // The page's numbers go to the journal in one write with one flush.
    WriteJournal();
}

void SearchSession::RepaintNow() {
    Form.repaint();
}

void SearchSession::InformationBox(const std::string& text) {
    TheBoxes().Information(&Form, qt::Qs(text));
}

void SearchSession::PlainMessageBox(const std::string& text) {
    TheBoxes().Plain(&Form, qt::Qs(text));
}

std::optional<std::string> SearchSession::InputBox(const std::string& title, const std::string& prompt,
                                                   const std::string& value) {
    const std::optional<QString> answer = TheBoxes().Input(&Form, qt::Qs(title), qt::Qs(prompt), qt::Qs(value));
    if (!answer) {
        return std::nullopt;
    }
    return qt::Gbk(*answer);
}

}  // namespace tavrisk::app
