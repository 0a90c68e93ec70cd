/*
 * Colours labels through their own palettes and builds rows of a symbol and a text, whose label
 * takes the same shade as the symbol when one is given.
 */
#include <KelvorTrevix/ui/grpc/GRPCStyle.h>
#include <KelvorTrevix/ui/shared/PlainLabel.h>
#include <KelvorTrevix/ui/shared/SymbolView.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>

#include <QHBoxLayout>
#include <QLabel>

namespace KelvorTrevix::ui::GRPCStyle {

// Works on a copy of the label's palette, so its other colours stay. The shade is resolved now, so
// a later palette change needs a new call.
void setShade(QLabel* label, KelvorDesign::Shade shade)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, shadeColor(shade, label->palette()));
    palette.setColor(QPalette::Text, shadeColor(shade, label->palette()));
    label->setPalette(palette);
}

QLabel* symbolLabel(const QString& text, const std::string& symbol, std::optional<KelvorDesign::Shade> shade, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(new SymbolView(symbol, 14, shade, row), 0, Qt::AlignVCenter);
    auto* label = plainLabel(text, row);
    // Without a shade the label keeps its normal text colour.
    if (shade)
        setShade(label, *shade);
    layout->addWidget(label, 1);
    return label;
}

} // namespace KelvorTrevix::ui::GRPCStyle
