/*
 * Shows exactly one badge for a collection item and swaps it when the item changes. The
 * constructor sets up an empty, margin-free layout first, because setItem adds the badge to it.
 */
#include <KelvorTrevix/model/shared/SharedViewTexts.h>
#include <KelvorTrevix/ui/shared/ConnectionBadge.h>
#include <KelvorTrevix/ui/shared/ItemBadge.h>
#include <KelvorTrevix/ui/shared/MethodBadge.h>
#include <TrevixKit/model/Item.h>

#include <QHBoxLayout>

namespace KelvorTrevix::ui {

ItemBadge::ItemBadge(const TrevixKit::Item& item, std::optional<int> width, QWidget* parent)
    : QWidget(parent)
    , m_width(width)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setItem(item);
}

void ItemBadge::setItem(const TrevixKit::Item& item)
{
    // The badge is rebuilt rather than updated, since its class may change. Deleting the null one
    // does nothing, and the deleted child leaves the layout by itself.
    delete m_method;
    delete m_connection;
    m_method = nullptr;
    m_connection = nullptr;
    const ItemBadgeChoice choice = itemBadgeChoice(item);
    if (const auto* kind = std::get_if<TrevixKit::ConnectionKind>(&choice)) {
        m_connection = new ConnectionBadge(*kind, m_width, this);
        layout()->addWidget(m_connection);
    } else {
        m_method = new MethodBadge(std::get<std::string>(choice), m_width, this);
        layout()->addWidget(m_method);
    }
}

} // namespace KelvorTrevix::ui
