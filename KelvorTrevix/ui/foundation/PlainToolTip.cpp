/*
 * Sets text formats from one application-wide event filter, at two moments: when a label is
 * polished and when a tooltip is asked for. Widgets carry their exceptions as dynamic properties,
 * which the filter reads at those moments. The text functions at the end pass outside text through
 * the model's functions and hand it on as a QString.
 */
#include <KelvorTrevix/ui/foundation/PlainToolTip.h>

#include <KelvorTrevix/model/shared/OutsideText.h>

#include <QApplication>
#include <QEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QToolTip>
#include <QVariant>
#include <QWidget>

namespace KelvorTrevix::ui {
namespace {

constexpr const char* richToolTipProperty = "kt.richToolTip";
constexpr const char* automaticFormatProperty = "kt.automaticTextFormat";

// Qt's tooltip window: a QLabel of a private class, made and polished before its text is set,
// and reused while it shows.
bool isToolTipLabel(const QObject* object)
{
    return object->inherits("QTipLabel");
}

// Visibility isn't checked, so a hidden label Qt still holds is found too; null when there is
// none.
QLabel* shownToolTipLabel()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (isToolTipLabel(widget))
            return static_cast<QLabel*>(widget);
    }
    return nullptr;
}

class PlainTextFilter final : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Polish:
            polished(watched);
            return false;
        case QEvent::ToolTip:
            return toolTip(watched, static_cast<QHelpEvent*>(event));
        default:
            return false;
        }
    }

private:
    void polished(QObject* watched)
    {
        if (isToolTipLabel(watched)) {
            // The new label gets its text right after this: the format is set before it.
            static_cast<QLabel*>(watched)->setTextFormat(m_rich ? Qt::AutoText : Qt::PlainText);
            return;
        }
        auto* label = qobject_cast<QLabel*>(watched);
        // Qt's own dialogs name their labels "qt_…" and set their formats themselves.
        if (label && label->textFormat() == Qt::AutoText && !label->property(automaticFormatProperty).toBool()
            && !label->objectName().startsWith(QLatin1String("qt_")))
            label->setTextFormat(Qt::PlainText);
    }

    // Every tooltip passes here on its way to the widget (and up its parents) that shows it.
    bool toolTip(QObject* watched, QHelpEvent* help)
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        // A marked widget with an empty tooltip counts as not rich, so its event goes on to Qt's
        // usual handling.
        const bool rich = widget && widget->property(richToolTipProperty).toBool() && !widget->toolTip().isEmpty();
        // A reused label isn't polished again, so after a rich tooltip it would still have the
        // automatic format.
        if (QLabel* shown = shownToolTipLabel(); shown && !rich && shown->textFormat() != Qt::PlainText)
            shown->setTextFormat(Qt::PlainText);
        if (!rich)
            return false;
        // Raised only around showText: a label made inside that call is polished there and reads
        // the flag, and the next one must find it lowered.
        m_rich = true;
        if (QLabel* shown = shownToolTipLabel())
            shown->setTextFormat(Qt::AutoText);
        QToolTip::showText(help->globalPos(), widget->toolTip(), widget, QRect(), widget->toolTipDuration());
        m_rich = false;
        help->accept();
        // Stops the event here, so the widget doesn't handle the same tooltip a second time.
        return true;
    }

    bool m_rich = false;
};

} // namespace

void installPlainText(QApplication& application)
{
    static PlainTextFilter* installed = nullptr;
    if (installed)
        return;
    installed = new PlainTextFilter(&application);
    application.installEventFilter(installed);
}

void setRichToolTip(QWidget* widget, const QString& html)
{
    // The mark stays on the widget, so a text given later through setToolTip is shown as rich too.
    widget->setProperty(richToolTipProperty, true);
    widget->setToolTip(html);
}

void keepAutomaticTextFormat(QWidget* widget)
{
    // Read when the label is polished, so mark it before it is first shown: a label already made
    // plain isn't turned back.
    widget->setProperty(automaticFormatProperty, true);
}

QString exactText(std::string_view outside)
{
    return QString::fromStdString(visibleText(outside));
}

QString isolatedText(std::string_view outside)
{
    return QString::fromStdString(isolated(outside));
}

QString isolatedText(const QString& outside)
{
    return isolatedText(outside.toStdString());
}

QString nameText(std::string_view outside)
{
    return QString::fromStdString(shownName(outside));
}

QString menuText(std::string_view outside)
{
    // Marks first, then isolation, then the doubling: "Save & quit" becomes "Save && quit", which
    // a menu shows with one "&".
    return isolatedText(visibleText(outside)).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QString plainToolTip(const QString& text)
{
    return text;
}

} // namespace KelvorTrevix::ui
