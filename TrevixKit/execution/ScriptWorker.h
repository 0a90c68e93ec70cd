#pragma once
#include <TrevixKit/execution/ScriptEngine.h>

#include <filesystem>
#include <optional>
#include <string>

namespace TrevixKit {

// Runs script jobs in a helper process, so that the time limit and the memory budget hold
// whatever a script calls: native work the engine never interrupts (a sort of a huge typed
// array) ends when the process is killed, and an address-space cap bounds what the process
// can take. WebAssembly is off there. A worker that answered normally serves later jobs; one
// that was stopped, timed out, ran out of memory or grew large is ended.
class ScriptWorker {
public:
    static constexpr const char* programName = "kelvortrevix-script-worker";
    // How long a job may run past its limit before its worker is killed (the engine's own
    // check ends most scripts first and keeps what they recorded).
    static constexpr double killGrace = 2.0;   // seconds
    // How long a job may take to start its scripts, on top of its limit.
    static constexpr double startAllowance = 10.0;   // seconds
    // How long a stopped job may take to answer, past the engine's next check, before its
    // worker is killed.
    static constexpr double stopGrace = 0.5;   // seconds

    // Parent side. Never throws: failures come back as the outcome's start error or reason.
    static ScriptEngine::Outcome run(const ScriptEngine::Job& job, const ScriptStop& stop);

    // The helper program: beside this program, in ../libexec/kelvortrevix/, or the one of this
    // build. None when it cannot be found.
    static std::optional<std::filesystem::path> program();

    // Worker side: serves jobs read from `input` until it closes; returns the exit status.
    static int serve(int input, int output);
};

} // namespace TrevixKit
