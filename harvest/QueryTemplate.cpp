/*
 * Checks a query address template and splits it at {pn}, so each keyword's address can be built
 * from two halves. TryParse runs Refusal, whose checks go in a fixed order and return the first
 * reason found, and Parse turns that reason into a SystemError. The private constructor keeps the
 * parts before and after {pn}. ForKeyword fills {host} and {word} into both parts and leaves the
 * offset to go between them.
 */
#include "harvest/QueryTemplate.h"

#include "harvest/QueryUrl.h"
#include "platform/Error.h"

#include <utility>

namespace tavrisk {

namespace {

// Every "{name}" of text replaced by value.
std::string Fill(std::string_view text, std::string_view name, std::string_view value) {
    // The search resumes after each replaced name, so a value is never scanned again; e.g.
    // Fill("a{w}b{w}", "{w}", "x") gives "axbx".
    std::string out;
    std::size_t from = 0;
    for (std::size_t at = text.find(name); at != std::string_view::npos; at = text.find(name, from)) {
        out.append(text.substr(from, at - from));
        out.append(value);
        from = at + name.size();
    }
    out.append(text.substr(from));
    return out;
}

std::size_t Count(std::string_view text, std::string_view part) {
    std::size_t n = 0;
    // Counts matches that do not overlap, each search starting past the end of the last match.
    for (std::size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + part.size())) {
        ++n;
    }
    return n;
}

// Why text cannot serve as the query address, or empty when it can.
std::string Refusal(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7F) {
            return "it holds a blank or a character that is not ASCII";
        }
    }
    if (text.rfind("http://{host}/", 0) != 0 && text.rfind("https://{host}/", 0) != 0) {
        return "it must begin with http://{host}/ or https://{host}/";
    }
    if (Count(text, "{host}") != 1) {
        return "{host} may stand only at its beginning";
    }
    if (text.find('#') != std::string_view::npos) {
        return "it must not hold a fragment (#)";
    }
    const std::size_t query = text.find('?');
    if (query == std::string_view::npos) {
        return "it has no query (?)";
    }
    for (const std::string_view name : {std::string_view("{word}"), std::string_view("{pn}")}) {
        if (Count(text, name) != 1) {
            return std::string("it must hold ").append(name).append(" exactly once");
        }
        const std::size_t at = text.find(name);
        const std::size_t end = at + name.size();
        // Checking at < query first also keeps text[at - 1] in range: a placeholder that begins
        // with '{' after the '?' always has a byte before it.
        if (at < query || text[at - 1] != '=' || (end < text.size() && text[end] != '&')) {
            return std::string(name).append(" must be a whole value of the query (key=").append(name).append(")");
        }
    }
    // With the three allowed placeholders removed, any brace left, even a lone one, marks another
    // placeholder and is refused.
    const std::string rest = Fill(Fill(Fill(text, "{host}", ""), "{word}", ""), "{pn}", "");
    if (rest.find_first_of("{}") != std::string::npos) {
        return "it holds a placeholder other than {host}, {word} and {pn}";
    }
    return {};
}

}  // namespace

QueryTemplate::QueryTemplate() : QueryTemplate(kDefault) {}

QueryTemplate::QueryTemplate(std::string_view text) : text_(text) {
    // text must hold {pn}; the 4 is the length of "{pn}", so after_ starts just past it.
    const std::size_t pn = text.find("{pn}");
    before_ = text.substr(0, pn);
    after_ = text.substr(pn + 4);
}

std::optional<QueryTemplate> QueryTemplate::TryParse(std::string_view text, std::string& message) {
    const std::string why = Refusal(text);
    if (!why.empty()) {
        message = "Query address template refused, " + why + ": " + std::string(text);
        return std::nullopt;
    }
    return QueryTemplate(text);
}

QueryTemplate QueryTemplate::Parse(std::string_view text) {
    std::string message;
    std::optional<QueryTemplate> parsed = TryParse(text, message);
    if (!parsed) {
        throw SystemError(message);
    }
    return std::move(*parsed);
}

QueryTemplate::KeywordAddress QueryTemplate::ForKeyword(std::string_view keywordLine, std::string_view host) const {
    // The keyword line is trimmed and percent-encoded before it goes in, and {pn} is left as the
    // gap between base and tail.
    const std::string word = UrlEncodeKeyword(TrimKeywordLine(keywordLine));
    return {Fill(Fill(before_, "{host}", host), "{word}", word), Fill(Fill(after_, "{host}", host), "{word}", word)};
}

}  // namespace tavrisk
