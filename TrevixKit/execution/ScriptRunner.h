#pragma once
#include <TrevixKit/execution/ScriptInput.h>
#include <TrevixKit/execution/ScriptOutput.h>
#include <TrevixKit/execution/ScriptStop.h>
#include <TrevixKit/execution/ScriptWatchdog.h>
#include <TrevixKit/model/JSONValue.h>
#include <platform/Task.h>

#include <optional>
#include <string>
#include <vector>

namespace TrevixKit {

// Runs the JavaScript scripts of a send (or of a gRPC call) in a fresh JavaScriptCore
// context inside a script worker process (ScriptWorker): the state goes in as one JSON
// object, the prelude builds `pm` over it, each script runs through the prelude's `__run`,
// and tests, console lines, variables, request changes and the skip flag come back.
class ScriptRunner {
public:
    struct Options {
        std::size_t memoryBudget = ScriptWatchdog::defaultMemoryBudget;
        // None: the engine lacks its time-limit functions, and nothing runs.
        std::optional<ScriptWatchdog::EngineFunctions> engine = ScriptWatchdog::engineFunctions();
    };

    // Blocks the calling thread (never the main thread) until the last script has ended
    // or was stopped. Never throws: every failure is told in the output's error. `stop`
    // may be set from any thread while the run goes on.
    static ScriptOutput run(const std::vector<std::string>& scripts, const ScriptInput& input, const ScriptStop& stop,
                            double limit);
    static ScriptOutput run(const std::vector<std::string>& scripts, const ScriptInput& input, const ScriptStop& stop,
                            double limit, const Options& options);

    // Runs the scripts off the awaiting task's executor and resumes it with the output;
    // cancelling the task stops the run through its stop flag. A run goes to the thread kept
    // for scripts while that thread is free, so that runs one after another keep to one warm
    // thread and their worker process to one CPU (the shared pool hands each run to another,
    // cold thread); a run that finds it busy goes to the shared worker pool.
    static KelvorPlatform::Task<ScriptOutput> runOffThread(std::vector<std::string> scripts, ScriptInput input,
                                                           double limit);

    // "pre-request script", "post-response script", or the kind's title and " script".
    static std::string scriptName(const Event::Listen& listen);

    // The state object handed to the prelude.
    static JSONValue stateJSON(const ScriptInput& input);
    static JSONValue stateJSON(const ScriptInput& input, bool withResponseBody);

    // Carries one scope's changes (the map as sent and as read back) into its rows.
    static void applyScopeChanges(const JSONValue* sent, const JSONValue* readBack, std::vector<KeyValue>& rows);
    static TestResult readTest(const JSONValue& element, const ScriptInput& input);
    static void readRequest(const JSONValue& object, Request& request);
    static KeyValue readHeader(const JSONValue& object);

    static ScriptOutput defaultOutput(const ScriptInput& input);
};

} // namespace TrevixKit
