/*
 * Draws the list of changes and the list of commits through delegates, so no row needs widgets of
 * its own. Each list has a model over the shared git model and a delegate that asks it for the row
 * at an index and paints that. New change rows reload their model, while a change to the included
 * set, the saved pull, the status or the tabs only repaints. Heights, painting and hit tests are
 * worked out separately from the same constants and the same itemLines split, so a change to the
 * row layout has to reach all of them.
 */
#include <KelvorTrevix/ui/git/ChangeRows.h>
#include <KelvorTrevix/ui/git/GitText.h>

#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/git/GitPanelTexts.h>
#include <KelvorTrevix/model/shared/OutsideText.h>
#include <KelvorTrevix/ui/foundation/Icons.h>
#include <KelvorTrevix/ui/foundation/Observe.h>
#include <KelvorTrevix/ui/foundation/QtString.h>
#include <KelvorTrevix/ui/shared/ChangeLetter.h>
#include <KelvorTrevix/ui/shared/ConnectionBadge.h>
#include <KelvorTrevix/ui/shared/MethodBadge.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>

#include <QApplication>
#include <QWidget>
#include <QDateTime>
#include <QLocale>
#include <QPointer>
#include <QHelpEvent>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <memory>

namespace KelvorTrevix::ui {

namespace {

namespace Texts = KelvorTrevix::GitPanelTexts;
using Letter = TrevixKit::GitChange::Kind;

// The shared badges drawn once into pixmaps per look and palette, then copied into rows
// instead of living in them.
class Badges {
public:
    QPixmap letter(Letter kind, const QPalette& palette)
    {
        return cached("letter" + std::to_string(static_cast<int>(kind)), palette, [kind] { return std::make_unique<ChangeLetter>(kind); });
    }
    QPixmap method(const std::string& method, int width, const QPalette& palette)
    {
        // The width is part of the key because change rows ask for 38 and item lines for 34: GET
        // is kept as both "methodGET38" and "methodGET34".
        return cached("method" + method + std::to_string(width), palette,
                      [&method, width] { return std::make_unique<MethodBadge>(method, width); });
    }
    QPixmap connection(TrevixKit::ConnectionKind kind, const QPalette& palette)
    {
        return cached("connection" + std::to_string(static_cast<int>(kind)), palette,
                      [kind] { return std::make_unique<ConnectionBadge>(kind, 38); });
    }

private:
    template<class Make>
    QPixmap cached(const std::string& key, const QPalette& palette, Make make)
    {
        // The text and base colours stand for the look in the key. After a switch of theme the
        // lookup misses and the badge is drawn again in the new colours, while the older pixmaps
        // stay in the map.
        const std::string full = key + "/" + std::to_string(palette.color(QPalette::Text).rgba()) + "/"
                                 + std::to_string(palette.color(QPalette::Base).rgba());
        auto found = m_pixmaps.find(full);
        if (found != m_pixmaps.end())
            return found->second;
        auto widget = make();
        // The widget is never shown, so nothing would style or size it by itself: the palette, the
        // polish and the size have to be set by hand, in this order, before it can be rendered.
        widget->setAttribute(Qt::WA_DontShowOnScreen);
        widget->setAttribute(Qt::WA_TranslucentBackground);
        widget->setPalette(palette);
        widget->ensurePolished();
        widget->resize(widget->sizeHint());
        // The pixmap is made in device pixels and then told its ratio: a 20 by 16 badge on a
        // screen of ratio 2 gets 40 by 32 pixels but still measures 20 by 16 when drawn.
        QPixmap pixmap(widget->size() * qApp->devicePixelRatio());
        pixmap.setDevicePixelRatio(qApp->devicePixelRatio());
        pixmap.fill(Qt::transparent);
        // DrawChildren alone leaves out the window background, so the transparent fill stays
        // around the badge and the row's hover or selection colour shows through.
        widget->render(&pixmap, QPoint(), QRegion(), QWidget::DrawChildren);
        m_pixmaps.emplace(full, pixmap);
        return pixmap;
    }
    std::map<std::string, QPixmap> m_pixmaps;
};

Badges& badges()
{
    // Kept to the end of the process: pixmaps must not outlive the application object's
    // teardown order, so they are never destroyed.
    static auto* shared = new Badges;
    return *shared;
}

// Draws a badge centred vertically at x in a row; returns its right edge.
int drawBadge(QPainter* painter, const QPixmap& pixmap, int x, int centreY)
{
    // The size must be the logical one; the pixel size would double the offsets on a screen of
    // ratio 2.
    const QSize size = pixmap.deviceIndependentSize().toSize();
    painter->drawPixmap(x, centreY - size.height() / 2, pixmap);
    return x + size.width();
}

void drawSymbol(QPainter* painter, const std::string& symbol, const QRect& rect)
{
    Icons::icon(symbol).paint(painter, rect);
}

QColor secondary(const QPalette& palette)
{
    return shadeColor(KelvorDesign::Shade::secondary, palette);
}

} // namespace

// ---- Change rows

ChangeRowsModel::ChangeRowsModel(AppModel& model, std::shared_ptr<GitModel> git, QObject* parent)
    : QAbstractListModel(parent), m_model(model), m_git(std::move(git))
{
    // Above copiedRows the model keeps no copy and reads the git model's own rows, leaving m_rows
    // empty. Up to that count it holds a copy, which reload needs as the old state to compare
    // with.
    m_inPlace = m_git->rows->size() > copiedRows;
    if (!m_inPlace)
        m_rows = m_git->rows.get();
    measure();
    observe(this, m_git->rows.changed, [this] { reload(); });
    // These sources change how rows are drawn (the check box, the unsaved edits caption) but not
    // which rows exist, so every row is announced as changed and the selection survives. The count
    // is checked because an empty list has no first or last index to name.
    const auto repaint = [this] {
        const int count = rowCount();
        if (count > 0)
            Q_EMIT dataChanged(index(0), index(count - 1));
    };
    observe(this, m_git->included.changed, repaint);
    observe(this, m_git->savedPull.changed, repaint);
    observe(this, m_git->status.changed, repaint);
    observe(this, m_model.tabs.changed, repaint);
}

// Works out the total height, whether all rows have one height, and the row count in a single
// pass, so that fitToRows need not ask the delegate row by row. It must run after each change of
// m_rows or m_inPlace.
void ChangeRowsModel::measure()
{
    m_oneHeight = true;
    long long height = 0;
    for (const auto& row : rows()) {
        if (!row.items.empty()) {
            m_oneHeight = false;
            height += ChangeRowDelegate::heightOf(row);
        } else {
            height += ChangeRowDelegate::rowHeight;
        }
    }
    // The sum is kept in a long long because many rows could pass an int; the result is cut to the
    // largest height Qt allows a widget.
    m_contentHeight = static_cast<int>(std::min<long long>(height, QWIDGETSIZE_MAX));
    // The count is stored, not read live: rows read in place can change before reload runs, and
    // the view must go on seeing the count it was last told.
    m_count = static_cast<int>(rows().size());
}

// Updates small lists with as little disturbance as possible. If the old ids are all still there,
// in order, at the start of the new list, rows are only appended and changed ones repainted: a, b,
// c becoming a, b, c, d gives same = 3 and one insert at row 3. If b goes away, same is 1, not 3,
// and the whole model is reset. A list that is or becomes larger than copiedRows is reset too.
void ChangeRowsModel::reload()
{
    const auto& fresh = m_git->rows.get();
    if (!m_inPlace && fresh.size() <= copiedRows) {
        // The common refresh changes letters or adds a row: keep the unchanged prefix in place.
        std::size_t same = 0;
        while (same < fresh.size() && same < m_rows.size() && fresh[same].id == m_rows[same].id)
            ++same;
        if (same == m_rows.size() && same <= fresh.size()) {
            // The differences are collected before m_rows is overwritten, since the old contents
            // are gone afterwards. New rows only come at the end, so these indexes still hold when
            // dataChanged is sent.
            std::vector<std::size_t> changed;
            for (std::size_t i = 0; i < same; ++i)
                if (!(fresh[i] == m_rows[i]))
                    changed.push_back(i);
            if (fresh.size() > same) {
                // Qt wants the insert announced before the data and the count change, and closed
                // after both. The last row is inclusive, hence the minus one.
                beginInsertRows({}, static_cast<int>(same), static_cast<int>(fresh.size()) - 1);
                m_rows = fresh;
                measure();
                endInsertRows();
            } else {
                m_rows = fresh;
                measure();
            }
            for (auto i : changed)
                Q_EMIT dataChanged(index(static_cast<int>(i)), index(static_cast<int>(i)));
            return;
        }
    }
    // A reset makes the view forget its selection and current row, which is why the path above is
    // tried first.
    beginResetModel();
    m_inPlace = fresh.size() > copiedRows;
    // Swapping with an empty vector gives the memory back; clear would keep the capacity.
    if (m_inPlace)
        std::vector<ChangeRow>().swap(m_rows);
    else
        m_rows = fresh;
    measure();
    endResetModel();
}

int ChangeRowsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_count;
}

QVariant ChangeRowsModel::data(const QModelIndex& index, int role) const
{
    const ChangeRow* row = rowAt(index.row());
    if (!row)
        return {};
    switch (role) {
    case Qt::DisplayRole: return qString(Texts::rowName(*row));
    case Qt::AccessibleTextRole: return qString(Texts::rowName(*row) + " " + Texts::rowPlace(*row));
    case Qt::ToolTipRole: return qString(Texts::rowPaths(*row));
    case RowRole: return qString(row->id);
    default: return {};
    }
}

// Returns null for an index out of range. The index is checked against both the stored count and
// the live size, as the two can differ for rows read in place. The pointer leads into the row
// vector, so it must not be kept across a reload or a change of the git model's rows.
const ChangeRow* ChangeRowsModel::rowAt(int index) const
{
    const auto& all = rows();
    return index >= 0 && index < m_count && index < static_cast<int>(all.size()) ? &all[static_cast<std::size_t>(index)] : nullptr;
}

bool ChangeRowsModel::isIncluded(const ChangeRow& row) const
{
    return m_git->included->contains(row.id);
}

bool ChangeRowsModel::pullStopped() const
{
    return m_git->savedPull->has_value();
}

bool ChangeRowsModel::merging() const
{
    return m_git->status->isMerging;
}

// A row has unsaved edits when an open tab holds the item with the row's id and that item is
// dirty; tabs without an item are passed over.
bool ChangeRowsModel::hasUnsavedEdits(const ChangeRow& row) const
{
    for (const auto& tab : m_model.tabs.get()) {
        const auto& item = tab.itemTab();
        if (item && item->itemID().get() == row.id && item->isDirty())
            return true;
    }
    return false;
}

void ChangeRowsModel::setIncluded(const ChangeRow& row, bool included)
{
    // No dataChanged is sent here, as the repaint hangs on the included observer set up in the
    // constructor. Including a row twice, or leaving out one that is not in, does not alter the
    // set.
    m_git->included.modify([&](auto& ids) {
        if (included)
            ids.insert(row.id);
        else
            ids.erase(row.id);
    });
}

ChangeRowDelegate::ChangeRowDelegate(ChangeRowsModel* rows, QObject* parent) : QStyledItemDelegate(parent), m_rows(rows) {}

QRect ChangeRowDelegate::includeRect(const QRect& rect)
{
    // Centred in the first rowHeight of the row, not in its full height, so the box stays beside
    // the name when item lines follow. Painting and clicks both take the box from here.
    return {rect.left() + 6, rect.top() + (rowHeight - 16) / 2, 16, 16};
}

int ChangeRowDelegate::itemAt(const QRect& rect, const QPoint& point)
{
    // Gives -1 on the main line, 0 on the first item line, 1 on the second and so on. There is no
    // upper limit: the line that counts further items and the spare pixels at the bottom give
    // numbers past the shown items, which the caller has to check.
    const int below = point.y() - rect.top() - rowHeight;
    return below < 0 ? -1 : below / itemHeight;
}

int ChangeRowDelegate::heightOf(const ChangeRow& row)
{
    if (row.items.empty())
        return rowHeight;
    // The same split is used for painting and clicks, so all three agree on the number of lines.
    // Five shown items with three more make six lines, plus 2 pixels of room.
    const auto lines = Texts::itemLines(row);
    return rowHeight + static_cast<int>(lines.shown.size() + (lines.more > 0 ? 1 : 0)) * itemHeight + 2;
}

QSize ChangeRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const ChangeRow* row = m_rows->rowAt(index.row());
    // The view may ask before it has a width; 260 then stands in. A row that is no longer there
    // gets the plain height.
    return {option.rect.width() > 0 ? option.rect.width() : 260, row ? heightOf(*row) : rowHeight};
}

void ChangeRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const ChangeRow* row = m_rows->rowAt(index.row());
    if (!row)
        return;
    painter->save();
    const QPalette& palette = option.palette;
    if (option.state & QStyle::State_Selected)
        painter->fillRect(option.rect, palette.color(QPalette::Highlight).lighter(180));
    else if (option.state & QStyle::State_MouseOver)
        painter->fillRect(option.rect, palette.color(QPalette::Midlight));

    const QRect main(option.rect.left(), option.rect.top(), option.rect.width(), rowHeight);
    // QRect::center rounds down: for a line from 0 with a height of 30 it gives 14, and the added
    // 1 moves that to the true middle, 15.
    const int centre = main.center().y() + 1;
    int x = main.left() + 6;
    const auto actions = Texts::rowActions(*row, m_rows->pullStopped(), m_rows->merging());
    if (actions.includeBox) {
        QStyleOptionButton box;
        box.rect = includeRect(option.rect);
        box.state = QStyle::State_Enabled | (m_rows->isIncluded(*row) ? QStyle::State_On : QStyle::State_Off);
        box.palette = palette;
        QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, option.widget);
    }
    // The space of the box is passed over even when no box is drawn, so the letters of all rows
    // stand in one column.
    x += 16 + 7;
    x = drawBadge(painter, badges().letter(row->letter, palette), x, centre) + 7;
    switch (row->kind) {
    case ChangeRow::Kind::request:
        // A request with a connection kind shows that badge in place of its method; a missing or
        // empty method is drawn as GET.
        if (row->connection)
            x = drawBadge(painter, badges().connection(*row->connection, palette), x, centre) + 7;
        else
            x = drawBadge(painter, badges().method(row->method && !row->method->empty() ? *row->method : "GET", 38, palette), x, centre) + 7;
        break;
    case ChangeRow::Kind::folder: drawSymbol(painter, "folder", {x, centre - 8, 16, 16}); x += 16 + 7; break;
    case ChangeRow::Kind::collection: drawSymbol(painter, "square.stack.3d.up", {x, centre - 8, 16, 16}); x += 16 + 7; break;
    case ChangeRow::Kind::environment: drawSymbol(painter, "server.rack", {x, centre - 8, 16, 16}); x += 16 + 7; break;
    case ChangeRow::Kind::other: drawSymbol(painter, "doc", {x, centre - 8, 16, 16}); x += 16 + 7; break;
    }
    // In a very narrow view the badges can use up the width; the clamp keeps it from going
    // negative.
    const int textWidth = std::max(0, main.right() - 6 - x);
    QFont nameFont = option.font;
    painter->setFont(nameFont);
    painter->setPen(palette.color(QPalette::Text));
    const QFontMetrics nameMetrics(nameFont);
    // The name and its place each get a line's height, which the glyphs of a small font can
    // pass by a part of a pixel (an underscore, a descender): drawn unclipped, the row has room.
    painter->drawText(QRect(x, main.top() + 3, textWidth, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip,
                      nameMetrics.elidedText(qString(Texts::rowName(*row)), Qt::ElideRight, textWidth));
    QFont caption = captionFont();
    painter->setFont(caption);
    painter->setPen(secondary(palette));
    const QFontMetrics captionMetrics(caption);
    // Unsaved edits take the place of the row's location, so only one caption line is ever needed.
    const QString place = m_rows->hasUnsavedEdits(*row) ? GitText::tr("Unsaved edits · saved on commit")
                                                        : qString(Texts::rowPlace(*row));
    painter->drawText(QRect(x, main.top() + 4 + nameMetrics.height(), textWidth, captionMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, captionMetrics.elidedText(place, Qt::ElideRight, textWidth));

    if (!row->items.empty()) {
        const auto lines = Texts::itemLines(*row);
        // QRect::bottom is the last pixel inside, top + height - 1, so the items start one pixel
        // below the main line. With the 2 pixels that heightOf adds, one is left under the last
        // line.
        int y = main.bottom() + 2;
        // The first three numbers lead to where the change letter starts, 29 from the left; 24
        // more indents the items to 53.
        const int left = main.left() + 6 + 16 + 7 + 24;
        for (const auto& item : lines.shown) {
            const int middle = y + itemHeight / 2;
            int ix = left;
            // An item marked both new and gone counts as added, because isNew is asked first.
            const Letter letter = item.isNew ? Letter::added : item.isGone ? Letter::deleted : Letter::modified;
            ix = drawBadge(painter, badges().letter(letter, palette), ix, middle) + 5;
            if (item.kind == TrevixKit::ItemChange::Kind::request)
                ix = drawBadge(painter, badges().method(item.method && !item.method->empty() ? *item.method : "GET", 34, palette), ix, middle) + 5;
            else {
                drawSymbol(painter, "folder", {ix, middle - 7, 14, 14});
                ix += 14 + 5;
            }
            QFont callout = calloutFont();
            painter->setFont(callout);
            painter->setPen(palette.color(QPalette::Text));
            const int width = std::max(0, option.rect.right() - 6 - ix);
            painter->drawText(QRect(ix, y, width, itemHeight), Qt::AlignLeft | Qt::AlignVCenter,
                              QFontMetrics(callout).elidedText(qString(shownName(item.name)), Qt::ElideRight, width));
            y += itemHeight;
        }
        if (lines.more > 0) {
            painter->setFont(caption);
            painter->setPen(secondary(palette));
            painter->drawText(QRect(left, y, std::max(0, option.rect.right() - left), itemHeight), Qt::AlignLeft | Qt::AlignVCenter,
                              qString(Texts::moreItemsText(lines.more)));
        }
    }
    painter->restore();
}

// Handles left clicks. A double click arrives as press, release, double click, release, so clicked
// has already run for the row when doubleClicked or itemDoubleClicked is called, and runs again
// after it; its handler has to bear being called twice.
bool ChangeRowDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    const bool release = event->type() == QEvent::MouseButtonRelease;
    const bool twice = event->type() == QEvent::MouseButtonDblClick;
    if (!release && !twice)
        return false;
    const ChangeRow* found = m_rows->rowAt(index.row());
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (!found || mouse->button() != Qt::LeftButton)
        return false;
    const ChangeRow row = *found;   // the handlers may change the rows
    const QPoint point = mouse->position().toPoint();
    // A box counts only where paint would draw one, by the same rowActions. The area is 3 pixels
    // larger on each side, 22 by 22 for a box of 16.
    const bool onBox = Texts::rowActions(row, m_rows->pullStopped(), m_rows->merging()).includeBox
                       && includeRect(option.rect).adjusted(-3, -3, 3, 3).contains(point);
    // The box toggles on release only. The double click event is swallowed here, so two quick
    // clicks toggle twice and do not also open the row.
    if (onBox) {
        if (release)
            m_rows->setIncluded(row, !m_rows->isIncluded(row));
        return true;
    }
    const int line = itemAt(option.rect, point);
    if (release) {
        if (clicked)
            clicked(row);
        // False lets the view go on with its own handling of the release.
        return false;
    }
    const auto lines = Texts::itemLines(row);
    // Below the main line only a shown item reacts. With three shown and more to come, the
    // counting line is number 3, fails the check and is swallowed, so it does not open the row
    // either.
    if (line >= 0) {
        if (line < static_cast<int>(lines.shown.size()) && itemDoubleClicked)
            itemDoubleClicked(row, lines.shown[static_cast<std::size_t>(line)]);
        return true;
    }
    if (doubleClicked)
        doubleClicked(row);
    return true;
}

bool ChangeRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                  const QModelIndex& index)
{
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

// ---- Commit rows

CommitRowsModel::CommitRowsModel(std::shared_ptr<GitModel> git, QObject* parent)
    : QAbstractListModel(parent), m_git(std::move(git)), m_commits(m_git->commits.get())
{
    observe(this, m_git->commits.changed, [this] { reload(); });
    observe(this, m_git->unpushed.changed, [this] { reload(); });
    observe(this, m_git->remote.changed, [this] { reload(); });
}

// Always a full reset, also when only the unpushed set or the remote changed. The commits are
// copied, whereas isUnpushed reads the git model live, so the marks are drawn from its current
// state.
void CommitRowsModel::reload()
{
    beginResetModel();
    m_commits = m_git->commits.get();
    endResetModel();
}

int CommitRowsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_commits.size());
}

const TrevixKit::GitCommit* CommitRowsModel::commitAt(int index) const
{
    // The pointer is into the model's copy and holds until the next reload.
    return index >= 0 && index < static_cast<int>(m_commits.size()) ? &m_commits[static_cast<std::size_t>(index)] : nullptr;
}

std::size_t CommitRowsModel::fileCount(int index) const
{
    const TrevixKit::GitCommit* commit = commitAt(index);
    return commit ? commit->files.size() : 0;
}

bool CommitRowsModel::isUnpushed(const TrevixKit::GitCommit& commit) const
{
    return m_git->unpushed->contains(commit.id);
}

QVariant CommitRowsModel::data(const QModelIndex& index, int role) const
{
    const auto* commit = commitAt(index.row());
    if (!commit)
        return {};
    if (role == Qt::DisplayRole)
        return qString(shownName(commit->summary));
    if (role == Qt::ToolTipRole) {
        // The commit date is cut to whole seconds for Qt and shown in the user's locale. The id is
        // cut to seven characters; a shorter one is shown whole.
        const QDateTime date = QDateTime::fromSecsSinceEpoch(
            std::chrono::duration_cast<std::chrono::seconds>(commit->date.time_since_epoch()).count());
        return qString(shownName(commit->author)) + QStringLiteral(" · ") + QLocale().toString(date, QLocale::ShortFormat) + QStringLiteral(" · ")
               + qString(commit->id.substr(0, 7));
    }
    return {};
}

CommitRowDelegate::CommitRowDelegate(CommitRowsModel* commits, QObject* parent) : QStyledItemDelegate(parent), m_commits(commits) {}

QSize CommitRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return {option.rect.width() > 0 ? option.rect.width() : 260, 40};
}

// Draws a faint disc in the text colour with the author's initials, or the merge symbol in their
// place. The large flag only picks the bigger font and symbol; the size of the disc comes from the
// square passed in.
void paintInitials(QPainter* painter, const QRect& square, const std::string& name, bool isMerge, bool large, const QPalette& palette)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QColor fill = palette.color(QPalette::Text);
    fill.setAlphaF(0.12);
    painter->setPen(Qt::NoPen);
    painter->setBrush(fill);
    painter->drawEllipse(square);
    if (isMerge) {
        const int size = large ? 14 : 12;
        // The added 1 makes up for the rounded centre: in a square of 21 the symbol of 12 starts
        // at 5 and leaves 4 on the far side.
        Icons::icon("arrow.triangle.merge").paint(painter, QRect(square.center().x() - size / 2 + 1, square.center().y() - size / 2 + 1, size, size));
    } else {
        painter->setPen(palette.color(QPalette::Text));
        painter->setFont(systemFont(large ? 11 : 10, QFont::Bold));
        painter->drawText(square, Qt::AlignCenter, QString::fromStdString(GitPanelTexts::initials(name)));
    }
    painter->restore();
}

void CommitRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* commit = m_commits->commitAt(index.row());
    if (!commit)
        return;
    painter->save();
    const QPalette& palette = option.palette;
    if (option.state & QStyle::State_MouseOver)
        painter->fillRect(option.rect, palette.color(QPalette::Midlight));
    const QRect rect = option.rect.adjusted(6, 4, -6, -4);
    paintInitials(painter, QRect(rect.left(), rect.top() + 1, 21, 21), commit->author, commit->isMerge(), false, palette);
    const int x = rect.left() + 21 + 8;
    const bool unpushed = m_commits->isUnpushed(*commit);
    // An unpushed commit gives up 18 pixels on the right, 12 for the arrow and the rest as a gap,
    // so long summaries are cut short before the arrow.
    const int right = rect.right() - (unpushed ? 18 : 0);
    const int width = std::max(0, right - x);
    const QFontMetrics metrics(option.font);
    painter->setFont(option.font);
    painter->setPen(palette.color(QPalette::Text));
    // As a change row's: a line's height each, unclipped.
    painter->drawText(QRect(x, rect.top(), width, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip,
                      metrics.elidedText(qString(shownName(commit->summary)), Qt::ElideRight, width));
    QFont caption = captionFont();
    painter->setFont(caption);
    painter->setPen(secondary(palette));
    const QFontMetrics captionMetrics(caption);
    painter->drawText(QRect(x, rect.top() + metrics.height() + 1, width, captionMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip,
                      captionMetrics.elidedText(qString(GitPanelTexts::commitDetail(*commit, m_commits->fileCount(index.row()), m_commits->now())), Qt::ElideRight, width));
    if (unpushed)
        Icons::icon("arrow.up").paint(painter, QRect(rect.right() - 12, rect.top() + 2, 12, 12));
    painter->restore();
}

// Makes the view as tall as its rows by asking the delegate for each one, so the cost grows with
// the row count. The frame is added at top and bottom; a view without a model shrinks to its
// frame.
void fitToRows(QListView* view)
{
    int height = 0;
    const int rows = view->model() ? view->model()->rowCount() : 0;
    for (int i = 0; i < rows; ++i)
        height += view->sizeHintForRow(i);
    view->setFixedHeight(height + 2 * view->frameWidth());
}

// The change list uses the height that measure has already summed up, so the model has to be up to
// date before this is called.
void fitToRows(QListView* view, const ChangeRowsModel& rows)
{
    // Rows of one height are laid out from the first one's; otherwise in batches between the
    // window's turns, the rows in view first.
    view->setUniformItemSizes(rows.oneHeight());
    // Batches are used only for lists that are both long and of mixed heights; in the other cases
    // a single pass is used.
    view->setLayoutMode(rows.rowCount() > static_cast<int>(ChangeRowsModel::copiedRows) && !rows.oneHeight() ? QListView::Batched
                                                                                                              : QListView::SinglePass);
    // The content height may already be at Qt's limit, and the frame would push it over, so the
    // sum is limited again.
    view->setFixedHeight(std::min(rows.contentHeight() + 2 * view->frameWidth(), QWIDGETSIZE_MAX));
}

} // namespace KelvorTrevix::ui
