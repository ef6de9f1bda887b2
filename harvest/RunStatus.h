#pragma once

#include "harvest/RunState.h"

#include <cstdint>
#include <string>

namespace tavrisk {

// What --status tells of a run, worked out from its state.
struct RunStatusReport {
    std::string StateFile;
    std::string List;
    std::int64_t KeywordNumber = 0;  // counted from 1
    std::int64_t KeywordCount = 0;
    std::string Keyword;  // UTF-8
    int Page = 0;         // counted from 1
    std::int64_t Found = 0;
    std::int64_t PagesRead = 0;
    std::int64_t FailedLoads = 0;
    std::int64_t Requests = 0;
    std::int64_t Verifications = 0;
    std::int64_t WaitedSeconds = 0;
    bool Live = false;              // a run holds the state's lock now
    std::string Activity;           // reading, waiting, stopped, finished
    std::int64_t WaitUntil = 0;     // seconds since the epoch, while waiting
    std::int64_t PagesPerHour = 0;  // over the last hour, or the run's time when shorter
    std::int64_t PaceSeconds = 0;   // the time that pace was taken over (at most an hour)
    std::int64_t ExpectedEnd = 0;   // seconds since the epoch; 0 when it cannot be told
    std::int64_t UpdatedAt = 0;
};

// The report of state at now: live tells whether a run holds the state (a
// state that says reading or waiting with no run holding it was left by a
// run that was killed, and reads as stopped). The keyword is converted from
// GBK to UTF-8.
RunStatusReport MakeRunStatus(const RunState& state, const std::string& stateFile, bool live, std::int64_t now);
// One "name: value" line each, times in local time.
std::string FormatRunStatusText(const RunStatusReport& report);
// The same as one JSON object (times as seconds since the epoch and as
// local ISO 8601 text), for scripts.
std::string FormatRunStatusJson(const RunStatusReport& report);

}  // namespace tavrisk
