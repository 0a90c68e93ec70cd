#pragma once
#include <QWidget>

#include <optional>

namespace TrevixKit {
struct Item;
}

namespace KelvorTrevix::ui {

class ConnectionBadge;
class MethodBadge;

// The badge of a collection tree row: the connection badge of a live connection, else the
// method badge of the request ("GET" when the item has none). Both get the width.
class ItemBadge : public QWidget {
public:
    explicit ItemBadge(const TrevixKit::Item& item, std::optional<int> width = std::nullopt, QWidget* parent = nullptr);

    void setItem(const TrevixKit::Item& item);
    MethodBadge* methodBadge() const { return m_method; }              // none for a connection
    ConnectionBadge* connectionBadge() const { return m_connection; }  // none for a request

private:
    std::optional<int> m_width;
    MethodBadge* m_method = nullptr;
    ConnectionBadge* m_connection = nullptr;
};

} // namespace KelvorTrevix::ui
