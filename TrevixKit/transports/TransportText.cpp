/*
 * Turns a duration into whole milliseconds for display, so 1.9 ms reads "1 ms"; elapsedText
 * measures from a steady-clock start and shares that formatting.
 */
#include <TrevixKit/transports/TransportText.h>

namespace TrevixKit {

std::string elapsedMillisecondsText(KelvorPlatform::Duration elapsed)
{
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
    return std::to_string(milliseconds < 0 ? 0 : milliseconds) + " ms";
}

std::string elapsedText(std::chrono::steady_clock::time_point since)
{
    return elapsedMillisecondsText(std::chrono::steady_clock::now() - since);
}

} // namespace TrevixKit
