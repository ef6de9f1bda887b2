#include "files/ResultsJournal.h"

#include "files/FilePlaces.h"
#include "platform/NumberLines.h"
#include "platform/TextCodec.h"

#include <array>
#include <cerrno>
#include <cstring>

namespace tavrisk {

ResultsJournal::~ResultsJournal() {
    Close();
}

std::string ResultsJournal::FileNameFor(std::time_t moment) {
    std::tm local{};
    localtime_r(&moment, &local);
    std::array<char, 32> name{};
    const std::size_t length = std::strftime(name.data(), name.size(), "%Y%m%d-%H%M%S.txt", &local);
    return std::string(name.data(), length);
}

void ResultsJournal::Start(const std::string& folder, std::time_t startTime) {
    Close();
    folder_ = folder;
    path_ = folder + "/" + FileNameFor(startTime);
    error_.clear();
}

bool ResultsJournal::Append(const std::string& number) {
    return AppendAll({number});
}

bool ResultsJournal::AppendAll(const std::vector<std::string>& numbers) {
    if (path_.empty() || numbers.empty()) {
        return true;
    }
    const auto fail = [this](const char* what) {
        error_ = ToGbk(what) + ToGbk(path_) + ": " + ToGbk(std::strerror(errno));
        return false;
    };
    if (!file_.IsOpen()) {
        if (!MakeFolders(folder_, 0755)) {
            return fail("Cannot create folder for ");
        }
        if (!file_.Open(path_)) {
            return fail("Cannot create file ");
        }
    }
    // One write and one flush for them all. A write cut short by a full disk
    // is taken back, so the journal never holds half a number, nor a later
    // number glued to one.
    if (!file_.Append(NumberLines(numbers))) {
        return fail("Cannot write to ");
    }
    return true;
}

void ResultsJournal::Close() {
    file_.Close();
}

}  // namespace tavrisk
