/*
 * Builds the row of one number setting and wires it both ways: finishing an edit writes the field
 * into the tab's connection, and the refresher added to the caller's list reads the connection
 * back into the field. Both closures hold the tab weakly and do nothing once it is gone. The
 * refresher holds the field and the mark as plain pointers, so it may only be called while the row
 * exists.
 */
#include <KelvorTrevix/ui/shared/ConnectionNumberRow.h>

#include <KelvorTrevix/model/connection/ConnectionEditorTexts.h>
#include <KelvorTrevix/model/connection/ConnectionTab.h>
#include <KelvorTrevix/ui/shared/ConnectionLabels.h>
#include <KelvorTrevix/ui/shared/OnThisMacMark.h>
#include <KelvorTrevix/ui/shared/PlainLabel.h>
#include <TrevixKit/v3/OnThisMac.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>

namespace KelvorTrevix::ui {

QWidget* connectionNumberRow(QWidget* parent, std::weak_ptr<ConnectionTab> tab, const std::string& key, const QString& unit,
                             std::function<double(const TrevixKit::Connection&, const std::string& key)> shown, std::vector<std::function<void()>>& refreshers)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* field = new QLineEdit(row);
    field->setObjectName(QStringLiteral("connection.setting.") + QString::fromStdString(key));
    field->setFixedWidth(64);
    field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(field);
    if (!unit.isEmpty()) {
        auto* unitLabel = plainLabel(unit, row);
        setSecondary(unitLabel);
        layout->addWidget(unitLabel);
    }
    // After the field, as on the text rows: the number fields stay in one column.
    auto* mark = new OnThisMacMark(row);
    layout->addWidget(mark);
    QObject::connect(field, &QLineEdit::editingFinished, parent, [tab, key, field, shown] {
        auto locked = tab.lock();
        if (!locked)
            return;
        bool ok = false;
        // Read in the default locale, the same one the field is filled with: under a German locale
        // "1,5" is 1.5. An empty or unreadable text leaves ok false and is passed on as no number.
        const double typed = QLocale().toDouble(field->text().trimmed(), &ok);
        const double current = shown(*locked->connection(), key);
        if (const auto value = settingNumberToWrite(ok ? std::optional<double>(typed) : std::nullopt, current))
            locked->editConnection([&](TrevixKit::Connection& connection) { connection.setSetting(TrevixKit::JSONValue(*value), key); });
        else
            field->setText(QLocale().toString(current, 'g', 12));
    });
    refreshers.push_back([tab, key, field, mark, shown] {
        auto locked = tab.lock();
        if (!locked)
            return;
        mark->setVisible(locked->isV3() && TrevixKit::CollectionV3::OnThisMac::keepsSetting(key, locked->connection()->kind()));
        // Setting the text would replace what the user is typing, so a focused field is left
        // alone; the mark above is brought up to date either way.
        if (!field->hasFocus())
            field->setText(QLocale().toString(shown(*locked->connection(), key), 'g', 12));
    });
    return row;
}

} // namespace KelvorTrevix::ui
