/*
 * Keeps the counters and limits of a call's script run, and converts response parts to and from
 * their text names. receive admits a message's script by raising pending, and
 * messageScriptFinished must follow once for each admitted script to free its place.
 */
#include <KelvorTrevix/model/grpc/GRPCTabState.h>

#include <algorithm>

namespace KelvorTrevix {

int GRPCScriptRun::passedCount() const
{
    return static_cast<int>(std::ranges::count_if(tests, [](const auto& test) { return test.passed == true; }));
}

bool GRPCScriptRun::receive(TrevixKit::ScriptMessage message, bool keepsForAfterResponse, bool runsOnMessage)
{
    // Counted before any limit applies, so kept, unkept and skipped messages all advance the
    // number.
    ++count;
    if (keepsForAfterResponse) {
        if (received.size() < keptLimit)
            received.push_back(std::move(message));
        else
            ++notKept;
    }
    if (!runsOnMessage)
        return false;
    if (pending >= pendingLimit) {
        ++skipped;
        return false;
    }
    ++pending;
    return true;
}

void GRPCScriptRun::messageScriptFinished(std::int64_t entryID, std::vector<TrevixKit::TestResult> scriptTests)
{
    // The floor of zero keeps an extra finish from raising the number of scripts admitted later.
    pending = std::max(0, pending - 1);
    if (!scriptTests.empty())
        lineTests[entryID] = std::move(scriptTests);
}

std::string_view rawValue(GRPCResponsePart part)
{
    switch (part) {
    case GRPCResponsePart::message: return "message";
    case GRPCResponsePart::metadata: return "metadata";
    case GRPCResponsePart::trailers: return "trailers";
    case GRPCResponsePart::tests: return "tests";
    }
    return "message";
}

std::optional<GRPCResponsePart> grpcResponsePartFrom(std::string_view text)
{
    // Searching through rawValue keeps both directions in step, but a new part must also be added
    // to allGRPCResponseParts to be found.
    for (auto part : allGRPCResponseParts) {
        if (rawValue(part) == text)
            return part;
    }
    return std::nullopt;
}

} // namespace KelvorTrevix
