#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/connection/ConnectionEditorTexts.h>
#include <KelvorTrevix/model/connection/ConnectionTab.h>
#include <KelvorTrevix/model/shared/OutsideText.h>
#include <KelvorTrevix/ui/connection/MQTTViews.h>
#include <KelvorTrevix/ui/connection/ProtocolPaneRows.h>
#include <KelvorTrevix/ui/connection/ProtocolPanes.h>
#include <KelvorTrevix/ui/foundation/Icons.h>
#include <KelvorTrevix/ui/foundation/MarkedField.h>
#include <KelvorTrevix/ui/foundation/Observe.h>
#include <KelvorTrevix/ui/foundation/PlainToolTip.h>
#include <KelvorTrevix/ui/foundation/QtString.h>
#include <KelvorTrevix/ui/shared/AuthEditor.h>
#include <KelvorTrevix/ui/shared/CodeTextView.h>
#include <KelvorTrevix/ui/shared/ConnectionLabels.h>
#include <KelvorTrevix/ui/shared/FieldBox.h>
#include <KelvorTrevix/ui/shared/FormatPicker.h>
#include <KelvorTrevix/ui/shared/KeyValueEditor.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace KelvorTrevix::ui {

using TrevixKit::ConnectionMessage;
using TrevixKit::MQTTSettings;
using TrevixKit::MQTTTopic;

namespace {

// The width where the panes' help lines wrap.
constexpr int mqttHelpWidth = 560;

QLabel* rowTitle(const QString& text, QWidget* parent)
{
    auto* label = plainLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// A field over outside text (a topic, a client ID, a payload): it shows the text's invisible and
// bidi characters as marks, maps each edit back onto the exact text that `exact` gives and hands
// it to `write`, and its Copy and Cut take the exact characters.
void markTopicField(QLineEdit* field, const std::function<std::string()>& exact, const std::function<void(const std::string&)>& write)
{
    QObject::connect(field, &QLineEdit::textEdited, field, [field, exact, write] { write(markedEdit(field, exact())); });
    copyExactText(field, exact);
}

// The filter column: the filter in the monospaced callout font, and under it, when the filter
// has a problem, the problem in red.
class TopicFilterDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem top = option;
        const QString problem = index.data(MQTTTopicsModel::problemRole).toString();
        if (!problem.isEmpty())
            top.rect.setHeight(option.rect.height() - QFontMetrics(captionFont()).height() - 2);
        QStyledItemDelegate::paint(painter, top, index);
        if (problem.isEmpty())
            return;
        painter->save();
        painter->setFont(captionFont());
        painter->setPen(shadeColor(KelvorDesign::Shade::red, option.palette));
        const QRect line(option.rect.left() + 4, top.rect.bottom() + 1, option.rect.width() - 8, QFontMetrics(captionFont()).height());
        painter->drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(captionFont()).elidedText(QStringLiteral("\u26A0 ") + problem, Qt::ElideRight, line.width()));
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setWidth(std::max(size.width(), 120));
        if (!index.data(MQTTTopicsModel::problemRole).toString().isEmpty())
            size.setHeight(size.height() + QFontMetrics(captionFont()).height() + 2);
        return size;
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        auto* field = new QLineEdit(parent);
        field->setObjectName(QStringLiteral("connection.topic.filter"));
        field->setFont(protocolMonospaced(calloutFont()));
        // Every keystroke is written, so a switched-on topic follows the typing while connected.
        QPersistentModelIndex at(index);
        markTopicField(
            field, [at] { return at.isValid() ? at.data(Qt::EditRole).toString().toStdString() : std::string(); },
            [at](const std::string& filter) {
                if (at.isValid())
                    const_cast<QAbstractItemModel*>(at.model())->setData(at, qString(filter), Qt::EditRole);
            });
        return field;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        showMarked(static_cast<QLineEdit*>(editor), index.data(Qt::EditRole).toString().toStdString());
    }

    // Every edit is written as it is typed, in exact characters: the field's text holds marks.
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}

    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QRect rect = option.rect;
        if (!index.data(MQTTTopicsModel::problemRole).toString().isEmpty())
            rect.setHeight(rect.height() - QFontMetrics(captionFont()).height() - 2);
        editor->setGeometry(rect);
    }
};

// The QoS column: a QoS picker in every row (the view keeps them open), written as soon as one is chosen.
class TopicQoSDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        // A row made taller by its filter's problem line keeps the picker at its own height, on the first line.
        QRect rect = option.rect;
        rect.setHeight(std::min(rect.height(), std::max(editor->sizeHint().height(), QFontMetrics(option.font).height() + 8)));
        editor->setGeometry(rect);
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        auto* picker = new QoSPicker(QStringLiteral("connection.topic.qos"), parent);
        QPersistentModelIndex at(index);
        picker->onQoS = [at](int qos) {
            if (at.isValid())
                const_cast<QAbstractItemModel*>(at.model())->setData(at, qos, Qt::EditRole);
        };
        return picker;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        static_cast<QoSPicker*>(editor)->setQoS(index.data(Qt::EditRole).toInt());
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        model->setData(index, static_cast<QoSPicker*>(editor)->qos(), Qt::EditRole);
    }
};

} // namespace

// ---- Topics ----

MQTTTopicsModel::MQTTTopicsModel(ViewContext& context, std::shared_ptr<ConnectionTab> tab, QObject* parent)
    : ProtocolListModel(tab, &TrevixKit::Connection::topics,
                        {"MQTTViews", QT_TRANSLATE_NOOP("MQTTViews", "Subscribe"), QT_TRANSLATE_NOOP("MQTTViews", "Remove this topic"),
                         {nullptr, QT_TRANSLATE_NOOP("MQTTViews", "Topic filter"), QT_TRANSLATE_NOOP("MQTTViews", "QoS"),
                          QT_TRANSLATE_NOOP("MQTTViews", "Received"), nullptr}},
                        received, {filter, qos}, parent)
    , m_context(context)
{
    refresh();
}

TrevixKit::VariableContext MQTTTopicsModel::variables() const
{
    auto tab = m_tab.lock();
    return tab ? m_context.model.variableContext(*tab->collectionID()) : TrevixKit::VariableContext {};
}

void MQTTTopicsModel::refresh()
{
    auto tab = m_tab.lock();
    if (!tab)
        return;
    const auto& topics = tab->connection()->topics;
    const auto variables = this->variables();
    std::vector<std::optional<std::string>> problems;
    for (const auto& topic : topics)
        problems.push_back(mqttFilterProblem(topic.filter, variables));
    std::vector<std::string> filters;
    for (const auto& topic : topics)
        filters.push_back(mqttResolvedFilter(topic.filter, variables));
    // Other edits of the connection leave the counts as they are: only new filters count again.
    if (topics == m_topics && filters == m_filters && problems == m_problems)
        return;
    replaceRows(topics.size() == m_topics.size(), [&] {
        m_topics = topics;
        m_problems = std::move(problems);
        if (filters != m_filters)
            m_counts.reset(m_topics, variables, tab->session()->log().entries);
        m_filters = std::move(filters);
    });
}

int MQTTTopicsModel::receivedCount(int row) const
{
    return row < static_cast<int>(counts().size()) ? counts()[row] : 0;
}

int MQTTTopicsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_topics.size());
}

QVariant MQTTTopicsModel::rowData(const QModelIndex& index, int role) const
{
    const auto& topic = m_topics[index.row()];
    switch (index.column()) {
    case filter:
        if (role == Qt::DisplayRole)
            return qString(visibleText(topic.filter));
        if (role == Qt::EditRole)
            return qString(topic.filter);
        if (role == Qt::FontRole)
            return protocolMonospaced(calloutFont());
        if (role == Qt::ForegroundRole && !topic.isEnabled)
            return shadeColor(KelvorDesign::Shade::secondary, QPalette());
        if (role == problemRole && m_problems[index.row()])
            return qString(*m_problems[index.row()]);
        if (role == Qt::ToolTipRole && m_problems[index.row()])
            return plainToolTip(qString(*m_problems[index.row()]));
        break;
    case qos:
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return role == Qt::DisplayRole ? QVariant(QString::number(topic.qos)) : QVariant(topic.qos);
        if (role == Qt::ToolTipRole)
            return QCoreApplication::translate("ProtocolPanes", "QoS 0: at most once. QoS 1: at least once. QoS 2: exactly once.");
        break;
    default: break;
    }
    return {};
}

bool MQTTTopicsModel::setRowData(const QModelIndex& index, const QVariant& value, int role)
{
    auto tab = m_tab.lock();
    // A late edit from a row that has gone changes nothing.
    if (!tab || !index.isValid() || index.row() >= static_cast<int>(tab->connection()->topics.size()))
        return false;
    const auto row = static_cast<std::size_t>(index.row());
    const auto& current = tab->connection()->topics[row];
    if (index.column() == filter && role == Qt::EditRole) {
        const auto text = value.toString().toStdString();
        if (current.filter != text)
            tab->editConnection([&](TrevixKit::Connection& connection) { connection.topics[row].filter = text; });
        refresh();
        return true;
    }
    if (index.column() == qos && role == Qt::EditRole) {
        const int qos = std::clamp(value.toInt(), 0, 2);
        if (current.qos != qos)
            tab->editConnection([&](TrevixKit::Connection& connection) { connection.topics[row].qos = qos; });
        refresh();
        return true;
    }
    return false;
}

MQTTTopicsView::MQTTTopicsView(ViewContext& context, std::shared_ptr<ConnectionTab> tab, QWidget* parent)
    : ProtocolListPane(QStringLiteral("connection.topics"), parent)
    , m_tab(tab)
{
    m_model = new MQTTTopicsModel(context, tab, this);
    setUpList(tab, m_model, QStringLiteral("connection.topicList"), {36, 0, 64, 80, 32}, QStringLiteral("connection.topic.add"));
    m_table->setItemDelegateForColumn(MQTTTopicsModel::filter, new TopicFilterDelegate(m_table));
    m_table->setItemDelegateForColumn(MQTTTopicsModel::qos, new TopicQoSDelegate(m_table));
    const auto showPickers = [this] {
        for (int row = 0; row < m_model->rowCount(); ++row) {
            const QModelIndex index = m_model->index(row, MQTTTopicsModel::qos);
            if (!m_table->isPersistentEditorOpen(index))
                m_table->openPersistentEditor(index);
        }
    };
    connect(m_model, &QAbstractItemModel::modelReset, m_table, showPickers);
    connect(m_model, &QAbstractItemModel::rowsInserted, m_table, showPickers);
    connect(m_model, &QAbstractItemModel::layoutChanged, m_table, showPickers);
    // A problem line makes its row taller.
    connect(m_model, &QAbstractItemModel::dataChanged, m_table, &ProtocolListTable::fitRows);

    m_add->setPlaceholderText(QCoreApplication::translate("MQTTViews", "Add a topic and press Return"));
    m_add->setAccessibleName(QCoreApplication::translate("MQTTViews", "Add a topic and press Return"));
    m_add->setFont(protocolMonospaced(calloutFont()));
    m_add->setMinimumWidth(120);
    connect(m_add, &QLineEdit::returnPressed, this, [this] { addTopic(); });
    m_column->addWidget(protocolHelpLine(QCoreApplication::translate("MQTTViews", "+ matches one level, # matches everything below, as in sensors/+/temperature or sensors/#. "
                                            "Switching a topic on or off while connected subscribes or unsubscribes at once."),
                                         m_content, mqttHelpWidth));
    m_column->addStretch(1);

    observe(this, tab->connectionChanged(), [this] { m_model->refresh(); });
    observe(this, tab->collectionID().changed, [this] { m_model->refresh(); });
    observeVariables(this, context.model, [this] { m_model->refresh(); });
    showPickers();
    m_table->fitRows();
}

void MQTTTopicsView::addTopic()
{
    addRowFromField(m_tab, m_add, &TrevixKit::Connection::topics, mqttAddTopic);
}

// ---- Topic filter picker ----

MQTTTopicFilterPicker::MQTTTopicFilterPicker(ViewContext& context, std::shared_ptr<ConnectionTab> tab, QWidget* parent)
    : QComboBox(parent)
    , m_context(context)
    , m_tab(tab)
{
    setObjectName(QStringLiteral("connection.topicFilter"));
    setAccessibleName(QCoreApplication::translate("MQTTViews", "Topic"));
    setToolTip(QCoreApplication::translate("MQTTViews", "Show the messages of one topic filter"));
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    connect(this, &QComboBox::activated, this, [this](int index) {
        auto tab = m_tab.lock();
        if (!tab)
            return;
        if (index == 0)
            tab->topicFilter.set(std::nullopt);
        else if (index - 1 < static_cast<int>(m_options.size()))
            tab->topicFilter.set(m_options[index - 1]);
    });
    observe(this, tab->connectionChanged(), [this] { refresh(); });
    observe(this, tab->collectionID().changed, [this] { refresh(); });
    observe(this, tab->topicFilter.changed, [this] { refresh(); });
    observeVariables(this, context.model, [this] { refresh(); });
    refresh();
}

void MQTTTopicFilterPicker::setCompact(bool compact)
{
    m_compact = compact;
    setSizeAdjustPolicy(compact ? QComboBox::AdjustToMinimumContentsLengthWithIcon : QComboBox::AdjustToContents);
    setMinimumWidth(compact ? 70 : 0);
    setMaximumWidth(compact ? 130 : QWIDGETSIZE_MAX);
}

void MQTTTopicFilterPicker::refresh()
{
    auto tab = m_tab.lock();
    if (!tab)
        return;
    m_options = mqttFilterOptions(tab->connection()->topics, m_context.model.variableContext(*tab->collectionID()));
    QStringList items {QCoreApplication::translate("MQTTViews", "All topics")};
    for (const auto& option : m_options)
        items << qString(option);
    // A stored filter no longer among the options stays chosen, shown as written.
    const auto& chosen = *tab->topicFilter;
    int current = 0;
    if (chosen) {
        const auto found = std::find(m_options.begin(), m_options.end(), *chosen);
        if (found == m_options.end()) {
            items << qString(*chosen);
            current = static_cast<int>(items.size()) - 1;
        } else {
            current = static_cast<int>(found - m_options.begin()) + 1;
        }
    }
    QStringList shown;
    for (int index = 0; index < count(); ++index)
        shown << itemText(index);
    if (shown != items) {
        clear();
        addItems(items);
    }
    setCurrentIndex(current);
}

// ---- Authorization ----

MQTTAuthView::MQTTAuthView(std::shared_ptr<ConnectionTab> tab, QWidget* parent)
    : QWidget(parent)
    , m_tab(tab)
{
    setObjectName(QStringLiteral("connection.mqttAuth"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    column->addLayout(grid);

    m_username = new SecretAwareField(false, QStringLiteral("auth.username"), this);
    m_password = new SecretAwareField(true, QStringLiteral("auth.password"), this);
    int row = 0;
    for (auto [title, field, key] : {std::tuple {QCoreApplication::translate("MQTTViews", "Username"), m_username, mqttUsernameKey}, std::tuple {QCoreApplication::translate("MQTTViews", "Password"), m_password, mqttPasswordKey}}) {
        field->setMinimumWidth(260);
        field->setMaximumWidth(420);
        field->setAccessibleName(title);
        grid->addWidget(rowTitle(title, this), row, 0, Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(field, row, 1, Qt::AlignLeft);
        const std::string name = key;
        field->onTextChanged = [this, name](const std::string& text) {
            auto tab = m_tab.lock();
            if (!tab || mqttAuthValue(tab->connection()->auth, name) == text)
                return;
            tab->editConnection([&](TrevixKit::Connection& connection) { mqttSetAuthValue(connection.auth, name, text); });
        };
        ++row;
    }
    m_warning = protocolSecretWarning(QStringLiteral("auth.password.written"), qString(mqttPasswordWarning()), this, 420);
    grid->addWidget(m_warning, row, 1);
    grid->setColumnStretch(2, 1);
    column->addWidget(protocolHelpLine(QCoreApplication::translate("MQTTViews", "Sent in CONNECT. Use a secret variable for the password: its value stays in the keyring, and a password written "
                                          "here stops the commit. MQTT connections don\u2019t take the auth of their folder or collection."),
                                       this, mqttHelpWidth));
    column->addStretch(1);
    observe(this, tab->connectionChanged(), [this] { refresh(); });
    refresh();
}

void MQTTAuthView::refresh()
{
    auto tab = m_tab.lock();
    if (!tab)
        return;
    const auto& auth = tab->connection()->auth;
    m_username->setText(qString(mqttAuthValue(auth, mqttUsernameKey)));
    m_password->setText(qString(mqttAuthValue(auth, mqttPasswordKey)));
    m_warning->setVisible(mqttShowsPasswordWarning(auth));
}

// ---- Will ----

MQTTWillView::MQTTWillView(std::shared_ptr<ConnectionTab> tab, QWidget* parent)
    : QWidget(parent)
    , m_tab(tab)
{
    setObjectName(QStringLiteral("connection.will"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    outer->addWidget(protocolScrolled(content, this));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    column->addLayout(grid);

    const auto edit = [this](const std::function<void(TrevixKit::MQTTWill&)>& change) {
        auto tab = m_tab.lock();
        if (!tab)
            return;
        auto will = tab->connection()->will;
        change(will);
        if (will != tab->connection()->will)
            tab->editConnection([&](TrevixKit::Connection& connection) { connection.will = will; });
    };
    m_topic = new QLineEdit(content);
    m_topic->setObjectName(QStringLiteral("connection.will.topic"));
    m_topic->setPlaceholderText(QStringLiteral("client/trevix/status"));
    m_text = new QLineEdit(content);
    m_text->setObjectName(QStringLiteral("connection.will.text"));
    m_text->setPlaceholderText(QStringLiteral("offline"));
    int row = 0;
    for (auto [title, field] : {std::pair {QCoreApplication::translate("MQTTViews", "Topic"), m_topic}, std::pair {QCoreApplication::translate("MQTTViews", "Payload"), m_text}}) {
        field->setFont(protocolMonospaced(field->font()));
        field->setMinimumWidth(260);
        field->setMaximumWidth(420);
        field->setAccessibleName(title);
        grid->addWidget(rowTitle(title, content), row++, 0, Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(field, row - 1, 1, Qt::AlignLeft);
    }
    markTopicField(
        m_topic,
        [this] {
            const auto tab = m_tab.lock();
            return tab ? tab->connection()->will.topic : std::string();
        },
        [edit](const std::string& topic) { edit([&](auto& will) { will.topic = topic; }); });
    markTopicField(
        m_text,
        [this] {
            const auto tab = m_tab.lock();
            return tab ? tab->connection()->will.text : std::string();
        },
        [edit](const std::string& text) { edit([&](auto& will) { will.text = text; }); });
    auto* qosRow = new QHBoxLayout;
    qosRow->setSpacing(12);
    m_qos = new QoSPicker(QStringLiteral("connection.will.qos"), content);
    m_qos->onQoS = [edit](int qos) { edit([&](auto& will) { will.qos = qos; }); };
    qosRow->addWidget(m_qos);
    m_retain = new QCheckBox(QCoreApplication::translate("MQTTViews", "Retain"), content);
    m_retain->setObjectName(QStringLiteral("connection.will.retain"));
    connect(m_retain, &QCheckBox::clicked, this, [edit](bool on) { edit([&](auto& will) { will.retain = on; }); });
    qosRow->addWidget(m_retain);
    qosRow->addStretch(1);
    grid->addWidget(rowTitle(QCoreApplication::translate("MQTTViews", "QoS"), content), row, 0, Qt::AlignRight | Qt::AlignVCenter);
    grid->addLayout(qosRow, row, 1);
    grid->setColumnStretch(2, 1);
    m_problem = protocolProblemLabel(content);
    column->addWidget(m_problem);
    column->addWidget(protocolHelpLine(QCoreApplication::translate("MQTTViews", "The broker publishes it for you if the connection drops without a goodbye. Disconnect says goodbye, "
                                          "so it isn\u2019t sent then. Leave the topic empty for none."),
                                       content, mqttHelpWidth));
    column->addStretch(1);
    observe(this, tab->connectionChanged(), [this] { refresh(); });
    refresh();
}

void MQTTWillView::refresh()
{
    auto tab = m_tab.lock();
    if (!tab)
        return;
    const auto& will = tab->connection()->will;
    showMarked(m_topic, will.topic);
    showMarked(m_text, will.text);
    m_qos->setQoS(will.qos);
    m_retain->setChecked(will.retain);
    setProtocolProblem(m_problem, mqttWillProblem(will));
}

// ---- Settings rows ----

MQTTSettingsRows::MQTTSettingsRows(std::shared_ptr<ConnectionTab> tab, QWidget* parent)
    : QWidget(parent)
    , m_tab(tab)
{
    setObjectName(QStringLiteral("connection.mqttSettings"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(20);
    grid->setVerticalSpacing(12);
    grid->setColumnStretch(2, 1);
    const auto identifier = [](std::string_view key) { return QStringLiteral("connection.setting.") + qString(std::string(key)); };
    const auto write = [this](std::string_view key, TrevixKit::JSONValue value) {
        if (auto tab = m_tab.lock())
            tab->editConnection([&](TrevixKit::Connection& connection) { connection.setSetting(std::move(value), key); });
    };
    const auto addRow = [this, grid](const QString& title, const QString& help, QWidget* control) {
        const int row = grid->rowCount();
        auto* label = new QWidget(this);
        auto* lines = new QVBoxLayout(label);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(1);
        lines->addWidget(plainLabel(title, label));
        if (!help.isEmpty()) {
            auto* helpLabel = protocolHelpLine(help, label, 320);
            helpLabel->setFixedWidth(320);
            helpLabel->setMinimumHeight(helpLabel->heightForWidth(320));
            lines->addWidget(helpLabel);
        }
        grid->addWidget(label, row, 0, Qt::AlignTop | Qt::AlignLeft);
        grid->addWidget(control, row, 1, Qt::AlignVCenter | Qt::AlignLeft);
        control->setAccessibleName(title);
        m_rows.emplace_back(title, label);
        return label;
    };

    auto* version = new QComboBox(this);
    version->setObjectName(identifier(MQTTSettings::versionKey));
    for (auto value : TrevixKit::MQTT::allVersions)
        version->addItem(qString(std::string(TrevixKit::MQTT::rawValue(value))));
    connect(version, &QComboBox::activated, this, [this, write](int index) {
        auto tab = m_tab.lock();
        const auto chosen = TrevixKit::MQTT::allVersions[static_cast<std::size_t>(index)];
        if (tab && tab->connection()->mqttSettings().version != chosen)
            write(MQTTSettings::versionKey, TrevixKit::JSONValue(std::string(TrevixKit::MQTT::rawValue(chosen))));
    });
    addRow(QCoreApplication::translate("MQTTViews", "MQTT version"), {}, version);

    auto* clientID = new QLineEdit(this);
    clientID->setObjectName(identifier(MQTTSettings::clientIDKey));
    clientID->setMaximumWidth(260);
    clientID->setMinimumWidth(220);
    clientID->setFont(protocolMonospaced(clientID->font()));
    clientID->setPlaceholderText(qString(std::string(MQTTSettings::defaultClientID)));
    markTopicField(
        clientID,
        [this] {
            const auto tab = m_tab.lock();
            return tab ? tab->connection()->mqttSettings().clientID : std::string();
        },
        [this, write](const std::string& text) {
            auto tab = m_tab.lock();
            if (tab && tab->connection()->mqttSettings().clientID != text)
                write(MQTTSettings::clientIDKey, TrevixKit::JSONValue(text));
        });
    addRow(QCoreApplication::translate("MQTTViews", "Client ID"), QCoreApplication::translate("MQTTViews", "{{$randomUUID}} gives a new one at each Connect; tries after a lost connection keep it. To resume a session, use a fixed one."), clientID);

    auto* cleanStart = new QCheckBox(this);
    cleanStart->setObjectName(identifier(MQTTSettings::cleanStartKey));
    connect(cleanStart, &QCheckBox::clicked, this, [this, write](bool on) {
        auto tab = m_tab.lock();
        if (tab && tab->connection()->mqttSettings().cleanStart != on)
            write(MQTTSettings::cleanStartKey, TrevixKit::JSONValue(on));
    });
    addRow(QCoreApplication::translate("MQTTViews", "Clean start"), QCoreApplication::translate("MQTTViews", "Off: the broker keeps the subscriptions and the messages missed while away."), cleanStart);

    m_expiryControl = secondsField(std::string(MQTTSettings::sessionExpiryKey));
    m_expiryTitle = addRow(QCoreApplication::translate("MQTTViews", "Session expires after"), QCoreApplication::translate("MQTTViews", "How long the broker keeps the session once the connection ends. 0 ends it with the connection."), m_expiryControl);
    addRow(QCoreApplication::translate("MQTTViews", "Keep alive"), QCoreApplication::translate("MQTTViews", "A ping after this long without messages; no answer within the same time means the connection is lost. 0 turns it off."),
           secondsField(std::string(MQTTSettings::keepAliveKey)));

    m_refreshers.push_back([this, version, clientID, cleanStart] {
        auto tab = m_tab.lock();
        if (!tab)
            return;
        const auto settings = tab->connection()->mqttSettings();
        version->setCurrentIndex(settings.version == TrevixKit::MQTT::Version::v5 ? 0 : 1);
        showMarked(clientID, settings.clientID);
        cleanStart->setChecked(settings.cleanStart);
        const bool expiry = mqttShowsSessionExpiry(tab->connection()->settings);
        m_expiryTitle->setVisible(expiry);
        m_expiryControl->setVisible(expiry);
    });
    observe(this, tab->connectionChanged(), [this] { refresh(); });
    refresh();
}

QWidget* MQTTSettingsRows::secondsField(const std::string& key)
{
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* field = new QLineEdit(row);
    field->setObjectName(QStringLiteral("connection.setting.") + qString(key));
    field->setFixedWidth(64);
    field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(field);
    auto* unit = plainLabel(QCoreApplication::translate("MQTTViews", "s"), row);
    setSecondary(unit);
    layout->addWidget(unit);
    const auto shown = [key](const TrevixKit::Connection& connection) {
        const auto settings = connection.mqttSettings();
        return key == MQTTSettings::sessionExpiryKey ? settings.sessionExpiry : settings.keepAlive;
    };
    connect(field, &QLineEdit::editingFinished, this, [this, key, field, shown] {
        auto tab = m_tab.lock();
        if (!tab)
            return;
        bool ok = false;
        const double typed = QLocale().toDouble(field->text().trimmed(), &ok);
        const double current = shown(*tab->connection());
        if (const auto value = settingNumberToWrite(ok ? std::optional<double>(typed) : std::nullopt, current))
            tab->editConnection([&](TrevixKit::Connection& connection) { connection.setSetting(TrevixKit::JSONValue(*value), key); });
        else
            field->setText(QLocale().toString(current, 'g', 12));
    });
    m_refreshers.push_back([this, field, shown] {
        auto tab = m_tab.lock();
        if (tab && !field->hasFocus())
            field->setText(QLocale().toString(shown(*tab->connection()), 'g', 12));
    });
    return row;
}

QStringList MQTTSettingsRows::rowTitles() const
{
    QStringList titles;
    for (const auto& [title, label] : m_rows)
        if (!label->isHidden())
            titles << title;
    return titles;
}

void MQTTSettingsRows::refresh()
{
    for (const auto& refresher : m_refreshers)
        refresher();
}

void MQTTSettingsRows::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange)
        refresh();
}

// ---- Message editor ----

namespace {

// The properties block's frame: a rounded rectangle with a separator-coloured border.
// The rows above the payload: as tall as they are, the frame's own hint kept from when the
// properties were hidden notwithstanding; shorter, they scroll.
class RowsScroll : public QScrollArea {
public:
    explicit RowsScroll(QWidget* content, QWidget* parent)
        : QScrollArea(parent)
    {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setWidget(content);
        // See-through: the pane's surface shows, not the toolkit's grey.
        viewport()->setAutoFillBackground(false);
        content->setAutoFillBackground(false);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }
    QSize sizeHint() const override
    {
        return {QScrollArea::sizeHint().width(), widget()->sizeHint().height() + 2 * frameWidth()};
    }
    // The rows' height changed (the properties showed or hid): the layout asks again.
    void rowsChanged()
    {
        widget()->layout()->invalidate();
        setMaximumHeight(sizeHint().height());
        updateGeometry();
    }
};

class PropertiesFrame : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(separatorColor(palette()), 1));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }
};

} // namespace

MQTTMessageEditor::MQTTMessageEditor(ViewContext& context, std::shared_ptr<ConnectionTab> tab, QWidget* parent)
    : ProtocolMessageEditor(context, tab, parent)
{
    setObjectName(QStringLiteral("connection.mqttMessage"));
    m_showsProperties = !tab->connection()->message.properties.isEmpty();
    // The topic and format rows on top; below them the payload and, while open, the MQTT 5
    // properties: beside the payload where the composer is wide, above it where it is narrow.
    // Where the composer is short, the rows above the payload scroll rather than cutting the
    // properties, and the payload keeps its room: the message stays in view.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(8);
    auto* content = new QWidget;
    auto* scroll = new RowsScroll(content, this);
    m_upper = scroll;
    scroll->setStyleSheet(QStringLiteral("QScrollArea, #qt_scrollarea_viewport, #qt_scrollarea_viewport > QWidget { background: transparent; }"));
    outer->addWidget(scroll, 0);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_rows = column;

    auto* topicRow = new QHBoxLayout;
    topicRow->setSpacing(10);
    auto* topicTitle = plainLabel(QCoreApplication::translate("MQTTViews", "Topic"), this);
    setSecondary(topicTitle);
    topicRow->addWidget(topicTitle);
    m_topic = new QLineEdit(this);
    m_topic->setObjectName(QStringLiteral("connection.topic"));
    m_topic->setPlaceholderText(QStringLiteral("sensors/line-1/command"));
    m_topic->setAccessibleName(QCoreApplication::translate("MQTTViews", "Topic"));
    m_topic->setFont(protocolMonospaced(m_topic->font()));
    markTopicField(
        m_topic,
        [this] {
            const auto tab = m_tab.lock();
            return tab ? tab->connection()->message.topic.value_or("") : std::string();
        },
        [this](const std::string& topic) { editMessage([&](auto& message) { message.topic = topic; }); });
    topicRow->addWidget(m_topic, 1);
    auto* qosTitle = plainLabel(QCoreApplication::translate("MQTTViews", "QoS"), this);
    setSecondary(qosTitle);
    topicRow->addWidget(qosTitle);
    m_qos = new QoSPicker(QStringLiteral("connection.qos"), this);
    m_qos->onQoS = [this](int qos) { editMessage([&](auto& message) { message.qos = qos; }); };
    topicRow->addWidget(m_qos);
    m_retain = new QCheckBox(QCoreApplication::translate("MQTTViews", "Retain"), this);
    m_retain->setObjectName(QStringLiteral("connection.retain"));
    connect(m_retain, &QCheckBox::clicked, this, [this](bool on) { editMessage([&](auto& message) { message.retain = on; }); });
    topicRow->addWidget(m_retain);
    column->addLayout(topicRow);

    auto* formatRow = new QHBoxLayout;
    formatRow->setSpacing(10);
    m_format = new FormatPicker(this);
    m_format->onFormat = [this](ConnectionMessage::Format format) { editMessage([&](auto& message) { message.format = format; }); };
    formatRow->addWidget(m_format);
    m_encoding = new QComboBox(this);
    m_encoding->setObjectName(QStringLiteral("connection.encoding"));
    m_encoding->setAccessibleName(QCoreApplication::translate("MQTTViews", "Encoding"));
    m_encoding->addItems({QString(), QString()});
    m_encoding->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    connect(m_encoding, &QComboBox::activated, this, [this](int index) {
        editMessage([&](auto& message) { message.encoding = ConnectionMessage::allEncodings[static_cast<std::size_t>(index)]; });
    });
    formatRow->addWidget(m_encoding);
    formatRow->addStretch(1);
    m_propertiesSwitch = new QPushButton(this);
    m_propertiesSwitch->setObjectName(QStringLiteral("connection.properties"));
    m_propertiesSwitch->setFlat(true);
    m_propertiesSwitch->setCursor(Qt::PointingHandCursor);
    m_propertiesSwitch->setAutoDefault(false);
    {
        QPalette link = m_propertiesSwitch->palette();
        link.setColor(QPalette::ButtonText, shadeColor(KelvorDesign::Shade::accent, link));
        m_propertiesSwitch->setPalette(link);
    }
    connect(m_propertiesSwitch, &QPushButton::clicked, this, [this] {
        m_showsProperties = !m_showsProperties;
        refresh();
    });
    formatRow->addWidget(m_propertiesSwitch);
    column->addLayout(formatRow);

    m_properties = new PropertiesFrame(this);
    m_properties->setObjectName(QStringLiteral("connection.propertiesBlock"));
    auto* grid = new QGridLayout(m_properties);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(6);
    const auto propertyTitle = [this](const QString& title) {
        auto* label = plainLabel(title, m_properties);
        label->setFont(calloutFont());
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        setSecondary(label);
        return label;
    };
    struct TextProperty {
        const char* name;
        const char* title;
        const char* placeholder;
        std::string TrevixKit::MQTTMessageProperties::*member;
    };
    const TextProperty texts[] = {
        {"contentType", QT_TRANSLATE_NOOP("MQTTViews", "Content type"), "application/json", &TrevixKit::MQTTMessageProperties::contentType},
        {"responseTopic", QT_TRANSLATE_NOOP("MQTTViews", "Response topic"), "replies/line-1", &TrevixKit::MQTTMessageProperties::responseTopic},
        {"correlationData", QT_TRANSLATE_NOOP("MQTTViews", "Correlation data"), "cmd-4812", &TrevixKit::MQTTMessageProperties::correlationData},
    };
    int row = 0;
    for (const auto& property : texts) {
        auto* field = new QLineEdit(m_properties);
        field->setObjectName(QStringLiteral("connection.property.") + QLatin1String(property.name));
        field->setPlaceholderText(QLatin1String(property.placeholder));
        field->setAccessibleName(QCoreApplication::translate("MQTTViews", property.title));
        const auto member = property.member;
        markTopicField(
            field,
            [this, member] {
                const auto tab = m_tab.lock();
                return tab ? tab->connection()->message.properties.*member : std::string();
            },
            [this, member](const std::string& text) { editMessage([&](auto& message) { message.properties.*member = text; }); });
        grid->addWidget(propertyTitle(QCoreApplication::translate("MQTTViews", property.title)), row, 0, Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(field, row++, 1);
        m_propertyFields.emplace_back(property.name, field);
    }
    auto* expiryRow = new QHBoxLayout;
    expiryRow->setSpacing(6);
    m_expiry = new QLineEdit(m_properties);
    m_expiry->setObjectName(QStringLiteral("connection.property.messageExpiry"));
    m_expiry->setPlaceholderText(QCoreApplication::translate("MQTTViews", "never"));
    m_expiry->setAccessibleName(QCoreApplication::translate("MQTTViews", "Expires after"));
    m_expiry->setFixedWidth(64);
    m_expiry->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(m_expiry, &QLineEdit::editingFinished, this, [this] {
        auto tab = m_tab.lock();
        if (!tab)
            return;
        const QString text = m_expiry->text().trimmed();
        bool ok = false;
        const qlonglong parsed = QLocale().toLongLong(text, &ok);
        const auto current = tab->connection()->message.properties.messageExpiry;
        const auto stored = mqttExpiryToStore(text.isEmpty(), ok ? std::optional<std::int64_t>(parsed) : std::nullopt, current);
        editMessage([&](auto& message) { message.properties.messageExpiry = stored; });
        refresh();
    });
    expiryRow->addWidget(m_expiry);
    auto* unit = plainLabel(QCoreApplication::translate("MQTTViews", "s"), m_properties);
    setSecondary(unit);
    expiryRow->addWidget(unit);
    expiryRow->addStretch(1);
    grid->addWidget(propertyTitle(QCoreApplication::translate("MQTTViews", "Expires after")), row, 0, Qt::AlignRight | Qt::AlignVCenter);
    grid->addLayout(expiryRow, row++, 1);
    m_user = new KeyValueEditor(
        {QCoreApplication::translate("MQTTViews", "Key"), QCoreApplication::translate("MQTTViews", "Value"), false, false, false, false},
        [this]() -> KeyValueEditor::Rows {
            auto tab = m_tab.lock();
            return tab ? tab->connection()->message.properties.userProperties : KeyValueEditor::Rows {};
        },
        [this](KeyValueEditor::Rows rows) { editMessage([&](auto& message) { message.properties.userProperties = std::move(rows); }); },
        m_properties);
    // The block keeps its own height; the payload editor takes what is left.
    m_user->setMinimumHeight(84);
    m_user->setMaximumHeight(110);
    // Room for a key and a value beside their switch, also beside the payload.
    m_user->setMinimumWidth(240);
    grid->addWidget(propertyTitle(QCoreApplication::translate("MQTTViews", "User properties")), row, 0, Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(m_user, row, 1);
    grid->setColumnStretch(1, 1);
    // The block is as tall as its rows, never cut: where the composer is short, the whole
    // editor scrolls.
    m_properties->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    auto* payloadCard = new CardBackground(makeTextView([this](const std::string& text) { editMessage([&](auto& message) { message.text = text; }); }), this);
    payloadCard->setMinimumHeight(90);
    // It asks for no more than those few lines: a short composer gives the rest to the rows
    // above, a tall one gives the payload all that they leave.
    payloadCard->setSizePolicy(payloadCard->sizePolicy().horizontalPolicy(), QSizePolicy::Ignored);
    payloadCard->setProperty("mainContent", true);
    m_body = new QHBoxLayout;
    m_body->setSpacing(10);
    m_body->addWidget(payloadCard, 1);
    outer->addLayout(m_body, 1);
    placeProperties();

    const FooterTexts footerTexts {QCoreApplication::translate("MQTTViews", "Beautify"), QCoreApplication::translate("MQTTViews", "Indent the JSON"),
                             QCoreApplication::translate("MQTTViews", "Publish"), mqttPublishHelp};
    // The footer stays in view: Publish is never scrolled away.
    outer->addLayout(makeFooter(QStringLiteral("connection.size"), footerTexts, [this] {
        auto tab = m_tab.lock();
        if (!tab)
            return;
        if (auto result = beautified(tab->connection()->message.text))
            editMessage([&](auto& message) { message.text = *result; });
    }));

    followMessage();
    observe(this, tab->connectionChanged(), [this] { refresh(); });
    // The size line resolves variables: a change of them sizes the message again.
    const auto resize = [this] {
        m_sizedMessage.reset();
        refresh();
    };
    observe(this, tab->collectionID().changed, resize);
    observeVariables(this, context.model, resize);
    refresh();
}

QLineEdit* MQTTMessageEditor::propertyField(const std::string& name) const
{
    for (const auto& [key, field] : m_propertyFields)
        if (key == name)
            return field;
    return name == "messageExpiry" ? m_expiry : nullptr;
}

void MQTTMessageEditor::narrowChanged()
{
    m_format->setSegmented(!m_narrow);
    placeProperties();
    refresh();
}

void MQTTMessageEditor::placeProperties()
{
    // Wide: beside the payload, as tall as its rows, so both show whole. Narrow: under the
    // format row, where the rows above the payload scroll.
    if (m_narrow) {
        m_body->removeWidget(m_properties);
        m_rows->addWidget(m_properties);
    } else {
        m_rows->removeWidget(m_properties);
        m_body->addWidget(m_properties, 0, Qt::AlignTop);
    }
}

void MQTTMessageEditor::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (auto tab = m_tab.lock()) {
        m_showsProperties = !tab->connection()->message.properties.isEmpty();
        refresh();
    }
}

void MQTTMessageEditor::refresh()
{
    auto tab = m_tab.lock();
    if (!tab)
        return;
    const auto& connection = *tab->connection();
    const auto& message = connection.message;
    const bool changed = !m_sizedMessage || !(*m_sizedMessage == message);
    m_sizedMessage = message;

    showMarked(m_topic, message.topic.value_or(""));
    m_qos->setQoS(message.qos);
    m_retain->setChecked(message.retain);
    m_format->setFormat(message.format);
    const bool binary = message.format == ConnectionMessage::Format::binary;
    m_encoding->setVisible(binary);
    for (std::size_t index = 0; index < ConnectionMessage::allEncodings.size(); ++index)
        m_encoding->setItemText(static_cast<int>(index), qString(mqttEncodingTitle(ConnectionMessage::allEncodings[index], m_narrow)));
    m_encoding->setCurrentIndex(message.encoding == ConnectionMessage::Encoding::base64 ? 1 : 0);

    const bool v5 = mqttShowsSessionExpiry(connection.settings);
    m_propertiesSwitch->setVisible(v5);
    m_propertiesSwitch->setText(qString(mqttPropertiesSwitchTitle(m_showsProperties, m_narrow)));
    m_propertiesSwitch->setIcon(m_narrow ? Icons::icon(m_showsProperties ? "chevron.up" : "chevron.down") : QIcon());
    m_propertiesSwitch->setToolTip(m_narrow ? qString(mqttPropertiesSwitchHelp(m_showsProperties)) : QString());
    m_properties->setVisible(mqttShowsProperties(connection.settings, m_showsProperties));
    const auto& properties = message.properties;
    for (const auto& [key, field] : m_propertyFields) {
        if (key == "contentType")
            showMarked(field, properties.contentType);
        else if (key == "responseTopic")
            showMarked(field, properties.responseTopic);
        else
            showMarked(field, properties.correlationData);
    }
    if (!m_expiry->hasFocus())
        m_expiry->setText(properties.messageExpiry ? QLocale().toString(static_cast<qlonglong>(*properties.messageExpiry)) : QString());
    m_user->refresh();
    // The rows above the payload take what they need, the payload the rest.
    static_cast<RowsScroll*>(m_upper)->rowsChanged();

    showMessageText(message.text, message.format, mqttPayloadPlaceholder(message.format, message.encoding), message.format == ConnectionMessage::Format::json);
    // The size is worked out once per change of the message, not per repaint.
    if (changed)
        m_caption->setText(qString(messageSizeText(message, m_context.model.variableContext(*tab->collectionID()))));
    refreshSendState();
}

} // namespace KelvorTrevix::ui
