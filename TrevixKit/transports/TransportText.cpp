#include <TrevixKit/transports/TransportText.h>

namespace TrevixKit {

std::string elapsedText(std::chrono::steady_clock::time_point since)
{
    const auto elapsed = std::chrono::steady_clock::now() - since;
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
    return std::to_string(milliseconds < 0 ? 0 : milliseconds) + " ms";
}

} // namespace TrevixKit
