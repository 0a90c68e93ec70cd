#include <KelvorTrevix/ui/grpc/GRPCStyle.h>
#include <KelvorTrevix/ui/shared/PlainLabel.h>
#include <KelvorTrevix/ui/shared/SymbolView.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace KelvorTrevix::ui::GRPCStyle {

void makeProminent(QPushButton* button)
{
    const QColor accent = shadeColor(KelvorDesign::Shade::accent, button->palette());
    const QString onAccent = accent.lightness() > 150 ? QStringLiteral("#1d1d1f") : QStringLiteral("white");
    button->setProperty("prominent", true);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %4; border: 1px solid %1; border-radius: 6px; padding: 4px 12px; }"
                                         "QPushButton:disabled { background: %2; border-color: %2; }"
                                         "QPushButton:focus { border: 2px solid %3; }")
                              .arg(accent.name(), accent.lighter(140).name(),
                                   button->palette().color(QPalette::Highlight).darker(130).name(), onAccent));
    // The symbol takes the title's colour: the icon table draws in the window's text colour.
    if (!button->icon().isNull()) {
        const qreal scale = button->devicePixelRatioF();
        QPixmap symbol = button->icon().pixmap(button->iconSize(), scale);
        QPainter painter(&symbol);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(symbol.rect(), QColor(onAccent));
        painter.end();
        button->setIcon(QIcon(symbol));
    }
}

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
    if (shade)
        setShade(label, *shade);
    layout->addWidget(label, 1);
    return label;
}

} // namespace KelvorTrevix::ui::GRPCStyle
