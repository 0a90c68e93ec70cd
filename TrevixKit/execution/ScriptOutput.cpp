/*
 * Builds test results and console lines, turns console levels into text and back, and hashes both
 * types. The constructors leave the id, and the date of a line, to the member initializers, so two
 * objects built from the same arguments still get ids of their own. The hashes take in the same
 * members that the defaulted equality compares, so equal objects hash alike; a member added to
 * either type belongs in its hash too.
 */
#include <TrevixKit/execution/ScriptOutput.h>

#include <TrevixKit/model/Hashing.h>

namespace TrevixKit {

TestResult::TestResult(std::string name, std::optional<bool> passed, std::optional<std::string> message,
                       std::optional<Event::Listen> listen, std::optional<int> messageNumber)
    : name(std::move(name))
    , passed(passed)
    , message(std::move(message))
    , listen(std::move(listen))
    , messageNumber(messageNumber)
{
}

ConsoleLine::ConsoleLine(Level level, std::string message)
    : level(level)
    , message(std::move(message))
{
}

std::string_view ConsoleLine::rawValue(Level level)
{
    switch (level) {
    case Level::log: return "log";
    case Level::info: return "info";
    case Level::warn: return "warn";
    case Level::error: return "error";
    case Level::network: return "network";
    }
    return "log";
}

std::optional<ConsoleLine::Level> ConsoleLine::levelFrom(std::string_view rawValue)
{
    // A level missing from this list could be written by rawValue but not read back. The match is
    // exact, so "Log" gives no level.
    for (Level level : {Level::log, Level::info, Level::warn, Level::error, Level::network}) {
        if (ConsoleLine::rawValue(level) == rawValue)
            return level;
    }
    return std::nullopt;
}

} // namespace TrevixKit

std::size_t std::hash<TrevixKit::TestResult>::operator()(const TrevixKit::TestResult& result) const noexcept
{
    namespace H = TrevixKit::Hashing;
    std::size_t seed = std::hash<KelvorPlatform::UUID>{}(result.id);
    H::text(seed, result.name);
    // Three states need three numbers: skipped is 0, failed 1 and passed 2, which keeps a skipped
    // test apart from a failed one.
    H::combine(seed, result.passed ? (*result.passed ? 2 : 1) : 0);
    H::text(seed, result.message);
    // Hashes the text inside the listen value; the explicit optional type gives both branches of
    // the conditional a common type.
    H::text(seed, result.listen ? std::optional<std::string>(result.listen->rawValue) : std::nullopt);
    // The added one keeps message number 0 apart from no number where std::hash<int> returns the
    // number itself: 0 gives 1, absent gives 0.
    H::combine(seed, result.messageNumber ? std::hash<int>{}(*result.messageNumber) + 1 : 0);
    return seed;
}

std::size_t std::hash<TrevixKit::ConsoleLine>::operator()(const TrevixKit::ConsoleLine& line) const noexcept
{
    namespace H = TrevixKit::Hashing;
    std::size_t seed = std::hash<KelvorPlatform::UUID>{}(line.id);
    // The tick count since the epoch stands in for the date, as the standard hash has no version
    // for time points before newer language versions.
    H::combine(seed, std::hash<long long>{}(line.date.time_since_epoch().count()));
    H::combine(seed, static_cast<std::size_t>(line.level));
    H::text(seed, line.message);
    return seed;
}
