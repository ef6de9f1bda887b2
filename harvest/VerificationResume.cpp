#include "harvest/VerificationResume.h"

#include "harvest/QueryUrl.h"
#include "harvest/VerificationPage.h"
#include "platform/TextCodec.h"

namespace tavrisk {

std::optional<RunPlace> PlaceToGoOn(const VerificationStop& stop, const PageSnapshot& shown) {
    // An empty address is the view not knowing where it is, which tells
    // nothing of the engine.
    if (!shown.Current || shown.Location.empty() || !IsOnSearchHost(shown.Location, stop.SearchHost)) {
        return std::nullopt;
    }
    if (IsEngineVerificationPage(shown, TrimKeywordLine(stop.Keyword), stop.SearchHost) || !IsResultPage(shown)) {
        return std::nullopt;
    }
    return stop.Place;
}

const std::string& GoingOnAfterVerificationText() {
    static const std::string text = ToGbk("验证已完成，搜索从中断的位置继续...");
    return text;
}

}  // namespace tavrisk
