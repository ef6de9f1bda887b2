/*
 * Runs a UI handler through CatchErrors and shows any error message it reports in an error box
 * over the parent widget, after converting the GBK text to a QString.
 */
#include "app/ErrorGuard.h"

#include "app/MessageBoxes.h"
#include "qt/Texts.h"
#include "platform/Error.h"
#include "platform/ErrorReport.h"

#include <string>

namespace tavrisk::app {

namespace {

void ShowErrorBox(QWidget* parent, const std::string& gbkMessage) {
    TheBoxes().Error(parent, qt::Qs(ErrorBoxText(gbkMessage)));
}

}  // namespace

void Guarded(QWidget* parent, const std::function<void()>& handler) {
    CatchErrors(handler, [parent](const std::string& gbkMessage) { ShowErrorBox(parent, gbkMessage); });
}

}  // namespace tavrisk::app
