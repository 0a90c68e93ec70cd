#pragma once
#include <TrevixKit/execution/VariableContext.h>
#include <TrevixKit/model/Event.h>
#include <TrevixKit/model/Request.h>
#include <platform/UUID.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace TrevixKit {

// The result of one script test.
struct TestResult {
    KelvorPlatform::UUID id = KelvorPlatform::UUID::random();
    std::string name;
    std::optional<bool> passed;            // absent: skipped
    std::optional<std::string> message;    // failures only
    std::optional<Event::Listen> listen;   // set for gRPC runs only
    std::optional<int> messageNumber;      // ties a result to one received message of a stream

    TestResult() = default;
    TestResult(std::string name, std::optional<bool> passed, std::optional<std::string> message = std::nullopt,
               std::optional<Event::Listen> listen = std::nullopt, std::optional<int> messageNumber = std::nullopt);

    bool operator==(const TestResult&) const = default;
};

// One line of the console.
struct ConsoleLine {
    enum class Level { log, info, warn, error, network };   // scripts never write network

    KelvorPlatform::UUID id = KelvorPlatform::UUID::random();
    std::chrono::system_clock::time_point date = std::chrono::system_clock::now();
    Level level = Level::log;
    std::string message;

    ConsoleLine() = default;
    ConsoleLine(Level level, std::string message);

    static std::string_view rawValue(Level);
    static std::optional<Level> levelFrom(std::string_view rawValue);

    bool operator==(const ConsoleLine&) const = default;
};

// What one run of scripts produced.
struct ScriptOutput {
    std::vector<TestResult> tests;
    std::vector<ConsoleLine> logs;
    std::optional<std::string> error;
    VariableContext variables;   // after the run
    Request request;             // after the run
    bool skipRequest = false;
};

} // namespace TrevixKit

template<> struct std::hash<TrevixKit::TestResult> {
    std::size_t operator()(const TrevixKit::TestResult&) const noexcept;
};
template<> struct std::hash<TrevixKit::ConsoleLine> {
    std::size_t operator()(const TrevixKit::ConsoleLine&) const noexcept;
};
