#pragma once
#include <functional>
#include <string_view>

namespace KelvorPlatform {

// The system log (syslog, so journald on most systems), ident = the bundle identifier.
// Each line starts with its category in brackets: "[updates] Check for Updates chosen".
//
// Never log what a request or a script carries: console lines, headers, bodies, variable
// values and tokens may hold secrets and stay in the in-app console only.
enum class LogCategory { app, console, updates };
enum class LogLevel {
    debug,
    info,
    notice,   // the log's default level
    error,
    fault,
};

// Any thread.
void log(LogCategory, LogLevel, std::string_view message);

std::string_view logCategoryName(LogCategory);

// Where lines go instead of syslog (tests); an empty sink restores syslog.
using LogSink = std::function<void(LogLevel, std::string_view line)>;
void setLogSink(LogSink);

} // namespace KelvorPlatform
