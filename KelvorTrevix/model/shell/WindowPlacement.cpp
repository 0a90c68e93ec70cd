#include <KelvorTrevix/model/shell/WindowPlacement.h>

#include <algorithm>

namespace KelvorTrevix {

ScreenRect secondaryWindowFrame(const std::optional<ScreenRect>& over, int width, int height, const ScreenRect& available)
{
    const ScreenRect& centre = over ? *over : available;
    ScreenRect frame;
    frame.width = std::clamp(width, 0, std::max(0, available.width));
    frame.height = std::clamp(height, 0, std::max(0, available.height));
    frame.x = centre.x + (centre.width - frame.width) / 2;
    frame.y = centre.y + (centre.height - frame.height) / 2;
    // The far edge first, then the near one: the top-left corner stays on screen.
    frame.x = std::max(available.x, std::min(frame.x, available.x + available.width - frame.width));
    frame.y = std::max(available.y, std::min(frame.y, available.y + available.height - frame.height));
    return frame;
}

} // namespace KelvorTrevix
