// tavrisk-test-engine [--form FORM] [--verify-form FORM] [--nojs ANSWER]
//                     [--yield fresh|diminishing] KEYWORD_FILE [PAGES [VERIFY_AFTER [VERIFY_UNTIL]]]:
// the local test engine as a program, for trying tavrisk-harvest and for the
// soak script. --form writes the result pages as plain, 2019, 2020, 2026 or
// 2026-fresh; --verify-form answers verification as redirect, page or puzzle;
// --nojs answers the pages' no-script address with the page, 404 or nothing;
// --yield diminishing gives the pages numbers that repeat more the deeper the
// page, as a real list's do (TestEngine::DiminishingNumbersOn).
// Every line of the keyword file (GBK, trimmed) becomes a keyword with PAGES
// result pages (default 76). With VERIFY_AFTER, the requests after the first
// VERIFY_AFTER get the engine's verification page, up to the first
// VERIFY_UNTIL requests (after which it answers with results again). Prints
// its host "127.0.0.1:PORT" and serves until SIGINT or SIGTERM, then prints
// how many pages it served and how many requests came for the no-script
// address.
#include "platform/StringList.h"
#include "tests/support/TestEngine.h"

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace {

std::string Trim(const std::string& line) {
    std::size_t begin = 0;
    std::size_t end = line.size();
    while (begin < end && static_cast<unsigned char>(line[begin]) <= 0x20) {
        ++begin;
    }
    while (end > begin && static_cast<unsigned char>(line[end - 1]) <= 0x20) {
        --end;
    }
    return line.substr(begin, end - begin);
}

}  // namespace

int main(int argc, char** argv) {
    using tavrisk::test::TestEngine;
    const std::map<std::string, TestEngine::PageForm> forms = {
        {"plain", TestEngine::PageForm::Plain},
        {"2019", TestEngine::PageForm::Link2019},
        {"2020", TestEngine::PageForm::Link2020},
        {"2026", TestEngine::PageForm::Link2026},
        {"2026-fresh", TestEngine::PageForm::Link2026Fresh},
    };
    const std::map<std::string, TestEngine::VerificationForm> verifications = {
        {"redirect", TestEngine::VerificationForm::Redirect},
        {"page", TestEngine::VerificationForm::Page200},
        {"puzzle", TestEngine::VerificationForm::DrawnPuzzle},
    };
    const std::map<std::string, TestEngine::NoScriptAnswer> noScript = {
        {"page", TestEngine::NoScriptAnswer::Page},
        {"404", TestEngine::NoScriptAnswer::NotFound},
        {"none", TestEngine::NoScriptAnswer::NoAnswer},
    };
    TestEngine::PageForm form = TestEngine::PageForm::Plain;
    TestEngine::NoScriptAnswer noScriptAnswer = TestEngine::NoScriptAnswer::Page;
    TestEngine::VerificationForm verification = TestEngine::VerificationForm::Redirect;
    std::vector<std::string> args(argv + 1, argv + argc);
    const std::string usage =
        "Usage: tavrisk-test-engine [--form plain|2019|2020|2026|2026-fresh] "
        "[--verify-form redirect|page|puzzle] [--nojs page|404|none] [--yield fresh|diminishing] KEYWORD_FILE [PAGES "
        "[VERIFY_AFTER [VERIFY_UNTIL]]]\n";
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << usage;
        return 0;
    }
    bool diminishing = false;
    while (args.size() >= 2 &&
           (args[0] == "--form" || args[0] == "--verify-form" || args[0] == "--nojs" || args[0] == "--yield")) {
        if (args[0] == "--yield" && (args[1] == "fresh" || args[1] == "diminishing")) {
            diminishing = args[1] == "diminishing";
        } else if (args[0] == "--form" && forms.count(args[1]) != 0) {
            form = forms.at(args[1]);
        } else if (args[0] == "--nojs" && noScript.count(args[1]) != 0) {
            noScriptAnswer = noScript.at(args[1]);
        } else if (args[0] == "--verify-form" && verifications.count(args[1]) != 0) {
            verification = verifications.at(args[1]);
        } else {
            args.clear();
            break;
        }
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.empty() || args.size() > 4) {
        std::cerr << usage;
        return 2;
    }
    const int pages = args.size() >= 2 ? std::atoi(args[1].c_str()) : 76;
    const long verifyAfter = args.size() >= 3 ? std::atol(args[2].c_str()) : -1;
    const long verifyUntil = args.size() == 4 ? std::atol(args[3].c_str()) : -1;
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);  // before the server thread starts
    try {
        tavrisk::StringList keywords;
        keywords.LoadFromFile(args[0]);
        TestEngine engine;
        for (const std::string& line : keywords.Items()) {
            engine.AddKeyword(Trim(line), pages);
            engine.ServeForm(Trim(line), form);
        }
        engine.SetVerificationForm(verification);
        engine.SetNoScriptAnswer(noScriptAnswer);
        engine.SetDiminishingYield(diminishing);
        if (verifyAfter >= 0) {
            engine.RequireVerificationAfter(static_cast<std::size_t>(verifyAfter));
        }
        if (verifyUntil >= 0) {
            engine.LiftVerificationAfter(static_cast<std::size_t>(verifyUntil));
        }
        std::cout << engine.Host() << std::endl;
        int received = 0;
        sigwait(&signals, &received);
        std::cerr << "tavrisk-test-engine: " << engine.Requests().size() << " pages served, "
                  << engine.NoScriptRequests().size() << " requests for the no-script address\n";
    } catch (const std::exception& e) {
        std::cerr << "tavrisk-test-engine: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
