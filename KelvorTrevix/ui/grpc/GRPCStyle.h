#pragma once
// Small drawing helpers shared by the gRPC views.
#include <design/Shade.h>

#include <QString>

#include <optional>
#include <string>

class QLabel;
class QPushButton;
class QWidget;

namespace KelvorTrevix::ui::GRPCStyle {

// The filled, accent-coloured look of a button that starts something; the title keeps its
// contrast on either palette's accent.
void makeProminent(QPushButton*);
// Plain text in a shade of the palette.
void setShade(QLabel*, KelvorDesign::Shade);
// A symbol and a plain-text label in a row; the label is returned, and its row is the label's
// parent widget.
QLabel* symbolLabel(const QString& text, const std::string& symbol, std::optional<KelvorDesign::Shade> shade, QWidget* parent);

} // namespace KelvorTrevix::ui::GRPCStyle
