#include "files/Settings.h"

#include "platform/NumberConversion.h"
#include "platform/RunOptions.h"
#include "platform/SearchEngine.h"

#include <cstdint>

namespace tavrisk {

namespace {

constexpr std::string_view kSection = "config";
constexpr std::string_view kFileName = "filename";
constexpr std::string_view kProcess = "process";
constexpr std::string_view kDeduplicate = "quchong";
constexpr std::string_view kAutoSave = "autosave";
constexpr std::string_view kSpeed = "speed";
constexpr std::string_view kPage = "page";

// A check box stores its state in one byte of the number.
bool LowByteSet(int value) {
    return (static_cast<unsigned>(value) & 0xFFU) != 0;
}

}  // namespace

std::string SettingsFileName(std::string_view programFile) {
    const auto slash = programFile.rfind('/');
    std::string name(slash == std::string_view::npos ? programFile : programFile.substr(slash + 1));
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c + 0x20);
        }
    }
    name.resize(name.size() >= 3 ? name.size() - 3 : 0);
    return name + "ini";
}

std::string SettingsFileNameOfExecutable(std::string_view executablePath) {
    return SettingsFileName(std::string(executablePath) + ".exe");
}

void LoadSettings(const IniFile& file, SettingsControls& controls, int& nextKeywordIndex) {
    // One read of the file for all keys: a large shared file costs one pass.
    LoadSettings(file.Read(), controls, nextKeywordIndex);
}

void LoadSettings(const IniText& text, SettingsControls& controls, int& nextKeywordIndex) {
    controls.SetKeywordFileText(text.ReadString(kSection, kFileName, ""));
    nextKeywordIndex = text.ReadInteger(kSection, kProcess, 0);
    controls.SetDeduplicate(LowByteSet(text.ReadInteger(kSection, kDeduplicate, 0)));
    controls.SetAutoSave(LowByteSet(text.ReadInteger(kSection, kAutoSave, 0)));
    controls.SetInterval(IntervalInRange(text.ReadInteger(kSection, kSpeed, kDefaultInterval)));
    controls.SetPageLimit(PageLimitInRange(text.ReadInteger(kSection, kPage, kDefaultPageLimit)));
}

void SaveSettings(IniFile& file, const SettingsControls& controls, int& nextKeywordIndex) {
    if (nextKeywordIndex == 0) {
        nextKeywordIndex = 1;
    }
    file.WriteString(kSection, kFileName, controls.KeywordFileText());
    // Computed in 64 bits: a loaded "process" of the smallest 32-bit number
    // is written one below it, which a later load reads as the default.
    file.WriteString(kSection, kProcess, std::to_string(std::int64_t{nextKeywordIndex} - 1));
    file.WriteInteger(kSection, kDeduplicate, controls.Deduplicate() ? 1 : 0);
    file.WriteInteger(kSection, kAutoSave, controls.AutoSave() ? 1 : 0);
    // A field may still show a number beyond its range (being typed, or not
    // yet brought back): the file only ever gets a value of the range.
    file.WriteInteger(kSection, kSpeed, IntervalInRange(SpinEditValue(controls.IntervalText(), kMinInterval)));
    file.WriteInteger(kSection, kPage, PageLimitInRange(SpinEditValue(controls.PageLimitText(), kMinPageLimit)));
}

std::string ReadSearchHost(const IniFile& file) {
    return ReadSearchHost(file.Read());
}

std::string ReadSearchHost(const IniText& text) {
    std::string host = text.ReadString("engine", "host", "");
    return host.empty() ? std::string(Engine().defaultHost) : host;
}

std::string ReadQueryAddress(const IniFile& file) {
    return ReadQueryAddress(file.Read());
}

std::string ReadQueryAddress(const IniText& text) {
    return text.ReadString("engine", "url", "");
}

bool ReadPrivateWeb(const IniText& text) {
    return text.ReadInteger("web", "private", 0) != 0;
}

}  // namespace tavrisk
