/*
 * Turns a message into one line tagged with its category and hands it to the installed sink or,
 * when none is set, to syslog. The sink is shared state: setLogSink replaces it and log copies it,
 * both under sinkMutex.
 */
#include <platform/Log.h>

#include <platform/AppPaths.h>

#include <mutex>
#include <string>
#include <syslog.h>

namespace KelvorPlatform {

namespace {

std::mutex sinkMutex;
// Built on first use, so logging from another file's static initialiser finds it constructed.
// Callers hold sinkMutex.
LogSink& sink()
{
    static LogSink current;
    return current;
}

int priority(LogLevel level)
{
    switch (level) {
    case LogLevel::debug:
        return LOG_DEBUG;
    case LogLevel::info:
        return LOG_INFO;
    case LogLevel::notice:
        return LOG_NOTICE;
    case LogLevel::error:
        return LOG_ERR;
    case LogLevel::fault:
        return LOG_CRIT;
    }
    return LOG_NOTICE;
}

void writeToSyslog(LogLevel level, const std::string& line)
{
    // openlog keeps the pointer: the identifier is a constant that lives forever.
    static const std::string identifier(bundleIdentifier);
    static std::once_flag opened;
    std::call_once(opened, [] { ::openlog(identifier.c_str(), LOG_PID, LOG_USER); });
    ::syslog(priority(level), "%s", line.c_str());
}

} // namespace

std::string_view logCategoryName(LogCategory category)
{
    switch (category) {
    case LogCategory::app:
        return "app";
    case LogCategory::console:
        return "console";
    case LogCategory::updates:
        return "updates";
    }
    return "app";
}

void log(LogCategory category, LogLevel level, std::string_view message)
{
    std::string line;
    line.reserve(message.size() + 12);
    line.append("[").append(logCategoryName(category)).append("] ").append(message);
    LogSink current;
    {
        // Copied under the lock but called outside it, so a sink may itself log or replace the
        // sink without deadlock. A call already under way can still reach the old sink after
        // setLogSink returns.
        std::lock_guard lock(sinkMutex);
        current = sink();
    }
    if (current)
        current(level, line);
    else
        writeToSyslog(level, line);
}

void setLogSink(LogSink replacement)
{
    std::lock_guard lock(sinkMutex);
    sink() = std::move(replacement);
}

} // namespace KelvorPlatform
