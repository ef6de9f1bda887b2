#include "platform/SearchEngine.h"

#include "platform/TextCodec.h"

namespace tavrisk {

// Built on the first call as a function-local static, so the GBK conversions run once, under the
// language's thread-safe initialisation, and every call returns the same object.
const SearchEngine& Engine() {
    static const SearchEngine engine{
        kDefaultSearchHost,
        kDefaultQueryTemplate,
        kPageStep,
        ToGbk("下一页>"),
        NextPageRule{"下一页", ">＞", "pn"},
        VerificationRule{
            ToGbk("百度安全验证"),
            {"wappass", "captcha"},
            {ToGbk("百度安全验证"), ToGbk("请完成验证"), ToGbk("请完成下方验证")},
            ToGbk("_百度搜索"),
            "wappass.baidu.com",
        },
    };
    return engine;
}

}  // namespace tavrisk
