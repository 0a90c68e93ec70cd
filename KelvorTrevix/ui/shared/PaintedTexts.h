#pragma once
// A widget that draws texts itself (the rows of a list) says where it put them, so the checks
// over every screen can tell a text that reads in full from one that is cut.
#include <design/Readable.h>

#include <vector>

namespace KelvorTrevix::ui {

class PaintedTexts {
public:
    virtual ~PaintedTexts() = default;
    // The texts drawn in the widget's visible part as they are placed now.
    virtual std::vector<KelvorDesign::PlacedText> paintedTexts() const = 0;
};

} // namespace KelvorTrevix::ui
