/*
 * Turns a saved RunState into a status report, and renders that report as "name: value" text lines
 * or as one JSON object. MakeRunStatus first settles the effective activity, treating a reading or
 * waiting state with no live run as stopped. It then derives the page number, the hourly pace and,
 * for a run still going, an expected end time. The two formatters only lay out the report's
 * fields, converting epoch seconds to local time.
 */
#include "harvest/RunStatus.h"

#include "harvest/Backoff.h"
#include "platform/RunOptions.h"
#include "platform/TerminalText.h"
#include "platform/TextCodec.h"

#include <time.h>

#include <algorithm>
#include <cstdio>

namespace tavrisk {
namespace {

// Formats epoch seconds in the local time zone; localtime_r fills the caller's tm, so no static
// buffer is shared between calls.
std::string LocalTime(std::int64_t epoch, const char* format) {
    const time_t t = static_cast<time_t>(epoch);
    tm local{};
    localtime_r(&t, &local);
    char text[64];
    strftime(text, sizeof text, format, &local);
    return text;
}

std::string JsonString(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte == 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\u%04x", byte);
            out += hex;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

}  // namespace

RunStatusReport MakeRunStatus(const RunState& state, const std::string& stateFile, bool live, std::int64_t now) {
    RunStatusReport r;
    r.StateFile = stateFile;
    r.List = state.List.Path;
    r.KeywordCount = state.KeywordCount;
    // min keeps the number within the count once KeywordIndex has reached KeywordCount, so an
    // index of 10 out of 10 shows as keyword 10, not 11.
    r.KeywordNumber = std::min(state.KeywordIndex + 1, state.KeywordCount);
    r.Keyword = FromGbk(state.Keyword);
    // PageOffset advances in steps of kPageStep, so an offset of 2*kPageStep is page 3.
    r.Page = state.PageOffset / kPageStep + 1;
    r.Found = state.FoundCount;
    r.PagesRead = state.PagesRead;
    r.FailedLoads = state.FailedLoads;
    r.Requests = state.Requests;
    r.Verifications = state.Verifications;
    r.WaitedSeconds = state.WaitedSeconds;
    r.Live = live;
    r.UpdatedAt = state.UpdatedAt;
    RunActivity activity = state.Activity;
    // Reading or waiting with no run holding the lock: the run was killed.
    if (!live && (activity == RunActivity::Reading || activity == RunActivity::Waiting))
        activity = RunActivity::Stopped;
    r.Activity = RunActivityName(activity);
    // A wait end is reported only while waiting, so a stopped run shows none.
    r.WaitUntil = activity == RunActivity::Waiting ? state.WaitUntil : 0;
    // A run younger than an hour is paced over its own time: its first
    // minutes would otherwise read as a pace of a few pages an hour. A run
    // that has ended is paced over its last hour, as it was when it ended.
    const bool going = activity == RunActivity::Reading || activity == RunActivity::Waiting;
    // An ended run is paced up to its last update (or its start, if later), but never beyond now.
    const std::int64_t paceEnd = going ? now : std::min(now, std::max(state.UpdatedAt, state.StartedAt));
    // Clamped to at least 1 second to keep the division below defined, and to at most an hour.
    // Example: a run started 600 s ago that has read 20 pages gives 20*3600/600 = 120 pages per
    // hour.
    r.PaceSeconds = std::clamp<std::int64_t>(paceEnd - state.StartedAt, 1, 3600);
    r.PagesPerHour = state.PagesInLastHour(paceEnd) * 3600 / r.PaceSeconds;
    if (activity == RunActivity::Reading || activity == RunActivity::Waiting) {
        // Pages still to read: those of the keywords left, at the pages a
        // keyword took so far (the page limit before the first is done).
        const std::int64_t pagesOfCurrent = state.PageOffset / kPageStep;
        // Average pages per finished keyword: pages read minus those of the current keyword,
        // divided by the number of keywords done. Example: 50 pages read, 2 of them on the current
        // keyword, and index 4 give 12 pages per keyword.
        const double perKeyword =
            state.KeywordIndex > 0 ? static_cast<double>(std::max<std::int64_t>(state.PagesRead - pagesOfCurrent, 0)) /
                                         static_cast<double>(state.KeywordIndex)
                                   : static_cast<double>(std::max(state.PageLimit, 1));
        // Pages for the keywords left, the current one included, minus what the current one has
        // already taken; continuing the example with 10 keywords: 6*12 - 2 = 70 pages left.
        const double left = std::max(0.0, static_cast<double>(state.KeywordCount - state.KeywordIndex) * perKeyword -
                                              static_cast<double>(pagesOfCurrent));
        if (r.PagesPerHour > 0) {
            // A waiting run reads nothing until its wait ends, so the estimate starts from the
            // later of now and WaitUntil, which is 0 when not waiting.
            const std::int64_t from = std::max(now, r.WaitUntil);
            // At 120 pages per hour, 70 pages left add 2100 seconds. With no pace, ExpectedEnd
            // stays 0, which both formatters show as unknown.
            r.ExpectedEnd = from + static_cast<std::int64_t>(left * 3600.0 / static_cast<double>(r.PagesPerHour));
        }
    }
    return r;
}

// The keyword is passed through EscapeTerminalControls because it is text taken from the state,
// not from the program.
std::string FormatRunStatusText(const RunStatusReport& r) {
    std::string text;
    const auto line = [&text](std::string_view name, const std::string& value) {
        text.append(name).append(": ").append(value).append("\n");
    };
    line("state", r.StateFile);
    line("list", r.List);
    line("keyword", std::to_string(r.KeywordNumber) + " of " + std::to_string(r.KeywordCount) +
                        (r.Keyword.empty() ? "" : " (" + EscapeTerminalControls(r.Keyword) + ")"));
    line("page", std::to_string(r.Page));
    line("numbers found", std::to_string(r.Found));
    line("pages read", std::to_string(r.PagesRead));
    line("failed loads", std::to_string(r.FailedLoads));
    std::string perNumber = "-";
    if (r.Found > 0) {
        char value[32];
        // Requests per new number, to two decimals; with nothing found, the ratio shows as "-"
        // instead of dividing by zero.
        std::snprintf(value, sizeof value, "%.2f", static_cast<double>(r.Requests) / static_cast<double>(r.Found));
        perNumber = value;
    }
    line("requests", std::to_string(r.Requests) + " (" + perNumber + " per new number)");
    line("verifications", std::to_string(r.Verifications) + ", waited " + FormatDuration(r.WaitedSeconds));
    std::string now = r.Activity;
    if (r.Activity == "waiting") now = "waiting until " + LocalTime(r.WaitUntil, "%H:%M");
    if (!r.Live && r.Activity == "stopped") now += " (no run holds the state)";
    line("now", now);
    // PaceSeconds reaches 3600 only when the run has lasted at least an hour; a shorter span is
    // shown as a duration.
    line("pace", std::to_string(r.PagesPerHour) + " pages per hour over the last " +
                     (r.PaceSeconds >= 3600 ? std::string("hour") : FormatDuration(r.PaceSeconds)));
    line("expected end", r.ExpectedEnd > 0 ? LocalTime(r.ExpectedEnd, "%Y-%m-%d %H:%M") : "-");
    return text;
}

// Emits the fields in a fixed order. Times appear both as epoch seconds and as local ISO 8601
// text, with null when the value is 0 or less.
std::string FormatRunStatusJson(const RunStatusReport& r) {
    std::string json = "{";
    bool first = true;
    // raw appends an already-encoded JSON value; a comma goes before every field except the first.
    const auto raw = [&json, &first](std::string_view name, const std::string& value) {
        json.append(first ? "" : ",").append(JsonString(name)).append(":").append(value);
        first = false;
    };
    const auto number = [&raw](std::string_view name, std::int64_t value) { raw(name, std::to_string(value)); };
    const auto time = [&raw](std::string_view name, std::int64_t value) {
        raw(name, value > 0 ? JsonString(LocalTime(value, "%Y-%m-%dT%H:%M:%S%z")) : "null");
    };
    raw("state", JsonString(r.StateFile));
    raw("list", JsonString(r.List));
    number("keyword_number", r.KeywordNumber);
    number("keywords", r.KeywordCount);
    raw("keyword", JsonString(r.Keyword));
    number("page", r.Page);
    number("found", r.Found);
    number("pages_read", r.PagesRead);
    number("failed_loads", r.FailedLoads);
    number("requests", r.Requests);
    number("verifications", r.Verifications);
    number("waited_seconds", r.WaitedSeconds);
    raw("live", r.Live ? "true" : "false");
    raw("activity", JsonString(r.Activity));
    number("wait_until", r.WaitUntil);
    time("wait_until_local", r.WaitUntil);
    number("pages_per_hour", r.PagesPerHour);
    number("pace_seconds", r.PaceSeconds);
    number("expected_end", r.ExpectedEnd);
    time("expected_end_local", r.ExpectedEnd);
    number("updated", r.UpdatedAt);
    return json + "}\n";
}

}  // namespace tavrisk
