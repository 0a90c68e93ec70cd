#pragma once
// A connection's number setting as a row of its settings (every kind's, and the gRPC ones).
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace KelvorTrevix {
class ConnectionTab;
}
namespace TrevixKit {
struct Connection;
}

namespace KelvorTrevix::ui {

// A number setting's row: its on-this-computer mark, the field and the unit (none when empty).
// Return or leaving the field writes what parses and otherwise puts the shown value back;
// the row's refresher, added to `refreshers`, shows the value `shown` gives again (not while typing).
QWidget* connectionNumberRow(QWidget* parent, std::weak_ptr<ConnectionTab>, const std::string& key, const QString& unit,
                             std::function<double(const TrevixKit::Connection&, const std::string& key)> shown, std::vector<std::function<void()>>& refreshers);

} // namespace KelvorTrevix::ui
