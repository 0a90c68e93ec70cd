#pragma once
// How a scroll bar is drawn so that its thumb is the mark a person looks for: the trough a faint
// wash of the text colour over what the bar sits on, the thumb the text colour at part strength,
// standing out from the trough by at least minimumThumbContrast and darker than it in light,
// lighter in dark (a thumb paler than its trough reads backwards: the trough's end looks like
// the thumb). Qt-free: the style draws with these colours, the screen checks hold every scroll
// bar to scrollThumbFault.
#include <design/Color.h>

#include <optional>
#include <string>

namespace KelvorDesign {

// The thumb against its trough: a control, so the contrast of marks.
inline constexpr double minimumThumbContrast = 3.0;

struct ScrollBarLook {
    Color trough;
    Color thumb;
    Color activeThumb;   // under the pointer or dragged
};

// The colours of a scroll bar drawn with the text colour `ink` on `background` (the window's
// surface or a list's field colour).
ScrollBarLook scrollBarLook(Color ink, Color background);

// Why a thumb cannot be found: it stands out from its trough by less than minimumThumbContrast,
// or it reads backwards, further from the text colour than its trough is.
std::optional<std::string> scrollThumbFault(Color thumb, Color trough, Color ink);

} // namespace KelvorDesign
