#include <TrevixKit/execution/ScriptWatchdog.h>

#include <JavaScriptCore/JavaScript.h>

namespace TrevixKit {

ScriptWatchdog::ScriptWatchdog(double limit, const ScriptStop& stop, const EngineFunctions& functions,
                               std::size_t memoryBudget)
    : m_limit(limit)
    , m_stop(stop)
    , m_functions(functions)
    , m_memoryBudget(memoryBudget)
{
}

ScriptWatchdog::~ScriptWatchdog()
{
    disarm();
}

void ScriptWatchdog::arm(JSContextGroupRef group)
{
    m_group = group;
    m_functions.setLimit(group, checkInterval, &ScriptWatchdog::check, this);
}

void ScriptWatchdog::disarm()
{
    if (m_group)
        m_functions.clearLimit(m_group);
    m_group = nullptr;
}

std::optional<double> ScriptWatchdog::heapBytes(JSContextRef context) const
{
    JSObjectRef statistics = m_functions.memoryStatistics(context);
    if (!statistics)
        return std::nullopt;
    JSStringRef name = JSStringCreateWithUTF8CString("heapCapacity");
    JSValueRef value = JSObjectGetProperty(context, statistics, name, nullptr);
    JSStringRelease(name);
    if (!value || !JSValueIsNumber(context, value))
        return std::nullopt;
    return JSValueToNumber(context, value, nullptr);
}

bool ScriptWatchdog::check(JSContextRef context, void* data)   // on the run's thread
{
    auto& self = *static_cast<ScriptWatchdog*>(data);
    if (self.m_reason)
        return true;   // already decided: end whatever still runs, the read-back included
    if (self.m_stop.isStopped() || (self.m_stopProbe && self.m_stopProbe())) {
        self.m_reason = Reason::cancelled;
        return true;
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - self.m_started;
    if (elapsed.count() >= self.m_limit) {
        self.m_reason = Reason::timedOut;
        return true;
    }
    // The heap capacity counts the engine's blocks and the memory its cells hold outside
    // them (string and array buffers), so it follows what a script keeps alive.
    if (auto bytes = self.heapBytes(context); bytes && *bytes > static_cast<double>(self.m_memoryBudget)) {
        self.m_reason = Reason::outOfMemory;
        return true;
    }
    if (self.m_group)
        self.m_functions.setLimit(self.m_group, checkInterval, &ScriptWatchdog::check, data);
    return false;
}

} // namespace TrevixKit
