// The search run's commands of the main window: each forwards to the
// controller inside the error guard.
#include "app/ErrorGuard.h"
#include "app/MainWindow.h"
#include "app/MessageBoxes.h"
#include "app/SearchSession.h"
#include "qt/Texts.h"
#include "harvest/QueryTemplate.h"
#include "platform/TextCodec.h"
#include "platform/SearchEngine.h"

#include <optional>
#include <string>
#include <utility>

namespace tavrisk::app {

SearchSession& TForm1::Session() {
    if (session_ == nullptr) {
        session_ = new SearchSession(*this);
    }
    return *session_;
}

void TForm1::UseSearchAddress(const std::string& text) {
    SearchAddress = QueryTemplate();
    if (text.empty()) {
        return;
    }
    std::string why;
    if (std::optional<QueryTemplate> parsed = QueryTemplate::TryParse(text, why)) {
        SearchAddress = std::move(*parsed);
        return;
    }
    static const std::string kRefused = ToGbk("设置文件 [engine] 中的 url 不能使用，搜索将使用默认地址：");
    TheBoxes().Information(this, qt::Qs(kRefused + "\r\n" + std::string(Engine().queryTemplate) + "\r\n\r\n" + why));
}

void TForm1::StopAwaitingVerification() {
    if (session_ != nullptr) {
        session_->StopAwaitingVerification();
    }
}

void TForm1::N2Click() {
    // A start by hand takes the place of the run that would go on after a
    // verification, also while its prompt is open.
    StopAwaitingVerification();
    Guarded(this, [this] { Session().Run.N2Click(); });
}

void TForm1::N3Click() {
    Guarded(this, [this] { Session().Run.N3Click(); });
}

void TForm1::Button1Click() {
    Guarded(this, [this] { Session().Run.Button1Click(); });
}

void TForm1::BitBtn1Click() {
    Guarded(this, [this] { Session().Run.BitBtn1Click(); });
}

void TForm1::Timer1Timer() {
    Guarded(this, [this] { Session().Run.Timer1Timer(); });
}

}  // namespace tavrisk::app
