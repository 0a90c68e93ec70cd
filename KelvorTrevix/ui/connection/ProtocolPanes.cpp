#include <KelvorTrevix/model/AppModel.h>
#include <KelvorTrevix/ui/Icons.h>
#include <KelvorTrevix/ui/Observe.h>
#include <KelvorTrevix/ui/PlainToolTip.h>
#include <KelvorTrevix/ui/connection/ConnectionLabels.h>
#include <KelvorTrevix/ui/connection/ProtocolPanes.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>

#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

namespace KelvorTrevix::ui {

void observeVariables(QObject* owner, AppModel& model, std::function<void()> refresh)
{
    observe(owner, model.collections.changed, refresh);
    observe(owner, model.environments.changed, refresh);
    observe(owner, model.globals.changed, refresh);
    observe(owner, model.activeEnvironmentIDChanged(), refresh);
}

QoSPicker::QoSPicker(const QString& identifier, QWidget* parent)
    : QComboBox(parent)
{
    setObjectName(identifier);
    setAccessibleName(QCoreApplication::translate("ProtocolPanes", "QoS"));
    // The digits are the protocol's numbers, not words to translate.
    addItems({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")});
    setToolTip(QCoreApplication::translate("ProtocolPanes", "QoS 0: at most once. QoS 1: at least once. QoS 2: exactly once."));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (onQoS)
            onQoS(index);
    });
}

void QoSPicker::setQoS(int qos)
{
    if (qos >= 0 && qos <= 2 && qos != currentIndex())
        setCurrentIndex(qos);
}

QLabel* protocolProblemLabel(QWidget* parent)
{
    auto* label = plainLabel({}, parent);
    label->setFont(captionFont());
    QPalette red = label->palette();
    red.setColor(QPalette::WindowText, shadeColor(KelvorDesign::Shade::red, label->palette()));
    label->setPalette(red);
    label->hide();
    return label;
}

void setProtocolProblem(QLabel* label, const std::optional<std::string>& problem)
{
    label->setVisible(problem.has_value());
    if (!problem)
        return;
    const QString text = QString::fromStdString(*problem);
    label->setText(QStringLiteral("\u26A0 ") + text);
    label->setToolTip(plainToolTip(text));
}

void setProtocolProminent(QPushButton* button)
{
    const QColor accent = shadeColor(KelvorDesign::Shade::accent, button->palette());
    // The title keeps its contrast on a light accent (the dark palette's) as on a dark one.
    const QString onAccent = accent.lightness() > 150 ? QStringLiteral("#1d1d1f") : QStringLiteral("white");
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %4; border: 1px solid %1; border-radius: 6px; padding: 4px 12px; }"
                                         "QPushButton:disabled { background: %2; border-color: %2; }"
                                         "QPushButton:focus { border: 2px solid %3; }")
                              .arg(accent.name(), accent.lighter(140).name(), button->palette().color(QPalette::Highlight).darker(130).name(), onAccent));
    button->setMinimumWidth(56);
    button->setAutoDefault(false);
}

QScrollArea* protocolScrolled(QWidget* content, QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidget(content);
    return scroll;
}

ProtocolListTable::ProtocolListTable(int removeColumn, QWidget* parent)
    : QTableView(parent)
    , m_removeColumn(removeColumn)
{
    setShowGrid(false);
    verticalHeader()->hide();
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont header = captionFont();
    header.setWeight(QFont::DemiBold);
    horizontalHeader()->setFont(header);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::StrongFocus);
    setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked | QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    verticalHeader()->setDefaultSectionSize(QFontMetrics(calloutFont()).height() + 12);
    // The rows sit on the pane itself, under a header line like the pane's other titles.
    setStyleSheet(QStringLiteral("QTableView { background: transparent; }"
                                 "QHeaderView::section { background: transparent; border: none; border-bottom: 1px solid %1; padding: 2px 4px; }")
                      .arg(separatorColor(palette()).name(QColor::HexArgb)));
    viewport()->setAutoFillBackground(false);
    connect(this, &QTableView::clicked, this, [this](const QModelIndex& index) {
        if (index.column() == m_removeColumn && onRemove)
            onRemove(index.row());
    });
}

QSize ProtocolListTable::sizeHint() const
{
    int height = horizontalHeader()->height() + 2 * frameWidth();
    for (int row = 0; model() && row < model()->rowCount(); ++row)
        height += rowHeight(row);
    return {QTableView::sizeHint().width(), height};
}

void ProtocolListTable::fitRows()
{
    for (int row = 0; model() && row < model()->rowCount(); ++row)
        setRowHeight(row, std::max(verticalHeader()->defaultSectionSize(), sizeHintForRow(row)));
    updateGeometry();
    setFixedHeight(sizeHint().height());
}

} // namespace KelvorTrevix::ui
