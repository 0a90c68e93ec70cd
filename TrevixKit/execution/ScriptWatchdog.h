#pragma once
#include <TrevixKit/execution/ScriptStop.h>

#include <JavaScriptCore/JSBase.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace TrevixKit {

// Ends a script run that passes its time limit, is stopped from another thread, or grows
// its heap past a budget. The engine calls `check` on the run's thread after every
// `checkInterval` of script execution; a verdict takes effect at the next check.
class ScriptWatchdog {
public:
    enum class Reason { timedOut, cancelled, outOfMemory };

    using ShouldTerminate = bool (*)(JSContextRef, void*);
    using SetLimit = void (*)(JSContextGroupRef, double, ShouldTerminate, void*);
    using ClearLimit = void (*)(JSContextGroupRef);
    using MemoryStatistics = JSObjectRef (*)(JSContextRef);

    // Engine functions that are not in its public headers, looked up at run time.
    struct EngineFunctions {
        SetLimit setLimit = nullptr;
        ClearLimit clearLimit = nullptr;
        MemoryStatistics memoryStatistics = nullptr;
    };

    static constexpr double checkInterval = 0.05;                           // seconds
    static constexpr std::size_t defaultMemoryBudget = 512ULL * 1024 * 1024;   // bytes of one run's heap
    static constexpr const char* engineLibrary = "libjavascriptcoregtk-4.1.so.0";

    // Looked up once per process, by whichever thread asks first; none when any is missing.
    static const std::optional<EngineFunctions>& engineFunctions();
    // None unless the library opens and has all three functions.
    static std::optional<EngineFunctions> loadEngineFunctions(const char* library);
    // The sentence shown when the engine functions are missing.
    static std::string missingFunctionsText();

    ScriptWatchdog(double limit, const ScriptStop& stop, const EngineFunctions& functions,
                   std::size_t memoryBudget = defaultMemoryBudget);
    ~ScriptWatchdog();
    ScriptWatchdog(const ScriptWatchdog&) = delete;
    ScriptWatchdog& operator=(const ScriptWatchdog&) = delete;

    // Asked at every check besides the stop flag, on the run's thread (a worker process
    // reads its parent's stop this way): true stops the run.
    void setStopProbe(std::function<bool()> probe) { m_stopProbe = std::move(probe); }

    // Arms the periodic check on the run's context group; disarm() clears it.
    void arm(JSContextGroupRef group);
    void disarm();

    std::optional<Reason> reason() const { return m_reason; }
    double limit() const { return m_limit; }

    // The engine's callback, on the run's thread: true ends the running script.
    static bool check(JSContextRef context, void* watchdog);

private:
    double m_limit;
    const ScriptStop& m_stop;
    std::function<bool()> m_stopProbe;
    EngineFunctions m_functions;
    std::size_t m_memoryBudget;
    std::chrono::steady_clock::time_point m_started = std::chrono::steady_clock::now();
    std::optional<Reason> m_reason;
    JSContextGroupRef m_group = nullptr;

    std::optional<double> heapBytes(JSContextRef context) const;
};

} // namespace TrevixKit
