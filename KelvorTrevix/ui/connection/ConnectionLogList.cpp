/*
 * Shows a connection's message log as a list with the newest entry on top. The model holds only
 * the ids that match the tab's filters, filled by refilter() and kept up to date by follow(), and
 * looks entries up in the session's log when a row is drawn. Closed rows are painted by the
 * delegate, while opened ones get a widget of their own. One layout function places the parts of a
 * summary line for painting, clicks and tooltips, so the three agree. A click to open or close
 * changes only the tab's set of opened ids; syncOpenRows() then brings the widgets in line with
 * it.
 */
#include <KelvorTrevix/model/connection/ConnectionLogTexts.h>
#include <KelvorTrevix/model/connection/ConnectionTab.h>
#include <KelvorTrevix/ui/connection/ConnectionBanner.h>
#include <KelvorTrevix/ui/connection/ConnectionLogList.h>
#include <KelvorTrevix/ui/foundation/Clipboard.h>
#include <KelvorTrevix/ui/foundation/Icons.h>
#include <KelvorTrevix/ui/foundation/PlainToolTip.h>
#include <KelvorTrevix/ui/foundation/QtString.h>
#include <KelvorTrevix/ui/shared/ConnectionLabels.h>
#include <KelvorTrevix/ui/shared/FieldBox.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QHash>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace KelvorTrevix::ui {

using TrevixKit::LogEntry;

namespace {

constexpr int rowPaddingX = 8;     // the list's own side padding
constexpr int linePaddingX = 8;    // the row's padding inside its rounded box
constexpr int lineHeight = 22;
// 24 pixels: the line itself plus one above and one below, which the delegate takes off again with
// adjusted(.., 1, .., -1) before it draws.
constexpr int closedRowHeight = lineHeight + 2;
constexpr int itemGap = 8;
constexpr int maxLabelWidth = 220;   // a label chip (an event name, a topic) at its widest
constexpr int labelPadding = 6;

// The fonts of a summary line are function statics, built at first use and not at load time, when
// Qt has no application object yet. Measuring and drawing must both take the font from here, or
// widths and text drift apart.
const QFont& timeFont()
{
    static const QFont font = systemFont(10, QFont::Normal, true);
    return font;
}
const QFont& labelFont()
{
    static const QFont font = systemFont(10, QFont::DemiBold, true);
    return font;
}
const QFont& testsFont()
{
    static const QFont font = systemFont(9, QFont::DemiBold, true);
    return font;
}
const QFont& messageFont()
{
    static const QFont font = systemFont(12, QFont::Normal, true);
    return font;
}
const QFont& eventFont()
{
    static const QFont font = calloutFont();
    return font;
}

// A symbol tinted in a colour; tinted pixmaps are kept, since rows repaint often.
QPixmap tintedSymbol(const std::string& symbol, const QColor& colour, int size, qreal ratio)
{
    // Nothing is ever removed, so the cache grows with the number of distinct symbols, colours,
    // sizes and ratios, not with the number of rows. It has no lock: pixmaps belong to the GUI
    // thread.
    static QHash<QString, QPixmap> cache;
    // Whatever changes the pixels must be in the key. A mid grey copy symbol on a double-density
    // screen gives "doc.on.doc|#ff808080|12|2"; a change of theme changes the colour and so gets a
    // new entry.
    const QString key = qString(symbol) + QLatin1Char('|') + colour.name(QColor::HexArgb) + QLatin1Char('|') + QString::number(size)
        + QLatin1Char('|') + QString::number(ratio);
    if (auto found = cache.constFind(key); found != cache.constEnd())
        return *found;
    QPixmap pixmap = Icons::icon(symbol).pixmap(QSize(size, size), ratio);
    // A symbol without a pixmap is cached as it is, so the search for it is not repeated; painting
    // a null pixmap draws nothing.
    if (!pixmap.isNull()) {
        QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QPainter tint(&image);
        // SourceIn keeps the symbol's alpha and replaces its colour, so soft edges stay soft
        // whatever colour the icon had.
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(image.rect(), colour);
        tint.end();
        pixmap = QPixmap::fromImage(image);
        // Tells the painter how many device pixels make a logical one: at ratio 2, an image 24
        // pixels across is drawn 12 wide.
        pixmap.setDevicePixelRatio(ratio);
    }
    cache.insert(key, pixmap);
    return pixmap;
}

// Where each part of a summary line goes.
struct SummaryParts {
    // A part the entry doesn't have keeps its empty rect. Readers still test the chip or
    // isMessage() first, as the rect alone doesn't say why it is empty.
    QRect icon, time, label, tests, text, size, copy;
    QString timeText, labelText, testsText, sizeText;
    // The label as drawn, the width its whole text needs and the most a chip gives it.
    QString labelShown;
    qreal labelNeeded = 0;
    int labelRoom = 0;
    std::optional<LogChip> testsChip;
    std::optional<LogChip> labelChip;
};

// Icon, time, label and tests are laid from the left, each moving `x` on by its width and a gap;
// copy and size are laid from the right edge, and the text gets what lies between. Callers that
// paint and callers that test a point must pass the same line rect, or clicks miss what is drawn.
// Null `tests` means no results and takes no room.
SummaryParts summaryParts(const QRect& line, const LogEntry& entry, const std::vector<TrevixKit::TestResult>* tests)
{
    SummaryParts parts;
    int x = line.left() + linePaddingX;
    const int right = line.right() - linePaddingX;
    const int top = line.top();
    const int h = line.height();
    parts.icon = QRect(x, top, 14, h);
    x += 14 + itemGap;
    parts.timeText = qString(logTimeText(entry.date));
    const int timeWidth = QFontMetrics(timeFont()).horizontalAdvance(parts.timeText);
    parts.time = QRect(x, top, timeWidth, h);
    x += timeWidth + itemGap;
    if (entry.label) {
        parts.labelChip = logLabelChip(*entry.label);
        parts.labelText = qString(parts.labelChip->text);
        // One measurement sizes the chip and decides the text drawn in it: the whole text up
        // to the widest chip, elided in the middle beyond. Whole pixels rounded down would
        // leave the text a fraction too wide for its own chip.
        const QFontMetricsF metrics(labelFont());
        // 220 less 6 of padding on either side leaves 208 pixels for the text.
        parts.labelRoom = maxLabelWidth - 2 * labelPadding;
        parts.labelNeeded = metrics.horizontalAdvance(parts.labelText);
        parts.labelShown = parts.labelNeeded <= parts.labelRoom ? parts.labelText
                                                                : metrics.elidedText(parts.labelText, Qt::ElideMiddle, parts.labelRoom);
        // A text 61.3 pixels wide is rounded up to 62 and gets a chip of 74; an elided one that
        // fills its 208 pixels gets the full 220.
        const int width = std::min(int(std::ceil(metrics.horizontalAdvance(parts.labelShown))) + 2 * labelPadding, maxLabelWidth);
        // The chip is centred by height: in a line of 22 pixels it is 16 high and starts 3 below
        // the top.
        parts.label = QRect(x, top + (h - 16) / 2, width, 16);
        x += width + itemGap;
    }
    if (tests) {
        parts.testsChip = logTestsChip(*tests);
        // Results can exist and still give no chip; then the text starts where the chip would have
        // been.
        if (parts.testsChip) {
            parts.testsText = qString(parts.testsChip->text);
            const int width = QFontMetrics(testsFont()).horizontalAdvance(parts.testsText) + 10;
            parts.tests = QRect(x, top + (h - 14) / 2, width, 14);
            x += width + itemGap;
        }
    }
    int textRight = right;
    // Only messages have a size and a copy button. The button's place is kept even while its icon
    // is hidden, so the text doesn't shift when the pointer enters the row.
    if (entry.isMessage()) {
        parts.copy = QRect(right - 16, top + (h - 16) / 2, 16, 16);
        parts.sizeText = qString(logSizeText(entry));
        const int sizeWidth = QFontMetrics(timeFont()).horizontalAdvance(parts.sizeText);
        parts.size = QRect(parts.copy.left() - itemGap - sizeWidth, top, sizeWidth, h);
        textRight = parts.size.left() - itemGap;
    }
    // In a list 900 wide the line runs from 8 to 891 and `right` is 883. With a time 60 wide and
    // no chips, `x` is 106; with a size 30 wide, `textRight` is 821, so the text gets 821 - 106 -
    // 8 + 1 = 708 pixels. In a very narrow list the sum goes below zero, and the text then gets no
    // width at all.
    parts.text = QRect(x, top, std::max(0, textRight - x - itemGap + 1), h);
    return parts;
}

// `text` is drawn as given: the caller measured and, where needed, elided it.
void paintChip(QPainter& painter, const QRect& rect, const QString& text, const QFont& font, const QColor& ink,
               const QColor& fill, int padding)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(rect), 4, 4);
    painter.fillPath(path, fill);
    painter.setFont(font);
    painter.setPen(ink);
    const QRect inner = rect.adjusted(padding, 0, -padding, 0);
    // Clipping is off because the rect was cut to the measured text: a glyph that reaches slightly
    // past its advance would lose its edge.
    painter.drawText(inner, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, text);
}

// Draws the line for both the delegate and an opened row, so the two can't come to look different.
// The painter's font and pen are left changed; a caller that shares its painter must save and
// restore it. `ratio` is the device pixel ratio and decides how finely the icons are rendered.
void paintSummary(QPainter& painter, const QRect& line, const LogEntry& entry, const std::vector<TrevixKit::TestResult>* tests,
                  bool hovering, const QPalette& palette, qreal ratio)
{
    const auto parts = summaryParts(line, entry, tests);
    const auto kind = logKindLook(entry.kind);
    const QPixmap icon = tintedSymbol(kind.symbol, shadeColor(kind.colour, palette), 12, ratio);
    // The 12-pixel icon sits in the middle of its 14-pixel slot: 1 from the left and, in a line of
    // 22, 5 from the top.
    painter.drawPixmap(parts.icon.left() + 1, parts.icon.top() + (parts.icon.height() - 12) / 2, icon);

    painter.setFont(timeFont());
    painter.setPen(shadeColor(KelvorDesign::Shade::secondary, palette));
    painter.drawText(parts.time, Qt::AlignLeft | Qt::AlignVCenter, parts.timeText);

    if (parts.labelChip) {
        // A green label is filled with its own colour at 14 %; other labels get the neutral
        // primary shade at 7 %, though their text still takes the chip's colour.
        const bool ack = parts.labelChip->colour == KelvorDesign::Shade::green;
        QColor fill = shadeColor(ack ? KelvorDesign::Shade::green : KelvorDesign::Shade::primary, palette);
        fill.setAlphaF(ack ? 0.14 : 0.07);
        paintChip(painter, parts.label, parts.labelShown, labelFont(), shadeColor(parts.labelChip->colour, palette), fill,
                  labelPadding);
    }
    if (parts.testsChip) {
        QColor fill = shadeColor(parts.testsChip->colour, palette);
        fill.setAlphaF(0.12);
        paintChip(painter, parts.tests, parts.testsText, testsFont(), shadeColor(parts.testsChip->colour, palette), fill, 5);
    }

    const QFont& font = entry.isMessage() ? messageFont() : eventFont();
    painter.setFont(font);
    painter.setPen(shadeColor(logTextColour(entry.kind), palette));
    // Line breaks have to go before eliding, since the row has room for a single line.
    const QString text = qString(logOneLineText(entry.text));
    painter.drawText(parts.text, Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(font).elidedText(text, Qt::ElideRight, parts.text.width()));

    if (entry.isMessage()) {
        painter.setFont(timeFont());
        painter.setPen(shadeColor(KelvorDesign::Shade::secondary, palette));
        painter.drawText(parts.size, Qt::AlignRight | Qt::AlignVCenter, parts.sizeText);
        // Hover decides only whether the icon is drawn. Its area takes clicks and shows a tooltip
        // either way.
        if (hovering)
            painter.drawPixmap(parts.copy.topLeft() + QPoint(2, 2),
                               tintedSymbol("doc.on.doc", shadeColor(KelvorDesign::Shade::secondary, palette), 12, ratio));
    }
}

// The texts of a summary line that may not have room: its label chip.
void addPlacedTexts(std::vector<KelvorDesign::PlacedText>& texts, const SummaryParts& parts)
{
    // Both the whole label and the drawn one are reported, with the width needed and the room
    // given, say 260 against 208, so that a shortened label can be told from one that fits.
    if (parts.labelChip)
        texts.push_back({parts.labelText.toStdString(), parts.labelShown.toStdString(), parts.labelNeeded, double(parts.labelRoom),
                         parts.labelText.toStdString()});
}

// The tooltip of the part under a point, if it has one.
QString summaryToolTip(const QRect& line, const LogEntry& entry, const std::vector<TrevixKit::TestResult>* tests, const QPoint& at)
{
    // The layout is computed again from the same inputs as when painting, so `at` must be in the
    // same coordinates as `line`.
    const auto parts = summaryParts(line, entry, tests);
    if (parts.icon.contains(at))
        return qString(logKindLook(entry.kind).tooltip);
    if (parts.testsChip && parts.tests.contains(at))
        return plainToolTip(qString(parts.testsChip->tooltip));
    if (parts.labelChip && parts.label.contains(at))
        return plainToolTip(parts.labelText);
    if (entry.isMessage() && parts.copy.contains(at))
        return QCoreApplication::translate("ConnectionLogView", "Copy");
    // An empty text makes both callers hide a tooltip that may still be showing for another part.
    return {};
}

} // namespace

// ---- ConnectionLogModel ----

ConnectionLogModel::ConnectionLogModel(std::shared_ptr<ConnectionTab> tab, QObject* parent)
    : QAbstractListModel(parent)
    , m_tab(tab)
{
    // Filled at once, so a view set on the model has its rows before the first follow().
    refilter();
}

// Reads the filter, the search and the topic filter from the tab as they are now. When the tab is
// gone the result is a default query.
TrevixKit::LogQuery ConnectionLogModel::query() const
{
    const auto tab = m_tab.lock();
    if (!tab)
        return {};
    // A topic filter left in a tab of another kind has no effect.
    const bool mqtt = tab->connection()->kind() == TrevixKit::ConnectionKind::mqtt;
    return TrevixKit::LogQuery(*tab->filter, *tab->search, mqtt ? *tab->topicFilter : std::nullopt);
}

int ConnectionLogModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: Qt also asks for the children of a row, and a row has none.
    return parent.isValid() ? 0 : static_cast<int>(m_ids.size());
}

// `m_ids` runs from oldest to newest while row 0 is the newest, so the index is mirrored: with ids
// 3, 5, 9, row 0 gives 9 and row 2 gives 3. A row out of range gives 0, which entryAt() takes to
// mean no entry.
std::int64_t ConnectionLogModel::idAt(int row) const
{
    if (row < 0 || row >= static_cast<int>(m_ids.size()))
        return 0;
    return m_ids[m_ids.size() - 1 - static_cast<std::size_t>(row)];
}

// The binary search needs `m_ids` in ascending order, which refilter() and follow() must preserve.
// With ids 3, 5, 9, id 5 is found two places before the end, so its row is 2 - 1 = 1. An id that
// is filtered out or trimmed gives -1.
int ConnectionLogModel::rowOf(std::int64_t id) const
{
    const auto found = std::lower_bound(m_ids.begin(), m_ids.end(), id);
    if (found == m_ids.end() || *found != id)
        return -1;
    return static_cast<int>(m_ids.end() - found) - 1;
}

// Null when the tab is gone, the row is out of range, or the log has dropped the entry while its
// id is still listed here. The pointer leads into the session's log, so use it at once and keep
// the id instead wherever the log may change in between.
const LogEntry* ConnectionLogModel::entryAt(int row) const
{
    const auto tab = m_tab.lock();
    const auto id = idAt(row);
    return tab && id ? tab->session()->log().entry(id) : nullptr;
}

// Null stands for a line without recorded results. The pointer leads into the tab's own map and is
// no more lasting than that map's entry.
const std::vector<TrevixKit::TestResult>* ConnectionLogModel::testsOf(std::int64_t id) const
{
    const auto tab = m_tab.lock();
    if (!tab)
        return nullptr;
    const auto& lineTests = tab->scripts->lineTests;
    const auto found = lineTests.find(id);
    return found == lineTests.end() ? nullptr : &found->second;
}

QVariant ConnectionLogModel::data(const QModelIndex& index, int role) const
{
    const LogEntry* entry = entryAt(index.row());
    if (!entry)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return qString(logOneLineText(entry->text));
    case idRole: return QVariant::fromValue<qlonglong>(entry->id);
    case kindRole: return qString(std::string(LogEntry::rawValue(entry->kind)));
    case timeRole: return qString(logTimeText(entry->date));
    case sizeRole: return qString(logSizeText(*entry));
    case labelRole: return entry->label ? qString(logLabelChip(*entry->label).text) : QVariant();
    // Empty both when the line has no results and when its results give no chip, so a reader need
    // not tell the two apart.
    case testsRole: {
        const auto* tests = testsOf(entry->id);
        const auto chip = tests ? logTestsChip(*tests) : std::nullopt;
        return chip ? qString(chip->text) : QVariant();
    }
    default: return {};
    }
}

// Rebuilds the list from the whole log. It must run after a change of filter, search or topic,
// because follow() goes on using the query stored here and doesn't read the tab's filters again.
void ConnectionLogModel::refilter()
{
    const auto tab = m_tab.lock();
    beginResetModel();
    m_ids.clear();
    m_query = query();
    if (tab) {
        const auto& log = tab->session()->log();
        for (auto id : log.matchingIDs(m_query))
            m_ids.push_back(id);
        // The newest id handed out so far: with a next id of 8 this is 7, and follow() will ask
        // only for entries after 7.
        m_seen = log.nextID - 1;
        m_edits = log.detailEdits;
        m_clears = log.clears;
    }
    // Ends the reset only when the ids and counters are in place, since the list answers this
    // signal by looking up the rows of opened entries.
    endResetModel();
}

// Brings the rows up to date with the log by removing and inserting only what changed, which lets
// opened rows keep their widgets and spares a full rebuild at each burst. Old rows are removed
// before new ones are added, because both steps announce row numbers that must fit the list as it
// stands at that moment.
void ConnectionLogModel::follow()
{
    const auto tab = m_tab.lock();
    if (!tab)
        return;
    const auto& log = tab->session()->log();
    // A clear starts over, as do details added under a search (they may change what matches).
    // A burst larger than the whole log is only a trim of every row.
    if (log.clears != m_clears || (log.detailEdits != m_edits && !m_query.search.empty())) {
        refilter();
        return;
    }
    // The log drops its oldest entries, which are at the front of `m_ids` and therefore in the
    // last rows. With five ids and two trimmed, rows 3 to 4 are announced as removed and the first
    // two ids are erased.
    const auto trimmed = log.trimmedCount(m_ids);
    if (trimmed > 0) {
        const int count = static_cast<int>(m_ids.size());
        beginRemoveRows({}, count - static_cast<int>(trimmed), count - 1);
        m_ids.erase(m_ids.begin(), m_ids.begin() + static_cast<std::ptrdiff_t>(trimmed));
        endRemoveRows();
    }
    const auto added = log.matchingIDs(m_query, m_seen);
    if (!added.empty()) {
        beginInsertRows({}, 0, static_cast<int>(added.size()) - 1);
        // New ids are higher than the ones listed, so appending keeps the order, and on screen
        // they are the top rows: two new entries become rows 0 and 1.
        m_ids.insert(m_ids.end(), added.begin(), added.end());
        endInsertRows();
    }
    // Moves on even if nothing matched, so entries the filter turned down are not tested again at
    // the next call.
    m_seen = log.nextID - 1;
    // Reached only without a search, where added details can't change which entries match: the
    // rows stay and are just redrawn.
    if (log.detailEdits != m_edits) {
        m_edits = log.detailEdits;
        if (!m_ids.empty())
            Q_EMIT dataChanged(index(0), index(rowCount() - 1));
    }
}

// Which line's results changed isn't known here, so all rows are announced, limited to the tests
// role. The list answers by handing opened rows their new results.
void ConnectionLogModel::testsChanged()
{
    if (!m_ids.empty())
        Q_EMIT dataChanged(index(0), index(rowCount() - 1), {testsRole});
}

// ---- ConnectionLogDelegate ----

ConnectionLogDelegate::ConnectionLogDelegate(QListView* view)
    : QStyledItemDelegate(view)
    , m_view(view)
{
}

void ConnectionLogDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = static_cast<const ConnectionLogModel*>(index.model());
    const LogEntry* entry = model->entryAt(index.row());
    // An opened row's widget draws its own summary over a fill that is nearly transparent, so a
    // line painted here would show through it.
    if (!entry || m_view->indexWidget(index))
        return;
    painter->save();
    // The same inset is used for clicks, tooltips and the reported texts; change it in all of them
    // together.
    const QRect line = option.rect.adjusted(rowPaddingX, 1, -rowPaddingX, -1);
    const bool hovering = option.state & QStyle::State_MouseOver;
    paintSummary(*painter, line, *entry, model->testsOf(entry->id), hovering, option.palette, m_view->devicePixelRatioF());
    painter->restore();
}

QSize ConnectionLogDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    // Before the view is laid out its viewport can be very narrow; 100 keeps the height of an
    // opened row from being worked out for next to no width.
    const int width = std::max(m_view->viewport()->width(), 100);
    // The height comes from the widget, so it must be set on the index before the view is told
    // that the row's height changed.
    if (QWidget* opened = m_view->indexWidget(index))
        return {width, opened->heightForWidth(width)};
    return {width, closedRowHeight};
}

// Turns a left click on a closed row into a copy or a toggle, acting on release. Returning true
// marks the event as handled; other buttons return false, and events other than a release go to
// the base class.
bool ConnectionLogDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                        const QModelIndex& index)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    const auto* logModel = static_cast<const ConnectionLogModel*>(model);
    const LogEntry* entry = logModel->entryAt(index.row());
    if (!entry)
        return false;
    const QRect line = option.rect.adjusted(rowPaddingX, 1, -rowPaddingX, -1);
    const auto parts = summaryParts(line, *entry, logModel->testsOf(entry->id));
    // The copy area wins over the toggle, and a click there never opens the row. On an entry that
    // isn't a message that area doesn't exist, so the whole row toggles.
    if (entry->isMessage() && parts.copy.contains(mouse->position().toPoint())) {
        if (onCopy)
            onCopy(entry->id);
    } else if (onToggle) {
        onToggle(entry->id);
    }
    return true;
}

// Qt would ask the model for one tooltip per row; here the text depends on the part under the
// pointer, so it is worked out from the line's layout.
bool ConnectionLogDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                      const QModelIndex& index)
{
    if (event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const auto* model = static_cast<const ConnectionLogModel*>(index.model());
    const LogEntry* entry = model->entryAt(index.row());
    const QString tip = entry ? summaryToolTip(option.rect.adjusted(rowPaddingX, 1, -rowPaddingX, -1), *entry,
                                               model->testsOf(entry->id), event->pos())
                              : QString();
    if (tip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(event->globalPos(), tip, view);
    return true;
}

// ---- LogRowWidget ----

// The summary line of an opened row, drawn as the delegate draws a closed one.
class LogSummaryLine : public QWidget, public PaintedTexts {
public:
    explicit LogSummaryLine(LogRowWidget* row)
        : QWidget(row)
        , m_row(row)
    {
        // As high as a closed row's line, so the summary looks the same before and after the row
        // opens.
        setFixedHeight(lineHeight);
        setMouseTracking(true);
        setAttribute(Qt::WA_Hover);
        setCursor(Qt::PointingHandCursor);
    }

    std::vector<KelvorDesign::PlacedText> paintedTexts() const override
    {
        std::vector<KelvorDesign::PlacedText> texts;
        // The row keeps its results as a list that may be empty; empty is passed as null, which
        // means no results to the layout code.
        addPlacedTexts(texts, summaryParts(rect(), m_row->m_entry, m_row->m_tests.empty() ? nullptr : &m_row->m_tests));
        return texts;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        paintSummary(painter, rect(), m_row->m_entry, m_row->m_tests.empty() ? nullptr : &m_row->m_tests, underMouse(), palette(),
                     devicePixelRatioF());
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        // Results are left out because only the copy area matters here, and it is measured from
        // the right edge, where chips on the left don't move it.
        const auto parts = summaryParts(rect(), m_row->m_entry, nullptr);
        if (m_row->m_entry.isMessage() && parts.copy.contains(event->position().toPoint())) {
            if (m_row->onCopy)
                m_row->onCopy();
        } else if (m_row->onToggle) {
            m_row->onToggle();
        }
    }
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::ToolTip) {
            auto* help = static_cast<QHelpEvent*>(event);
            const QString tip = summaryToolTip(rect(), m_row->m_entry, m_row->m_tests.empty() ? nullptr : &m_row->m_tests, help->pos());
            if (tip.isEmpty())
                QToolTip::hideText();
            else
                QToolTip::showText(help->globalPos(), tip, this);
            return true;
        }
        // The copy icon shows only under the pointer, so the line must be repainted both when the
        // pointer comes and when it goes.
        if (event->type() == QEvent::Enter || event->type() == QEvent::Leave)
            update();
        return QWidget::event(event);
    }

private:
    LogRowWidget* m_row;
};

LogRowWidget::LogRowWidget(const LogEntry& entry, const std::vector<TrevixKit::TestResult>* tests, QWidget* parent)
    : QWidget(parent)
    , m_entry(entry)
{
    setObjectName(QStringLiteral("connection.logLine"));
    // The results are copied, so the row doesn't depend on the tab's map; setTests() has to bring
    // any later change.
    if (tests)
        m_tests = *tests;
    auto* column = new QVBoxLayout(this);
    // The same 8 and 1 pixels by which the delegate insets a closed line, so the summary stays in
    // place when the row opens.
    column->setContentsMargins(rowPaddingX, 1, rowPaddingX, 1);
    column->setSpacing(6);
    m_summary = new LogSummaryLine(this);
    column->addWidget(m_summary);
    auto* details = new QVBoxLayout;
    // The icon's 14 pixels and the gap of 8 make 22; with the line's own padding the details start
    // 30 pixels in, right below the time.
    details->setContentsMargins(22 + linePaddingX, 0, linePaddingX, 6);
    details->setSpacing(6);
    const std::string detailText = logDetailLine(entry);
    if (!detailText.empty()) {
        m_detail = plainLabel(qString(detailText), this);
        m_detail->setObjectName(QStringLiteral("connection.logDetail"));
        m_detail->setFont(captionFont());
        m_detail->setWordWrap(true);
        // Room for three lines of text and 2 pixels to spare: at a line spacing of 14 that is 44.
        // A longer detail is cut off there, so it can't push the message out of view.
        m_detail->setMaximumHeight(m_detail->fontMetrics().lineSpacing() * 3 + 2);
        setSecondary(m_detail);
        details->addWidget(m_detail);
    }
    if (entry.response) {
        m_response = new HandshakeResponseView(*entry.response, this);
        details->addWidget(m_response);
    }
    // Events have no payload, so they get neither a text box nor a copy button and may open to
    // just their detail line or response.
    if (entry.isMessage()) {
        m_text = new LogTextBox(qString(logOpenedText(entry)), 40);
        m_text->setObjectName(QStringLiteral("connection.logText"));
        details->addWidget(new CardBackground(m_text, this));
        m_copy = new QPushButton(Icons::icon("doc.on.doc"), QCoreApplication::translate("ConnectionLogView", "Copy"), this);
        m_copy->setObjectName(QStringLiteral("connection.logCopy"));
        m_copy->setAutoDefault(false);
        m_copy->setFont(calloutFont());
        m_copy->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // The callback is looked up at the click, not at construction, because the list assigns it
        // only after the row has been built.
        connect(m_copy, &QPushButton::clicked, this, [this] {
            if (onCopy)
                onCopy();
        });
        details->addWidget(m_copy, 0, Qt::AlignLeft);
    }
    column->addLayout(details);
    // Wrapped text makes the height depend on the width, and the policy has to say so for layouts
    // to ask heightForWidth().
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(qString(logOneLineText(entry.text)));
}

// Null clears the results. A repaint is enough, as the summary has a fixed height and the row
// doesn't grow with a chip.
void LogRowWidget::setTests(const std::vector<TrevixKit::TestResult>* tests)
{
    m_tests = tests ? *tests : std::vector<TrevixKit::TestResult> {};
    m_summary->update();
}

int LogRowWidget::heightForWidth(int width) const
{
    return layout()->totalHeightForWidth(width);
}

void LogRowWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = shadeColor(KelvorDesign::Shade::primary, palette());
    // At 5 % the fill only tints what lies behind it, which is why the delegate must leave the row
    // unpainted.
    fill.setAlphaF(0.05);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(rowPaddingX, 1, -rowPaddingX, -1), 5, 5);
    painter.fillPath(path, fill);
}

// ---- ConnectionLogList ----

ConnectionLogList::ConnectionLogList(std::shared_ptr<ConnectionTab> tab, ConnectionLogModel* model, QWidget* parent)
    : QListView(parent)
    , m_tab(tab)
    , m_model(model)
    , m_delegate(new ConnectionLogDelegate(this))
{
    setObjectName(QStringLiteral("connection.log"));
    setModel(model);
    setItemDelegate(m_delegate);
    // Rows are neither selected nor focused: a click goes straight to the delegate, which decides
    // between copying and toggling.
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setResizeMode(QListView::Adjust);
    // True as long as no row is opened; syncOpenRows() sets it anew each time the set of opened
    // rows is brought up to date.
    setUniformItemSizes(true);
    // Without tracking, moves with no button pressed wouldn't reach the view, and the hover state
    // that reveals the copy icon would go stale.
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    setViewportMargins(0, 4, 0, 4);
    // The delegate is a child of this list, so the callbacks can't outlive the `this` they
    // capture.
    m_delegate->onToggle = [this](std::int64_t id) { toggle(id); };
    m_delegate->onCopy = [this](std::int64_t id) { copy(id); };
    // Opened rows keep their widget across inserts above them; a reset drops the widgets.
    connect(model, &QAbstractItemModel::modelReset, this, [this] { syncOpenRows(); });
    // An inserted row may already be in the tab's set of opened ids, so inserts need a sync as
    // well as resets.
    connect(model, &QAbstractItemModel::rowsInserted, this, [this] { syncOpenRows(); });
    connect(model, &QAbstractItemModel::dataChanged, this, [this] {
        for (auto& [id, widget] : m_opened)
            if (widget)
                widget->setTests(m_model->testsOf(id));
    });
}

// Null both for an id without a widget and for one whose widget has been deleted since: the map's
// entry stays until the next sync.
LogRowWidget* ConnectionLogList::openedRow(std::int64_t id) const
{
    const auto found = m_opened.find(id);
    return found == m_opened.end() ? nullptr : found->second.data();
}

void ConnectionLogList::toggle(std::int64_t id)
{
    const auto tab = m_tab.lock();
    if (!tab)
        return;
    // Works on a copy and stores it in one step, so observers see a single change. With 4 and 7
    // open, toggling 7 leaves 4; toggling it again erases nothing and so inserts it.
    auto open = *tab->openEntries;
    if (!open.erase(id))
        open.insert(id);
    tab->openEntries.set(std::move(open));
}

void ConnectionLogList::copy(std::int64_t id)
{
    const auto tab = m_tab.lock();
    if (!tab)
        return;
    // Looked up again by id, since the entry may have been trimmed between showing the row and the
    // click; then the clipboard is left alone.
    if (const LogEntry* entry = tab->session()->log().entry(id))
        Clipboard::copyText(logCopyText(*entry), false);
}

// Makes the row widgets match the tab's set of opened ids, first dropping what no longer belongs
// and then creating what is lacking. Running it again without a change does nothing, so it can
// follow any signal that might matter.
void ConnectionLogList::syncOpenRows()
{
    const auto tab = m_tab.lock();
    if (!tab)
        return;
    const auto& open = *tab->openEntries;
    for (auto it = m_opened.begin(); it != m_opened.end();) {
        const int row = m_model->rowOf(it->first);
        if (!it->second || !open.count(it->first) || row < 0) {
            // A widget is taken off only if its row is still listed; with the row gone there is no
            // index left to clear.
            if (it->second && row >= 0) {
                const QModelIndex index = m_model->index(row);
                setIndexWidget(index, nullptr);
                // Announced after the widget is removed, since sizeHint() would otherwise still
                // find it and return the opened height.
                m_delegate->rowHeightChanged(index);
            }
            it = m_opened.erase(it);
        } else {
            ++it;
        }
    }
    for (auto id : open) {
        if (m_opened.count(id))
            continue;
        // An opened id that the filter hides is passed over but stays in the tab's set, so its row
        // opens again when the filter lets it back in.
        const int row = m_model->rowOf(id);
        const LogEntry* entry = row >= 0 ? tab->session()->log().entry(id) : nullptr;
        if (!entry)
            continue;
        auto* widget = new LogRowWidget(*entry, m_model->testsOf(id));
        // The callbacks hold the id and not the row: each new message moves the rows below it down
        // by one.
        widget->onToggle = [this, id] { toggle(id); };
        widget->onCopy = [this, id] { copy(id); };
        const QModelIndex index = m_model->index(row);
        // The view takes ownership of the widget and may delete it on a reset, which is why the
        // map's pointers are tested before use.
        setIndexWidget(index, widget);
        m_opened[id] = widget;
        m_delegate->rowHeightChanged(index);
    }
    // With no row opened every row is one height: the list lays them out from the first one's
    // instead of asking each row at every burst of messages.
    setUniformItemSizes(m_opened.empty());
}

std::vector<KelvorDesign::PlacedText> ConnectionLogList::paintedTexts() const
{
    std::vector<KelvorDesign::PlacedText> texts;
    const QRect shown = viewport()->rect();
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QModelIndex index = m_model->index(row);
        const QRect rect = visualRect(index);
        const LogEntry* entry = m_model->entryAt(row);
        // Rows out of sight are skipped, and so are opened ones: their summary line reports its
        // own texts.
        if (!entry || !rect.intersects(shown) || indexWidget(index))
            continue;
        addPlacedTexts(texts, summaryParts(rect.adjusted(rowPaddingX, 1, -rowPaddingX, -1), *entry, m_model->testsOf(entry->id)));
    }
    return texts;
}

void ConnectionLogList::contextMenuEvent(QContextMenuEvent* event)
{
    const QModelIndex index = indexAt(event->pos());   // viewport coordinates
    const LogEntry* entry = index.isValid() ? m_model->entryAt(index.row()) : nullptr;
    if (!entry || !entry->isMessage())
        return;
    QMenu menu(this);
    // The menu runs its own event loop, during which the log can change and `entry` go stale; the
    // id stays good, and copy() looks it up again.
    const auto id = entry->id;
    menu.addAction(QCoreApplication::translate("ConnectionLogView", "Copy"), this, [this, id] { copy(id); });
    menu.exec(event->globalPos());
}

void ConnectionLogList::resizeEvent(QResizeEvent* event)
{
    // The base class deals with the new size first. After that only opened rows announce a height,
    // as closed ones are 24 pixels high at whatever width.
    QListView::resizeEvent(event);
    // Opened rows wrap to the new width.
    if (!m_opened.empty())
        for (auto& [id, widget] : m_opened)
            if (widget)
                if (const int row = m_model->rowOf(id); row >= 0)
                    m_delegate->rowHeightChanged(m_model->index(row));
}

} // namespace KelvorTrevix::ui
