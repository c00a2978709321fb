#include "platform/replay/replay_shelf.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "platform/replay/replay.h"
#include "platform/time_of_day.h"

namespace gz {

namespace {

constexpr const char* kBest = "best";
constexpr const char* kLast = "last";

// Only names the shelf gave are ever removed: the kind, the date and time,
// the score and the number writeUnique added, in any letter case.
bool shelfName(const std::string& name, const std::string& kind) {
    std::size_t at = 0;
    const auto take = [&](std::string_view word) {
        for (char c : word) {
            if (at >= name.size() || std::tolower(static_cast<unsigned char>(name[at])) != c) {
                return false;
            }
            ++at;
        }
        return true;
    };
    // Exactly `count` digits, or at least one when `count` is 0.
    const auto digits = [&](std::size_t count) {
        const std::size_t from = at;
        while (at < name.size() && std::isdigit(static_cast<unsigned char>(name[at])) != 0 &&
               (count == 0 || at - from < count)) {
            ++at;
        }
        return count == 0 ? at > from : at - from == count;
    };
    return take(kind) && take("-") && digits(4) && take("-") && digits(2) && take("-") && digits(2) && take("-") &&
           digits(6) && take("-score-") && (take("-") || true) && digits(0) && take("-") && digits(0) &&
           take(kReplayExtension) && at == name.size();
}

std::vector<std::string> shelved(const Files& files, const std::string& kind) {
    std::vector<std::string> names;
    for (const std::string& name : files.list(kind + "-*" + kReplayExtension).value_or(std::vector<std::string>{})) {
        if (shelfName(name, kind)) {
            names.push_back(name);
        }
    }
    return names;
}

}  // namespace

std::string replayStem(const ReplayLabel& label) {
    const std::tm when = localTimeOf(std::chrono::system_clock::to_time_t(label.ended));
    char date[64];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d-%02d%02d%02d", when.tm_year + 1900, when.tm_mon + 1, when.tm_mday,
                  when.tm_hour, when.tm_min, when.tm_sec);
    const double score = std::isfinite(label.score) ? std::nearbyint(label.score) : 0;
    return std::string(label.enteredTable ? kBest : kLast) + "-" + date + "-score-" +
           std::to_string(static_cast<long long>(std::fmax(-1e15, std::fmin(1e15, score))));
}

WriteOutcome keepReplay(Files& files, const Bytes& replay, const ReplayLabel& label) {
    const WriteOutcome written = files.writeUnique(replayStem(label), kReplayExtension, replay);
    if (!written) {
        return written;
    }
    // The new game is the last one now, whichever kind it is.
    for (const std::string& name : shelved(files, kLast)) {
        if (name != written.name) {
            files.remove(name);
        }
    }
    // Names sort as their dates do: the oldest go first.
    std::vector<std::string> best = shelved(files, kBest);
    for (std::size_t i = 0; i + kBestReplaysKept < best.size(); ++i) {
        if (best[i] != written.name) {
            files.remove(best[i]);
        }
    }
    return written;
}

}  // namespace gz
