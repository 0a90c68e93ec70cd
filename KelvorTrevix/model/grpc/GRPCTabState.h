#pragma once
// The gRPC working state a connection tab carries: the loaded definition, the script
// results of a call, and which part of a unary response is shown.
#include <TrevixKit/execution/ScriptInput.h>
#include <TrevixKit/execution/ScriptOutput.h>
#include <platform/UUID.h>
#include <proto/ProtoSchema.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace KelvorTrevix {

// A service definition loaded for a gRPC connection.
struct GRPCDefinition {
    // Shared, never changed after loading: copies of the definition stay cheap.
    std::shared_ptr<const TrevixProto::ProtoSchema> schema;
    std::string source;   // where the schema came from, for the user
    std::chrono::system_clock::time_point loadedAt;
    std::string key;      // the route and inputs it was loaded from; an equal key needs no reload
};

// The script results of one gRPC call. Work queued for a run may change the tab only while
// the tab's run still has the same id.
struct GRPCScriptRun {
    // However fast messages arrive, a run keeps at most this many for the after-response
    // script, and at most this many on-message scripts wait; the rest is only counted.
    static constexpr std::size_t keptLimit = 10'000;
    static constexpr int pendingLimit = 1'000;

    KelvorPlatform::UUID id = KelvorPlatform::UUID::random();
    std::vector<TrevixKit::TestResult> tests;
    std::vector<std::string> errors;                 // script errors and the notes on skipped or unkept messages
    std::vector<TrevixKit::ScriptMessage> sent;      // the starting request first, when there was one
    std::vector<TrevixKit::ScriptMessage> received;  // for the after-response script
    std::int64_t notKept = 0;                        // received while `received` was full
    std::map<std::string, std::string> local;        // values the run's scripts set for the run
    std::int64_t count = 0;                          // received so far: the number of the latest message
    std::map<std::int64_t, std::vector<TrevixKit::TestResult>> lineTests;   // by log entry id
    int pending = 0;                                 // on-message scripts queued and not finished
    std::int64_t skipped = 0;                        // received while `pendingLimit` scripts waited

    // Tests that passed; failed tests and tests without a verdict do not count.
    int passedCount() const;

    // Counts one received message: `count` grows; with an after-response script the message
    // is kept while there is room, else counted in `notKept`; with an on-message script a
    // script is admitted while fewer than `pendingLimit` wait (`pending` grows), else the
    // message is counted in `skipped`. True when the caller is to queue the message's
    // on-message script.
    bool receive(TrevixKit::ScriptMessage message, bool keepsForAfterResponse, bool runsOnMessage);
    // An admitted on-message script finished: `pending` falls, and its tests, when it made
    // any, go under the id of the message's log entry.
    void messageScriptFinished(std::int64_t entryID, std::vector<TrevixKit::TestResult> scriptTests);
};

// The part of a unary gRPC response the response pane shows.
enum class GRPCResponsePart { message, metadata, trailers, tests };

inline constexpr std::array allGRPCResponseParts {GRPCResponsePart::message, GRPCResponsePart::metadata,
                                                  GRPCResponsePart::trailers, GRPCResponsePart::tests};

// "message", "metadata", "trailers", "tests".
std::string_view rawValue(GRPCResponsePart);
// The part whose raw value is exactly the text (case-sensitive), else none.
std::optional<GRPCResponsePart> grpcResponsePartFrom(std::string_view rawValue);

} // namespace KelvorTrevix
