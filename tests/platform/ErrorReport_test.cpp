#include "platform/ErrorReport.h"

#include "platform/Error.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>

namespace tavrisk {
namespace {

using test::G;

// What every front end's guard catches, and the message each gives.
TEST(CatchErrors, CatchesTheSameErrorsForEveryFrontEnd) {
    struct Case {
        const char* name;
        std::function<void()> raise;
        std::optional<std::string> message;  // none: nothing was caught
    };
    const Case cases[] = {
        {"system error, GBK", [] { throw SystemError(G("请先导入关键字列表文件")); }, G("请先导入关键字列表文件")},
        {"out of memory", [] { throw std::bad_alloc(); }, "Out of memory"},
        {"array too large", [] { throw std::bad_array_new_length(); }, "Out of memory"},
        {"other standard error", [] { throw std::runtime_error("broken-"); }, "broken-"},
        {"logic error", [] { throw std::out_of_range("index 1"); }, "index 1"},
        {"nothing", [] {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<std::string> reported;
        int reports = 0;
        const bool ran = CatchErrors(c.raise, [&](const std::string& message) {
            reported = message;
            ++reports;
        });
        EXPECT_EQ(ran, !c.message.has_value());
        EXPECT_EQ(reported, c.message);
        EXPECT_EQ(reports, c.message ? 1 : 0);
    }
}

TEST(CatchErrors, LetsWhatIsNoStandardErrorPass) {
    EXPECT_THROW(CatchErrors([] { throw 7; }, [](const std::string&) { ADD_FAILURE() << "reported"; }), int);
}

// The command-line programs' line: the program, the error box's text (its
// full stop), converted from GBK for a UTF-8 terminal, as it is for a GBK one.
TEST(ReportErrorOnTerminal, WritesTheErrorBoxTextInTheTerminalsEncoding) {
    struct Case {
        std::string message;
        std::string line;  // UTF-8
    };
    const Case cases[] = {
        {G("Cannot open file /tmp/缺少.txt"), "tavrisk-cli url: Cannot open file /tmp/缺少.txt.\n"},
        {G("请先导入关键字列表文件"), "tavrisk-cli url: 请先导入关键字列表文件.\n"},
        {"broken-", "tavrisk-cli url: broken-\n"},
    };
    for (const Case& c : cases) {
        std::ostringstream utf8;
        ReportErrorOnTerminal(utf8, "tavrisk-cli url", c.message, TerminalEncoding::Utf8);
        EXPECT_EQ(utf8.str(), c.line);
        std::ostringstream gbk;
        ReportErrorOnTerminal(gbk, "tavrisk-cli url", c.message, TerminalEncoding::Gbk);
        EXPECT_EQ(gbk.str(), G(c.line));
    }
}

}  // namespace
}  // namespace tavrisk
