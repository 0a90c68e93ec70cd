// The engine's time-limit and memory functions, looked up when first asked for. Apart from
// the watchdog, which calls the engine, so that the window's process, which only asks
// whether they are there, never links the engine.
#include <TrevixKit/execution/ScriptWatchdog.h>

#include <platform/Translate.h>

#include <dlfcn.h>

namespace TrevixKit {

std::optional<ScriptWatchdog::EngineFunctions> ScriptWatchdog::loadEngineFunctions(const char* library)
{
    // The handle is never closed: the functions are used for the life of the process.
    void* handle = dlopen(library, RTLD_NOW);
    if (!handle)
        return std::nullopt;
    EngineFunctions functions;
    functions.setLimit = reinterpret_cast<SetLimit>(dlsym(handle, "JSContextGroupSetExecutionTimeLimit"));
    functions.clearLimit = reinterpret_cast<ClearLimit>(dlsym(handle, "JSContextGroupClearExecutionTimeLimit"));
    functions.memoryStatistics = reinterpret_cast<MemoryStatistics>(dlsym(handle, "JSGetMemoryUsageStatistics"));
    if (!functions.setLimit || !functions.clearLimit || !functions.memoryStatistics)
        return std::nullopt;
    return functions;
}

const std::optional<ScriptWatchdog::EngineFunctions>& ScriptWatchdog::engineFunctions()
{
    static const std::optional<EngineFunctions> functions = loadEngineFunctions(engineLibrary);
    return functions;
}

std::string ScriptWatchdog::missingFunctionsText()
{
    return KelvorPlatform::tr("The script engine couldn’t start: its time-limit functions are missing, so a script "
                              "couldn’t be stopped. Install the JavaScriptCore package of your system again.");
}

} // namespace TrevixKit
