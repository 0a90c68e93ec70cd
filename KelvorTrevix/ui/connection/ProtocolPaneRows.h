#pragma once
// Rows the MQTT and Socket.IO panes share: the secondary help line, the warning that a secret
// is written in the file as typed, and the add field that puts a new row in one of the
// connection's lists.
#include <KelvorTrevix/model/connection/ConnectionTab.h>

#include <QLineEdit>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

class QLabel;

namespace KelvorTrevix::ui {

// A wrapping line in the caption font and the secondary colour, at most `maxWidth` wide.
QLabel* protocolHelpLine(const QString& text, QWidget* parent, int maxWidth = QWIDGETSIZE_MAX);

// A key and `text` (a help line at most `textWidth` wide), named `identifier`; the kind shows
// it while a secret is written in the file as typed.
QWidget* protocolSecretWarning(const QString& identifier, const QString& text, QWidget* parent, int textWidth = QWIDGETSIZE_MAX);

// Adds the text of `field` to the connection's list `rows` by the kind's rule `add`, which may
// refuse it (blank, already listed). The field empties either way; an added row is written in
// one write.
template <class Row>
void addRowFromField(const std::weak_ptr<ConnectionTab>& weakTab, QLineEdit* field, std::vector<Row> TrevixKit::Connection::*rows,
                     bool (*add)(std::vector<Row>&, std::string&))
{
    auto tab = weakTab.lock();
    if (!tab)
        return;
    std::string text = field->text().toStdString();
    auto list = (*tab->connection()).*rows;
    const bool added = add(list, text);
    field->clear();
    if (added)
        tab->editConnection([&](TrevixKit::Connection& connection) { connection.*rows = std::move(list); });
}

} // namespace KelvorTrevix::ui
