#include <KelvorTrevix/ui/PlainToolTip.h>

namespace KelvorTrevix::ui {

QString plainToolTip(const QString& text)
{
    if (text.isEmpty())
        return {};
    return QStringLiteral("<p style=\"white-space:pre-wrap\">%1</p>").arg(text.toHtmlEscaped());
}

} // namespace KelvorTrevix::ui
