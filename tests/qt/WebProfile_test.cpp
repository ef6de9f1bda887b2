#include "qt/WebProfile.h"

#include "qt/WebViewPage.h"
#include "tests/qtsupport/QtTestSupport.h"
#include "tests/support/TestEngine.h"
#include "tests/support/TestSupport.h"

#include <QWebEngineCookieStore>
#include <QWebEngineProfile>

#include <gtest/gtest.h>

#include <string>

namespace tavrisk::qt {
namespace {

using test::TempDir;
using test::TestEngine;
using test::WaitFor;

// What the test engine's /cookie page at host says the browser sent, seen
// through a view of the profile as a run sees its pages.
std::string CookiesSent(const WebProfile& profile, const std::string& host) {
    WebViewPage page(nullptr);
    page.SetProfile(profile.Profile());
    page.Navigate("http://" + host + "/cookie");
    std::string line;
    const bool shown = WaitFor(
        [&] {
            const PageSnapshot snapshot = page.Snapshot();
            const std::size_t at = snapshot.Text.find("cookies: ");
            if (!snapshot.Current || at == std::string::npos) {
                return false;
            }
            line = snapshot.Text.substr(at, snapshot.Text.find('\r', at) - at);
            return true;
        },
        30000);
    EXPECT_TRUE(shown) << "the cookie page did not load";
    return line;
}

// A cookie the engine set is sent again and written to the profile's folder
// (the engine writes its cookie store within about 30 seconds), session
// cookies included, so the next start sends it too; a private profile keeps
// it in memory only.
TEST(WebProfile, CookiesAreSentAgainAndKeptInTheFolder) {
    const TestEngine engine;
    const TempDir dir;
    const std::string folder = dir.File("web");
    {
        const WebProfile kept(folder);
        ASSERT_EQ(kept.Why(), WebProfile::Private::No);
        EXPECT_FALSE(kept.Profile()->isOffTheRecord());
        EXPECT_EQ(CookiesSent(kept, engine.Host()), "cookies: none");
        EXPECT_EQ(CookiesSent(kept, engine.Host()), "cookies: seen=yes");
        EXPECT_TRUE(WaitFor(
            [&] {
                std::string store;
                try {
                    store = test::ReadFile(folder + "/Cookies");
                } catch (const std::exception&) {
                    return false;
                }
                return store.find("seen") != std::string::npos;
            },
            90000))
            << "the cookie was not written to " << folder;
    }
    {
        // The next start on the folder sends it from the first request on.
        const WebProfile next(folder);
        ASSERT_EQ(next.Why(), WebProfile::Private::No);
        EXPECT_EQ(CookiesSent(next, engine.Host()), "cookies: seen=yes");
    }
    const WebProfile privateOne("");
    EXPECT_EQ(privateOne.Why(), WebProfile::Private::Asked);
    EXPECT_TRUE(privateOne.Profile()->isOffTheRecord());
    EXPECT_EQ(CookiesSent(privateOne, engine.Host()), "cookies: none");
    EXPECT_EQ(CookiesSent(privateOne, engine.Host()), "cookies: seen=yes");
}

// No HTTP cache, so every page is asked of the engine; cookies kept.
TEST(WebProfile, KeepsCookiesButNoPages) {
    const TempDir dir;
    const WebProfile kept(dir.File("web"));
    EXPECT_EQ(kept.Profile()->httpCacheType(), QWebEngineProfile::NoCache);
    EXPECT_EQ(kept.Profile()->persistentCookiesPolicy(), QWebEngineProfile::ForcePersistentCookies);
    EXPECT_EQ(kept.Profile()->persistentStoragePath(), QString::fromStdString(dir.File("web")));
    const WebProfile privateOne("");
    EXPECT_NE(privateOne.Profile()->httpCacheType(), QWebEngineProfile::DiskHttpCache);
}

// One process per folder: a second holder gets a private profile and is
// told why, until the first lets go; a folder that cannot be made gives a
// private profile too.
TEST(WebProfile, ASecondHolderOfTheFolderGetsAPrivateProfile) {
    const TempDir dir;
    const std::string folder = dir.File("web");
    {
        const WebProfile first(folder);
        const WebProfile second(folder);
        EXPECT_EQ(first.Why(), WebProfile::Private::No);
        EXPECT_EQ(second.Why(), WebProfile::Private::InUse);
        EXPECT_TRUE(second.Profile()->isOffTheRecord());
    }
    const WebProfile again(folder);
    EXPECT_EQ(again.Why(), WebProfile::Private::No);

    test::WriteFile(dir.File("file"), "x");
    const WebProfile unusable(dir.File("file") + "/web");
    EXPECT_EQ(unusable.Why(), WebProfile::Private::Unusable);
    EXPECT_TRUE(unusable.Profile()->isOffTheRecord());
}

TEST(WebProfile, TheFolderFollowsThePlacesOfTheProgram) {
    const TempDir dir;
    // A copy the user may write keeps its profile beside itself.
    EXPECT_EQ(WebProfileFolder(dir.File("tavrisk")), dir.Path() + "/web");
}

}  // namespace
}  // namespace tavrisk::qt
