#pragma once
// Small drawing helpers shared by the gRPC views.
#include <design/Shade.h>

#include <QString>

#include <optional>
#include <string>

class QLabel;
class QWidget;

namespace KelvorTrevix::ui::GRPCStyle {

// Plain text in a shade of the palette.
void setShade(QLabel*, KelvorDesign::Shade);
// A symbol and a plain-text label in a row; the label is returned, and its row is the label's
// parent widget.
QLabel* symbolLabel(const QString& text, const std::string& symbol, std::optional<KelvorDesign::Shade> shade, QWidget* parent);

} // namespace KelvorTrevix::ui::GRPCStyle
