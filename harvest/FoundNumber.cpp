#include "harvest/FoundNumber.h"

#include "platform/TextCodec.h"

#include <array>

namespace tavrisk {

namespace {

void AppendCsvField(std::string& row, std::string_view field) {
    // In GBK the second byte of a character is never ',' '"' CR or LF, so
    // a byte-wise look is safe.
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
        row += field;
        return;
    }
    row += '"';
    for (const char c : field) {
        if (c == '"') {
            row += '"';
        }
        row += c;
    }
    row += '"';
}

void AppendTsvField(std::string& row, std::string_view field) {
    for (const char c : field) {
        row += (c == '\t' || c == '\r' || c == '\n') ? ' ' : c;
    }
}

// One row of the five columns, the formats differing only in the separator,
// how a text field is written and the line end. The page offset stands only
// beside a known URL; the offset and the time never need quoting.
std::string Row(std::string_view number, const NumberSource& source, char separator,
                void (*appendField)(std::string&, std::string_view), std::string_view lineEnd) {
    std::string row;
    appendField(row, number);
    row += separator;
    appendField(row, source.keyword);
    row += separator;
    if (!source.pageUrl.empty()) {
        row += std::to_string(source.pageOffset);
    }
    row += separator;
    appendField(row, source.pageUrl);
    row += separator;
    row += FoundTimeText(source.foundAt);
    row += lineEnd;
    return row;
}

}  // namespace

NumberSource FoundNow(NumberSource source) {
    source.foundAt = std::time(nullptr);
    return source;
}

std::string FoundTimeText(std::time_t moment) {
    if (moment == 0) {
        return {};
    }
    std::tm local{};
    localtime_r(&moment, &local);
    std::array<char, 32> text{};
    const std::size_t length = std::strftime(text.data(), text.size(), "%Y-%m-%d %H:%M:%S", &local);
    return std::string(text.data(), length);
}

std::string CsvHeading() {
    static const std::string heading = ToGbk("传真,关键字,页偏移,网址,时间\r\n");
    return heading;
}

std::string CsvRow(std::string_view number, const NumberSource& source) {
    return Row(number, source, ',', AppendCsvField, "\r\n");
}

std::string TsvRow(std::string_view number, const NumberSource& source) {
    return Row(number, source, '\t', AppendTsvField, "\n");
}

}  // namespace tavrisk
