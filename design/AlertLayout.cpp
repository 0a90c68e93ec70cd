#include <design/AlertLayout.h>

#include <algorithm>

namespace KelvorDesign::AlertLayout {

int textWidth(int naturalWidth, int longestWordWidth)
{
    // A one-line text narrower than the maximum is kept on one line.
    const int wanted = std::max(naturalWidth, 0) <= maximumTextWidth ? std::max(naturalWidth, 0) : longestWordWidth;
    return std::clamp(std::max(wanted, longestWordWidth), minimumTextWidth, maximumTextWidth);
}

} // namespace KelvorDesign::AlertLayout
