#pragma once
#include <TrevixKit/execution/ScriptStop.h>
#include <TrevixKit/execution/ScriptWatchdog.h>
#include <TrevixKit/model/JSONValue.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace TrevixKit {

// One run of scripts in a fresh JavaScriptCore context of this process: the state goes in
// as JSON text, the prelude builds `pm` over it, each script runs through the prelude's
// `run`, and the state and results come back as plain JSON. The script worker process
// calls it; ScriptRunner never runs scripts in its own process.
class ScriptEngine {
public:
    struct Job {
        std::vector<std::string> scripts;
        std::string state;                 // the state object as JSON text, without the response body
        std::optional<std::string> body;   // the response body, set as the state's "response"."body"
        double limit = 30;                 // seconds
        std::size_t memoryBudget = ScriptWatchdog::defaultMemoryBudget;
    };

    struct Outcome {
        std::optional<ScriptWatchdog::Reason> reason;
        std::optional<std::string> startError;      // the whole sentence
        std::optional<std::string> readBackError;   // the engine's text of what failed
        // {"state": {...}, "results": {...}}: only the members the runner applies.
        std::optional<JSONValue> readBack;
    };

    // `armed` is called once the prelude has run and the first script is about to start;
    // `stopProbe`, when set, is asked at every check of the watchdog besides `stop`.
    static Outcome run(const Job& job, const ScriptStop& stop, const ScriptWatchdog::EngineFunctions& functions,
                       const std::function<void()>& armed = {}, std::function<bool()> stopProbe = {});

    static JSONValue encode(const Outcome& outcome);
    static Outcome decode(const JSONValue& value);
    static std::optional<ScriptWatchdog::Reason> reasonFrom(std::string_view rawValue);
    static std::string_view rawValue(ScriptWatchdog::Reason reason);
};

} // namespace TrevixKit
