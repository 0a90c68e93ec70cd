/*
 * Shows the store's current work as a spinner and a caption, and hides itself when there is none.
 * The constructor observes the activity and refreshes once itself, so work already under way
 * appears at once. The activity is held by reference and has to outlive the widget.
 */
#include <KelvorTrevix/ui/shell/StoreActivityLine.h>

#include <KelvorTrevix/model/app/StoreActivity.h>
#include <KelvorTrevix/ui/foundation/Observe.h>
#include <KelvorTrevix/ui/foundation/QtString.h>
#include <KelvorTrevix/ui/shared/ConnectionLabels.h>
#include <KelvorTrevix/ui/shared/ConnectionStatusView.h>
#include <KelvorTrevix/ui/shared/ElidedLabel.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>

#include <QHBoxLayout>
#include <QLabel>

namespace KelvorTrevix::ui {

StoreActivityLine::StoreActivityLine(StoreActivity& activity, QWidget* parent)
    : QWidget(parent)
    , m_activity(activity)
    , m_spinner(new StatusSpinner(this))
    , m_text(new ElidedLabel({}, this))
{
    setObjectName(QStringLiteral("store.activity"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 0, 12, 8);
    row->setSpacing(6);
    row->addWidget(m_spinner, 0, Qt::AlignVCenter);
    m_text->setObjectName(QStringLiteral("store.activity.text"));
    m_text->setFont(captionFont());
    setSecondary(m_text);
    row->addWidget(m_text, 1, Qt::AlignVCenter);
    observe(this, activity.shown().changed, [this] { refresh(); });
    refresh();
}

// The text is set before the widget is shown, so it never appears with the previous work's words.
// When the work ends the old text stays, unseen, until the next work replaces it.
void StoreActivityLine::refresh()
{
    const auto& shown = m_activity.shown().get();
    if (shown) {
        const QString text = qString(storeWorkText(*shown));
        m_text->setFullText(text);
        setAccessibleName(text);
    }
    setVisible(shown.has_value());
}

} // namespace KelvorTrevix::ui
