/*
 * Checks that log() hands its sink each line with the category in brackets, and that logging with
 * no sink set returns.
 */
#include <platform/Log.h>

#include <gtest/gtest.h>

#include <vector>

using namespace KelvorPlatform;

TEST(Log, LinesCarryTheirCategory)
{
    std::vector<std::pair<LogLevel, std::string>> lines;
    setLogSink([&](LogLevel level, std::string_view line) { lines.emplace_back(level, std::string(line)); });
    log(LogCategory::updates, LogLevel::notice, "Check for Updates chosen");
    log(LogCategory::app, LogLevel::notice, "Terms of use 3 accepted");
    log(LogCategory::console, LogLevel::error, "");
    // Ends the capture, since the sink refers to the local lines.
    setLogSink({});
    const std::vector<std::pair<LogLevel, std::string>> expected = {
        {LogLevel::notice, "[updates] Check for Updates chosen"},
        {LogLevel::notice, "[app] Terms of use 3 accepted"},
        {LogLevel::error, "[console] "},
    };
    EXPECT_EQ(lines, expected);
}

TEST(Log, SyslogWithoutADaemonDoesNotFailOrBlock)
{
    // The % signs would be read as conversions if the line were used as a format string.
    for (auto level : {LogLevel::debug, LogLevel::info, LogLevel::notice, LogLevel::error, LogLevel::fault})
        log(LogCategory::app, level, "platform test line with % signs %s %n");
}
