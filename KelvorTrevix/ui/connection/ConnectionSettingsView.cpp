#include <KelvorTrevix/ui/connection/ConnectionSettingsView.h>

#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/connection/ConnectionEditorTexts.h>
#include <KelvorTrevix/model/connection/ConnectionTab.h>
#include <KelvorTrevix/ui/foundation/ConnectionPaneSlots.h>
#include <KelvorTrevix/ui/foundation/MarkedField.h>
#include <KelvorTrevix/ui/foundation/Observe.h>
#include <KelvorTrevix/ui/foundation/Slots.h>
#include <KelvorTrevix/ui/shared/ConnectionLabels.h>
#include <KelvorTrevix/ui/shared/ConnectionNumberRow.h>
#include <KelvorTrevix/ui/shared/OnThisMacMark.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>
#include <TrevixKit/model/ConnectionSettings.h>
#include <TrevixKit/v3/OnThisMac.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QVBoxLayout>

#include <cmath>

namespace KelvorTrevix::ui {

using TrevixKit::ConnectionKind;
using TrevixKit::ConnectionSettings;
using TrevixKit::SocketIOSettings;
using TrevixKit::WebSocketSettings;

namespace {

constexpr int helpWidth = 320;

QString identifier(const std::string& key)
{
    return QStringLiteral("connection.setting.") + QString::fromStdString(key);
}

// The value a number setting shows: the typed settings with their defaults and bounds.
double shownNumber(const TrevixKit::Connection& connection, const std::string& key)
{
    const ConnectionSettings common(connection.settings);
    const WebSocketSettings socket(connection.settings);
    if (key == ConnectionSettings::handshakeTimeoutKey)
        return common.handshakeTimeout;
    if (key == ConnectionSettings::reconnectTriesKey)
        return common.reconnectTries;
    if (key == ConnectionSettings::reconnectDelayKey)
        return common.reconnectDelay;
    if (key == WebSocketSettings::pingIntervalKey)
        return socket.pingInterval;
    if (key == WebSocketSettings::maxMessageSizeKey)
        return socket.maxMessageSize;
    return 0;
}

std::string shownText(const TrevixKit::Connection& connection, const std::string& key)
{
    if (key == SocketIOSettings::handshakePathKey)
        return SocketIOSettings(connection.settings).handshakePath;
    return WebSocketSettings(connection.settings).subprotocols;
}

bool shownSwitch(const TrevixKit::Connection& connection, const std::string& key)
{
    const ConnectionSettings common(connection.settings);
    return key == ConnectionSettings::reconnectKey ? common.reconnect : common.verifyTLS;
}

} // namespace

ConnectionSettingsView::ConnectionSettingsView(ViewContext& context, std::shared_ptr<ConnectionTab> tab, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_tab(tab)
    , m_grid(new QGridLayout)
    , m_footer(plainLabel({}, this))
{
    setObjectName(QStringLiteral("connection.settings"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    const auto kind = tab->connection()->kind();

    if (kind == ConnectionKind::mqtt || kind == ConnectionKind::grpc)
        column->addWidget(Slots::connectionPane(context, kind, ConnectionPaneSlots::settings, tab, this));

    m_grid->setHorizontalSpacing(20);
    m_grid->setVerticalSpacing(12);
    m_grid->setColumnStretch(2, 1);
    column->addLayout(m_grid);

    const std::string handshakePath(SocketIOSettings::handshakePathKey);
    const std::string subprotocols(WebSocketSettings::subprotocolsKey);
    if (kind == ConnectionKind::socketio) {
        addRow(QCoreApplication::translate("ConnectionEditor", "Handshake path"), QCoreApplication::translate("ConnectionEditor", "Where the server listens. The address’s own path is the namespace."),
               textField(handshakePath, QStringLiteral("/socket.io/"), false));
        auto* version = plainLabel(QCoreApplication::translate("ConnectionEditor", "Socket.IO 3 and 4 (Engine.IO 4)"), this);
        setSecondary(version);
        addRow(QCoreApplication::translate("ConnectionEditor", "Server version"), {}, version);
    }
    if (kind == ConnectionKind::websocket)
        addRow(QCoreApplication::translate("ConnectionEditor", "Subprotocols"), QCoreApplication::translate("ConnectionEditor", "Offered to the server, separated by commas. A Sec-WebSocket-Protocol header in Headers wins."),
               textField(subprotocols, QStringLiteral("chat, json"), true));
    if (kind != ConnectionKind::grpc) {
        addRow(kind == ConnectionKind::mqtt ? QCoreApplication::translate("ConnectionEditor", "Connect timeout") : QCoreApplication::translate("ConnectionEditor", "Handshake timeout"), QCoreApplication::translate("ConnectionEditor", "0 waits as long as it takes."),
               numberRow(std::string(ConnectionSettings::handshakeTimeoutKey), QCoreApplication::translate("ConnectionEditor", "s")));
        auto* reconnect = toggle(std::string(ConnectionSettings::reconnectKey), QCoreApplication::translate("ConnectionEditor", "Reconnect"));
        addRow(QCoreApplication::translate("ConnectionEditor", "Reconnect"), QCoreApplication::translate("ConnectionEditor", "Try again when the connection is lost, not when it’s closed on purpose."), reconnect);
        auto* tries = numberRow(std::string(ConnectionSettings::reconnectTriesKey), {});
        addRow(QCoreApplication::translate("ConnectionEditor", "Tries"), {}, tries);
        auto* every = numberRow(std::string(ConnectionSettings::reconnectDelayKey), QCoreApplication::translate("ConnectionEditor", "s"));
        addRow(QCoreApplication::translate("ConnectionEditor", "Every"), {}, every);
        m_refreshers.push_back([this, tries, every] {
            auto tab = m_tab.lock();
            const bool on = tab && shownSwitch(*tab->connection(), std::string(ConnectionSettings::reconnectKey));
            tries->setEnabled(on);
            every->setEnabled(on);
        });
    }
    if (kind == ConnectionKind::websocket) {
        addRow(QCoreApplication::translate("ConnectionEditor", "Ping every"), QCoreApplication::translate("ConnectionEditor", "No answer before the next ping means the connection is lost. 0 never pings."),
               numberRow(std::string(WebSocketSettings::pingIntervalKey), QCoreApplication::translate("ConnectionEditor", "s")));
        addRow(QCoreApplication::translate("ConnectionEditor", "Largest message"), {}, numberRow(std::string(WebSocketSettings::maxMessageSizeKey), QStringLiteral("MB")));
    }
    addRow(QCoreApplication::translate("ConnectionEditor", "Verify the server’s certificate"), QCoreApplication::translate("ConnectionEditor", "Refuse servers whose certificate can’t be verified."),
           toggle(std::string(ConnectionSettings::verifyTLSKey), QCoreApplication::translate("ConnectionEditor", "Verify the server’s certificate")));

    m_footer->setObjectName(QStringLiteral("connection.settingsFooter"));
    m_footer->setWordWrap(true);
    m_footer->setFont(captionFont());
    setSecondary(m_footer);
    column->addWidget(m_footer);
    column->addStretch(1);

    observe(this, tab->connectionChanged(), [this] { refresh(); });
    observe(this, tab->collectionID().changed, [this] { refresh(); });
    observe(this, tab->itemID().changed, [this] { refresh(); });
    refresh();
}

QStringList ConnectionSettingsView::rowTitles() const
{
    return m_titles;
}

void ConnectionSettingsView::addRow(const QString& title, const QString& help, QWidget* control)
{
    const int row = m_grid->rowCount();
    auto* label = new QWidget(this);
    auto* lines = new QVBoxLayout(label);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(1);
    auto* titleLabel = plainLabel(title, label);
    titleLabel->setObjectName(QStringLiteral("connection.settingTitle"));
    lines->addWidget(titleLabel);
    if (!help.isEmpty()) {
        auto* helpLabel = plainLabel(help, label);
        helpLabel->setWordWrap(true);
        helpLabel->setFont(captionFont());
        // A fixed width gives the wrapped help its full height in the grid.
        helpLabel->setFixedWidth(helpWidth);
        helpLabel->setMinimumHeight(helpLabel->heightForWidth(helpWidth));
        setSecondary(helpLabel);
        lines->addWidget(helpLabel);
    }
    m_grid->addWidget(label, row, 0, Qt::AlignTop | Qt::AlignLeft);
    m_grid->addWidget(control, row, 1, Qt::AlignVCenter | Qt::AlignLeft);
    control->setAccessibleName(title);
    m_titles << title;
}

bool ConnectionSettingsView::marks(const std::string& key) const
{
    auto tab = m_tab.lock();
    return tab && tab->isV3() && TrevixKit::CollectionV3::OnThisMac::keepsSetting(key, tab->connection()->kind());
}

QWidget* ConnectionSettingsView::numberRow(const std::string& key, const QString& unit)
{
    return connectionNumberRow(this, m_tab, key, unit, shownNumber, m_refreshers);
}

QWidget* ConnectionSettingsView::textField(const std::string& key, const QString& placeholder, bool markable)
{
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* field = new QLineEdit(row);
    field->setObjectName(identifier(key));
    field->setPlaceholderText(placeholder);
    field->setMaximumWidth(220);
    field->setMinimumWidth(160);
    layout->addWidget(field);
    OnThisMacMark* mark = nullptr;
    if (markable) {
        mark = new OnThisMacMark(row);
        layout->addWidget(mark);
    }
    // Invisible and bidi characters show as marks; those the user leaves alone are kept, and
    // Copy and Cut take the exact characters.
    const auto exact = [this, key] {
        const auto tab = m_tab.lock();
        return tab ? shownText(*tab->connection(), key) : std::string();
    };
    connect(field, &QLineEdit::textEdited, this, [this, key, field, exact] {
        auto tab = m_tab.lock();
        if (!tab)
            return;
        const std::string value = markedEdit(field, exact());
        if (shownText(*tab->connection(), key) == value)
            return;
        tab->editConnection([&](TrevixKit::Connection& connection) { connection.setSetting(TrevixKit::JSONValue(value), key); });
    });
    copyExactText(field, exact);
    m_refreshers.push_back([this, key, field, mark] {
        auto tab = m_tab.lock();
        if (!tab)
            return;
        if (mark)
            mark->setVisible(marks(key));
        showMarked(field, shownText(*tab->connection(), key));
    });
    return row;
}

QCheckBox* ConnectionSettingsView::toggle(const std::string& key, const QString& title)
{
    auto* box = new QCheckBox(this);
    if (key == ConnectionSettings::verifyTLSKey)
        box->setObjectName(identifier(key));
    else
        box->setObjectName(QStringLiteral("connection.settingSwitch.") + QString::fromStdString(key));
    box->setAccessibleName(title);
    connect(box, &QCheckBox::clicked, this, [this, key](bool on) {
        auto tab = m_tab.lock();
        if (!tab || shownSwitch(*tab->connection(), key) == on)
            return;
        tab->editConnection([&](TrevixKit::Connection& connection) { connection.setSetting(TrevixKit::JSONValue(on), key); });
    });
    m_refreshers.push_back([this, key, box] {
        if (auto tab = m_tab.lock())
            box->setChecked(shownSwitch(*tab->connection(), key));
    });
    return box;
}

void ConnectionSettingsView::refresh()
{
    auto tab = m_tab.lock();
    if (!tab)
        return;
    for (const auto& refresher : m_refreshers)
        refresher();
    m_footer->setText(tab->isV3() ? QCoreApplication::translate("ConnectionEditor", "Saved in the connection’s file only when you change them. The ones marked On this computer have "
                                         "no place in a Collection v3 file: they stay on this computer.")
                                  : QCoreApplication::translate("ConnectionEditor", "Saved in the connection’s file only when you change them."));
}

void ConnectionSettingsView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange)
        refresh();
}

} // namespace KelvorTrevix::ui
