/*
 * Builds two small widgets for connection panes: a wrapping caption line, and a row that puts a
 * key icon beside such a line.
 */
#include <KelvorTrevix/ui/connection/ProtocolPaneRows.h>
#include <KelvorTrevix/ui/foundation/Icons.h>
#include <KelvorTrevix/ui/shared/ConnectionLabels.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>

#include <QHBoxLayout>
#include <QLabel>

namespace KelvorTrevix::ui {

QLabel* protocolHelpLine(const QString& text, QWidget* parent, int maxWidth)
{
    auto* label = plainLabel(text, parent);
    label->setWordWrap(true);
    label->setFont(captionFont());
    label->setMaximumWidth(maxWidth);
    setSecondary(label);
    return label;
}

QWidget* protocolSecretWarning(const QString& identifier, const QString& text, QWidget* parent, int textWidth)
{
    auto* warning = new QWidget(parent);
    warning->setObjectName(identifier);
    auto* row = new QHBoxLayout(warning);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto* key = new QLabel(warning);
    key->setPixmap(Icons::icon("key").pixmap(12, 12));
    row->addWidget(key);
    // The stretch of 1 gives the text the width left by the icon, up to textWidth; the default
    // QWIDGETSIZE_MAX sets no real limit.
    row->addWidget(protocolHelpLine(text, warning, textWidth), 1);
    return warning;
}

} // namespace KelvorTrevix::ui
