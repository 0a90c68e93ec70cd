/*
 * Builds the page of one commit and the page of one item's history, plus the commit header both
 * share. Each page starts a read on the GitModel's executor through a KeyedLoad; the result comes
 * back to a callback that stores it, refills the list and sets the choice, and the choice in turn
 * builds a detail card and starts a second read for its field changes. The commit page keeps its
 * choice as a row number, the history page as a commit id. Model signals run the same path again,
 * so both pages carry the choice over a reload.
 */
#include <KelvorTrevix/ui/git/HistoryPages.h>

#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/git/CommitItemRows.h>
#include <KelvorTrevix/model/git/GitPanelTexts.h>
#include <KelvorTrevix/ui/foundation/Icons.h>
#include <KelvorTrevix/ui/foundation/Observe.h>
#include <KelvorTrevix/ui/foundation/PlainToolTip.h>
#include <KelvorTrevix/ui/foundation/QtString.h>
#include <KelvorTrevix/ui/git/ChangeRows.h>
#include <KelvorTrevix/ui/git/FieldChanges.h>
#include <KelvorTrevix/ui/git/GitText.h>
#include <KelvorTrevix/ui/git/GitToolbar.h>
#include <KelvorTrevix/ui/shared/ChangeLetter.h>
#include <KelvorTrevix/ui/shared/EmptyNote.h>
#include <KelvorTrevix/ui/shared/GitSheet.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>

#include <QAbstractListModel>
#include <QCoreApplication>
#include <QEvent>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace KelvorTrevix::ui {

namespace {

namespace Pages = KelvorTrevix::GitPageTexts;
using KelvorDesign::Shade;

// One line of plain text cut with "…" at the width it gets: a commit summary in a narrow list.
class HistoryElidedLabel final : public QLabel {
public:
    // The full text goes in at first and stays the accessible name, so a screen reader gets the
    // whole summary even when the drawn text is cut.
    explicit HistoryElidedLabel(const QString& text) : m_full(text)
    {
        setTextFormat(Qt::PlainText);
        // Ignored horizontally, so a long summary neither widens the list nor asks for new space
        // when the text is swapped during a resize.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setAccessibleName(text);
        QLabel::setText(text);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        // Cut from the stored full text, not from the label's current one; otherwise a label once
        // narrowed to "Fix the…" could not grow back when the list is widened.
        QLabel::setText(fontMetrics().elidedText(m_full, Qt::ElideRight, width()));
    }
    void changeEvent(QEvent* event) override
    {
        QLabel::changeEvent(event);
        // A new font changes the text's width without a resize, as when the history list sets the
        // caption font on a label already built, so the cut is worked out again here.
        if (event->type() == QEvent::FontChange)
            QLabel::setText(fontMetrics().elidedText(m_full, Qt::ElideRight, width()));
    }

private:
    QString m_full;
};

// A fixed square that draws an author's initials: 28 pixels in a commit's header, 21 in the
// history list. The palette is read at each paint, so a theme change needs no rebuild.
class InitialsBadge : public QWidget {
public:
    InitialsBadge(std::string name, bool merge, bool large) : m_name(std::move(name)), m_merge(merge), m_large(large)
    {
        setFixedSize(large ? 28 : 21, large ? 28 : 21);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        paintInitials(&painter, rect(), m_name, m_merge, m_large, palette());
    }

private:
    std::string m_name;
    bool m_merge, m_large;
};

QString commitDate(const TrevixKit::GitCommit& commit)
{
    // The clock's own unit may be finer than a second, so the count is cast first: 1.9 seconds
    // after the epoch becomes 1. The result is then shown in local time and the user's locale.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(commit.date.time_since_epoch()).count();
    return QLocale().toString(QDateTime::fromSecsSinceEpoch(seconds), QLocale::ShortFormat);
}

// Empties a column before it is rebuilt. Widgets go through deleteLater, so one that is still
// handling an event outlives that event, while the layout items are deleted at once. It does not
// descend into a nested layout: widgets held by one would stay, so the columns passed here take
// widgets and stretches directly.
void clear(QVBoxLayout* layout)
{
    while (auto* item = layout->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
}

QScrollArea* scrollOver(QWidget* content)
{
    auto* scroll = new QScrollArea;
    // The content follows the viewport's width, so the cards inside can wrap and shrink instead of
    // keeping their first size.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The scroll area takes ownership of the content; the caller gives the scroll area itself a
    // parent by adding it to a splitter.
    scroll->setWidget(content);
    return scroll;
}

} // namespace

// Returns a widget without a parent, which the caller must put in a layout. Nothing in it is
// updated later: when the push state or the server's name changes, the caller builds a new header.
QWidget* commitHeader(const TrevixKit::GitCommit& commit, bool unpushed, const std::string& server)
{
    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("commit.header"));
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    top->addWidget(new InitialsBadge(commit.author, commit.isMerge(), true));
    auto* summary = plainLabel(nameText(commit.summary));
    summary->setObjectName(QStringLiteral("commit.summary"));
    summary->setFont(systemFont(15, QFont::DemiBold));
    summary->setWordWrap(true);
    top->addWidget(summary, 1);
    column->addLayout(top);
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    auto* who = plainLabel(nameText(commit.author) + QStringLiteral(" · ") + commitDate(commit));
    who->setFont(calloutFont());
    setShade(who, Shade::secondary);
    line->addWidget(who);
    // Outlined in the separator colour, drawn at paint time so the dark palette shows it too.
    struct IdLabel final : QLabel {
        void paintEvent(QPaintEvent* event) override
        {
            QLabel::paintEvent(event);
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(separatorColor(palette()), 1));
            // Moved in by half a pixel so that the one pixel pen falls on whole pixels: in a label
            // 50 wide the line runs from 0.5 to 49.5 and is not clipped at the edge.
            painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        }
    };
    auto* id = new IdLabel;
    id->setTextFormat(Qt::PlainText);
    // An id shorter than seven characters is shown whole, since substr stops at the end of the
    // string.
    id->setText(qString(commit.id.substr(0, 7)));
    id->setObjectName(QStringLiteral("commit.id"));
    id->setFont(systemFont(10, QFont::Normal, true));
    id->setTextInteractionFlags(Qt::TextSelectableByMouse);
    id->setContentsMargins(5, 0, 5, 0);
    line->addWidget(id);
    if (unpushed) {
        auto* badge = plainLabel(qString(Pages::notOnServer(server)));
        badge->setObjectName(QStringLiteral("commit.unpushed"));
        QFont font = captionFont();
        font.setWeight(QFont::DemiBold);
        badge->setFont(font);
        // The badge's fill is its own orange at 14 percent opacity, and the text colour is worked
        // out against that wash. The colours are fixed in the style sheet when the badge is built.
        QColor orange = shadeColor(Shade::orange, badge->palette());
        QColor fill = orange;
        fill.setAlphaF(0.14);
        // The fill is written with its alpha (HexArgb); the plain name() would drop it and give a
        // solid orange badge.
        badge->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 8px; padding: 1px 7px; }")
                                 .arg(inkOnWash(orange, fill, badge->palette()).name(), fill.name(QColor::HexArgb)));
        line->addWidget(badge);
    }
    line->addStretch(1);
    column->addLayout(line);
    if (commit.isMerge()) {
        auto* merge = plainLabel(qString(Pages::mergeSentence(server)));
        merge->setObjectName(QStringLiteral("commit.merge"));
        merge->setWordWrap(true);
        setShade(merge, Shade::secondary);
        column->addWidget(merge);
    }
    return header;
}

// ---- Commit page

// The rows of the commit page's list: each row's texts are made when the view asks for it,
// as it comes into view.
class CommitItemsModel final : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    // A reset makes the view's selection model forget its current row without emitting
    // currentRowChanged, so the caller has to clear and set the choice itself.
    void setRows(CommitItemRows rows)
    {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }
    const CommitItemRows& rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        // A flat list: a valid parent is a row, and rows have no children.
        return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // The row is checked against the current count, because the row texts are then read by
        // plain position.
        if (!index.isValid() || index.row() >= rowCount())
            return {};
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return nameText(m_rows.row(static_cast<std::size_t>(index.row())).name);
        if (role == Qt::ToolTipRole)
            return nameText(m_rows.row(static_cast<std::size_t>(index.row())).place);
        return {};
    }

private:
    CommitItemRows m_rows;
};

namespace {

// Paints a commit's item row: its change letter and symbol, its name over its place.
class CommitItemDelegate final : public QStyledItemDelegate {
public:
    // One height for every row. The list is set to uniform item sizes, so it can lay out a very
    // long commit without asking for each row's size.
    static constexpr int rowHeight = 38;

    // Holds the model without owning it. The page gives the model and the delegate the same
    // parent, the list view, so they go together.
    CommitItemDelegate(CommitItemsModel* rows, QObject* parent) : QStyledItemDelegate(parent), m_rows(rows) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Reads the model's rows directly rather than through data(), since a row also needs its
        // letter, symbol and place.
        if (!index.isValid() || static_cast<std::size_t>(index.row()) >= m_rows->rows().size())
            return;
        const auto row = m_rows->rows().row(static_cast<std::size_t>(index.row()));
        painter->save();
        const QPalette& palette = option.palette;
        QColor under = palette.color(QPalette::Window);
        if (option.state & QStyle::State_Selected) {
            // Washed with the accent, as the history's chosen row is: both lines keep their colours.
            const QColor accent = themeColor(KelvorDesign::KelvorTheme::accent, palette);
            // Mixes one colour channel, 88 parts background to 12 parts accent, rounded by the
            // added half: 240 with 10 gives 211.2 + 1.2 + 0.5, cut to 212. The result is opaque,
            // so it can also be passed on as the colour beneath the change letter.
            const auto mix = [](int base, int tint) { return static_cast<int>(base * 0.88 + tint * 0.12 + 0.5); };
            under = QColor(mix(under.red(), accent.red()), mix(under.green(), accent.green()), mix(under.blue(), accent.blue()));
            painter->fillRect(option.rect, under);
        }
        const QRect rect = option.rect;
        // QRect's centre rounds down for an even height, hence the extra one: in a 38 pixel row at
        // 0 it is 18 + 1 = 19, and a 16 pixel symbol from 11 leaves 11 pixels above and below.
        const int centre = rect.center().y() + 1;
        int x = rect.left() + 8;
        painter->setRenderHint(QPainter::Antialiasing);
        paintChangeLetter(painter, QRectF(x, centre - 8, 16, 16), row.letter, palette, under);
        x += 16 + 7;
        Icons::icon(row.symbol).paint(painter, QRect(x, centre - 8, 16, 16));
        x += 16 + 7;
        // The text starts 8 + 23 + 23 = 54 pixels in and ends 8 before the right edge. A very
        // narrow row would give a negative width, so it stops at zero.
        const int width = std::max(0, rect.right() - 8 - x);
        const QFontMetrics nameMetrics(option.font);
        painter->setFont(option.font);
        painter->setPen(palette.color(QPalette::Text));
        painter->drawText(QRect(x, rect.top() + 3, width, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          nameMetrics.elidedText(nameText(row.name), Qt::ElideRight, width));
        const QFont caption = captionFont();
        const QFontMetrics captionMetrics(caption);
        painter->setFont(caption);
        painter->setPen(shadeColor(Shade::secondary, palette));
        // Cut at the head: the end of the place names the item's folder.
        painter->drawText(QRect(x, rect.top() + 4 + nameMetrics.height(), width, captionMetrics.height()),
                          Qt::AlignLeft | Qt::AlignVCenter, captionMetrics.elidedText(nameText(row.place), Qt::ElideLeft, width));
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {260, rowHeight}; }

private:
    CommitItemsModel* m_rows;
};

} // namespace

// The two loaders take the executor from m_git, not from the parameter, which has been moved from
// by then. This relies on m_git being declared before them in the class.
CommitDetailPage::CommitDetailPage(AppModel& model, std::shared_ptr<GitModel> git, std::string commitID, QWidget* parent)
    : QWidget(parent), m_model(model), m_git(std::move(git)), m_commitID(std::move(commitID)), m_load(this, m_git->executor()),
      m_details(this, m_git->executor())
{
    setObjectName(QStringLiteral("git.commitPage"));
    // Pages are switched by number, so the order of adding counts: 0 is the "not found" note, 1
    // the commit itself.
    m_pages = new QStackedLayout(this);
    auto* missing = new EmptyNote("questionmark", GitText::tr("Commit not found"), GitText::tr("It isn’t on this branch any more."));
    missing->setObjectName(QStringLiteral("commit.notFound"));
    m_pages->addWidget(missing);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* top = new QWidget;
    top->setMaximumWidth(860);
    m_headerColumn = new QVBoxLayout(top);
    m_headerColumn->setContentsMargins(20, 20, 20, 14);
    column->addWidget(top);
    column->addWidget(gitDivider());

    // The order counts here too: 0 is the spinner, 1 the note for a commit without changes, 2 the
    // list beside the card. The spinner stays up until the first result arrives.
    m_body = new QStackedWidget;
    auto* loading = new QWidget;
    auto* loadingRow = new QHBoxLayout(loading);
    loadingRow->setContentsMargins(20, 14, 20, 14);
    auto* spinner = new Spinner;
    spinner->setObjectName(QStringLiteral("commit.loading"));
    loadingRow->addWidget(spinner, 0, Qt::AlignTop);
    loadingRow->addStretch(1);
    m_body->addWidget(loading);
    auto* none = plainLabel(GitText::tr("This commit doesn’t change the space."));
    none->setObjectName(QStringLiteral("commit.empty"));
    none->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    none->setContentsMargins(20, 14, 20, 14);
    setShade(none, Shade::secondary);
    m_body->addWidget(none);

    auto* split = new QSplitter(Qt::Horizontal);
    m_list = new QListView;
    m_list->setObjectName(QStringLiteral("commit.items"));
    m_list->setMinimumWidth(220);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setUniformItemSizes(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The same palette role the delegate mixes its selected colour from, so the wash matches the
    // rows around it.
    m_list->viewport()->setBackgroundRole(QPalette::Window);
    m_rows = new CommitItemsModel(m_list);
    m_list->setModel(m_rows);
    m_list->setItemDelegate(new CommitItemDelegate(m_rows, m_list));
    split->addWidget(m_list);
    auto* detailContent = new QWidget;
    auto* outer = new QHBoxLayout(detailContent);
    outer->setContentsMargins(20, 20, 20, 20);
    auto* inner = new QWidget;
    inner->setMaximumWidth(760);
    m_detail = new QVBoxLayout(inner);
    m_detail->setContentsMargins(0, 0, 0, 0);
    m_detail->setSpacing(14);
    outer->addWidget(inner, 1, Qt::AlignTop);
    auto* scroll = scrollOver(detailContent);
    scroll->setMinimumWidth(320);
    split->addWidget(scroll);
    split->setStretchFactor(1, 1);
    split->setSizes({300, 600});
    m_body->addWidget(split);
    column->addWidget(m_body, 1);
    m_pages->addWidget(content);
    // Connected after setModel, which gives the view a new selection model; a connection made
    // earlier would listen to the old one.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& current) {
        if (!current.isValid())
            return;
        const auto row = static_cast<std::size_t>(current.row());
        // Choosing the row already shown does nothing, so its card is neither rebuilt nor read
        // again.
        if (m_chosen != row) {
            m_chosen = row;
            showChosen();
        }
    });
    for (auto* signal : {&m_git->commits.changed, &m_git->openedCommits.changed, &m_git->unpushed.changed, &m_git->remote.changed})
        observe(this, *signal, [this] { refresh(); });
    // The signals report later changes, so the first fill is done by hand.
    refresh();
}

// Looks the commit up anew each time, as it may appear or vanish when the model changes. When
// found, the header is rebuilt at once and the items follow when their read ends; until then the
// old rows stay.
void CommitDetailPage::refresh()
{
    const auto commit = m_git->commit(m_commitID);
    if (!commit) {
        m_pages->setCurrentIndex(0);
        return;
    }
    m_pages->setCurrentIndex(1);
    m_shown = commit;
    clear(m_headerColumn);
    m_headerColumn->addWidget(commitHeader(*m_shown, m_git->unpushed->contains(m_shown->id), m_git->hostName()));
    // The work holds the model weakly, so a waiting read does not keep it alive. If the model is
    // gone when the work starts, it ends as cancelled.
    std::weak_ptr<GitModel> weak = m_git;
    m_load.load(
        m_commitID,
        [weak, found = *commit]() -> KelvorPlatform::Task<std::optional<std::vector<GitModel::CommitEntry>>> {
            auto git = weak.lock();
            if (!git)
                throw KelvorPlatform::CancellationError();
            return git->changes(found);
        },
        [this](std::optional<std::vector<GitModel::CommitEntry>> items) {
            // No result leaves the page as it is, be that the spinner or the rows of an earlier
            // read.
            if (!items)
                return;
            // The path is taken before the rows are replaced, because a row number means nothing
            // in the new list: the file at row 3 may now stand at row 5.
            std::optional<std::string> previous;
            if (m_chosen && *m_chosen < m_rows->rows().size())
                previous = m_rows->rows().entry(*m_chosen).file.path;
            m_rows->setRows(CommitItemRows(std::move(*items)));
            // Must be cleared before the new current row is set. If the choice lands on the same
            // number as before, the handler would otherwise see no change and leave the old card
            // standing.
            m_chosen = std::nullopt;
            showItems();
            // Setting the current row runs the handler connected in the constructor, and that
            // builds the card.
            if (const auto chosen = m_rows->rows().chosen(previous))
                m_list->setCurrentIndex(m_rows->index(static_cast<int>(*chosen)));
        });
}

void CommitDetailPage::showItems()
{
    m_body->setCurrentIndex(m_rows->rows().empty() ? 1 : 2);
}

// Builds the card for the chosen row. Changes that came with the entry are shown straight away;
// for the others the card starts without changes and is filled when the read ends.
void CommitDetailPage::showChosen()
{
    clear(m_detail);
    const auto& rows = m_rows->rows();
    if (!m_chosen || *m_chosen >= rows.size() || !m_shown)
        return;
    const std::size_t index = *m_chosen;
    const auto row = rows.row(index);
    auto* card = new ItemChangesCard(row.letter, row.symbol, nameText(row.name), nameText(row.place));
    m_detail->addWidget(card);
    m_detail->addStretch(1);
    m_card = card;
    const auto& entry = rows.entry(index);
    if (!rows.readsChanges(index)) {
        // The second argument tells a missing result from an empty one: both pass an empty list,
        // but it is true when there was no list at all.
        card->setChanges(entry.changes ? *entry.changes : std::vector<TrevixKit::FieldChange> {}, !entry.changes);
        return;
    }
    card->setChanges(std::nullopt);
    // Entries may share a path, so the name is part of the key. The separator keeps the parts
    // apart: without it "a" with "bc" and "ab" with "c" would give the same key.
    const std::string key = entry.file.path + '\x1f' + entry.name;
    std::weak_ptr<GitModel> weak = m_git;
    m_details.load(
        key,
        [weak, commit = *m_shown, entry]() -> KelvorPlatform::Task<std::optional<std::vector<TrevixKit::FieldChange>>> {
            auto git = weak.lock();
            if (!git)
                throw KelvorPlatform::CancellationError();
            return git->entryChanges(commit, entry);
        },
        [this, index](std::optional<std::vector<TrevixKit::FieldChange>> changes) {
            // A late answer is dropped if another row has been chosen meanwhile. The card is held
            // by a QPointer, which turns null when the card is deleted.
            if (m_chosen == index && m_card)
                m_card->setChanges(changes ? *changes : std::vector<TrevixKit::FieldChange> {}, !changes);
        });
}

// ---- History page

ItemHistoryPage::ItemHistoryPage(AppModel& model, std::shared_ptr<GitModel> git, std::string itemID, QWidget* parent)
    : QWidget(parent), m_model(model), m_git(std::move(git)), m_itemID(std::move(itemID)), m_history(this, m_git->executor()),
      m_changes(this, m_git->executor())
{
    setObjectName(QStringLiteral("git.historyPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = gitPageHeader(nameText(m_model.displayName(m_itemID)), qString(Pages::historyMessage(std::nullopt)));
    header->layout()->setContentsMargins(20, 20, 20, 20);
    // Found by object name so that showEntries can update them. It uses both without a null check,
    // so the header must keep these names.
    m_title = header->findChild<QLabel*>(QStringLiteral("page.title"));
    m_message = header->findChild<QLabel*>(QStringLiteral("page.message"));
    column->addWidget(header);
    column->addWidget(gitDivider());
    auto* split = new QSplitter(Qt::Horizontal);
    m_list = new QListWidget;
    m_list->setObjectName(QStringLiteral("history.list"));
    m_list->setMinimumWidth(220);
    m_list->setMaximumWidth(360);
    m_list->setFrameShape(QFrame::NoFrame);
    // On the page's surface, not the desktop's field colour.
    m_list->viewport()->setBackgroundRole(QPalette::Window);
    // The chosen row is washed with the accent, not filled: its two lines keep their own colours.
    QColor wash = themeColor(KelvorDesign::KelvorTheme::accent, m_list->palette());
    wash.setAlphaF(0.12f);
    QPalette listColours = m_list->palette();
    listColours.setColor(QPalette::Highlight, wash);
    listColours.setColor(QPalette::HighlightedText, listColours.color(QPalette::Text));
    m_list->setPalette(listColours);
    split->addWidget(m_list);
    auto* content = new QWidget;
    auto* outer = new QHBoxLayout(content);
    outer->setContentsMargins(20, 20, 20, 20);
    auto* inner = new QWidget;
    inner->setMaximumWidth(760);
    m_detail = new QVBoxLayout(inner);
    m_detail->setContentsMargins(0, 0, 0, 0);
    m_detail->setSpacing(14);
    outer->addWidget(inner, 1, Qt::AlignTop);
    auto* scroll = scrollOver(content);
    scroll->setMinimumWidth(320);
    split->addWidget(scroll);
    split->setStretchFactor(1, 1);
    split->setSizes({280, 600});
    // Until there is a commit to list, its message stands where the list would be, not
    // above an empty list.
    m_body = new QStackedWidget;
    m_body->addWidget(split);
    m_note = plainLabel(qString(Pages::historyMessage(std::nullopt)));
    m_note->setObjectName(QStringLiteral("history.note"));
    m_note->setAlignment(Qt::AlignCenter);
    m_note->setWordWrap(true);
    m_note->setContentsMargins(20, 20, 20, 20);
    setShade(m_note, Shade::secondary);
    m_body->addWidget(m_note);
    m_body->setCurrentWidget(m_note);
    // The message stands in one place at a time: in the note while there is nothing to list, in
    // the header once there is.
    m_message->hide();
    column->addWidget(m_body, 1);
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        // The row is -1 when nothing is current, as while the list is being cleared, and that must
        // not touch the selection.
        if (!m_entries || row < 0 || row >= static_cast<int>(m_entries->size()))
            return;
        const std::string id = (*m_entries)[static_cast<std::size_t>(row)].commit.id;
        if (m_selection != id) {
            m_selection = id;
            showSelection();
        }
    });
    observe(this, m_git->status.changed, [this] { loadHistory(); });
    loadHistory();
}

// Reads the item's history again whenever the git status changes. The key joins the head commit
// with the item, so a new commit gives a new key; without a head it is the item's id alone.
void ItemHistoryPage::loadHistory()
{
    std::weak_ptr<GitModel> weak = m_git;
    m_history.load(
        m_git->status->head.value_or("") + m_itemID,
        [weak, id = m_itemID]() -> KelvorPlatform::Task<std::vector<TrevixKit::FileHistoryEntry>> {
            auto git = weak.lock();
            if (!git)
                throw KelvorPlatform::CancellationError();
            return git->history(id);
        },
        [this](std::vector<TrevixKit::FileHistoryEntry> entries) {
            m_entries = std::move(entries);
            // The choice is kept by commit id while that commit is still listed. With b chosen in
            // a, b, c, a new d at the front leaves b chosen; if b is gone, the first entry is
            // taken, and an empty list clears the choice.
            const bool kept = m_selection && std::ranges::any_of(*m_entries, [&](const auto& e) { return e.commit.id == *m_selection; });
            if (!kept)
                m_selection = m_entries->empty() ? std::nullopt : std::optional(m_entries->front().commit.id);
            // The selection must be settled before this call, which marks the matching row as it
            // builds the list.
            showEntries();
            showSelection();
        });
}

void ItemHistoryPage::showEntries()
{
    const QString message = qString(Pages::historyMessage(m_entries ? std::optional(m_entries->size()) : std::nullopt));
    const bool listed = m_entries && !m_entries->empty();
    m_message->setText(message);
    m_message->setVisible(listed);
    m_note->setText(message);
    m_body->setCurrentWidget(listed ? static_cast<QWidget*>(m_body->widget(0)) : m_note);
    m_title->setText(nameText(m_model.displayName(m_itemID)));
    // Keeps the rebuild from reaching the row handler; loadHistory calls showSelection itself
    // afterwards.
    const QSignalBlocker quiet(m_list);
    m_list->clear();
    if (!m_entries)
        return;
    // Taken once, so all rows count their relative times from the same moment.
    const auto now = std::chrono::system_clock::now();
    for (const auto& entry : *m_entries) {
        auto* item = new QListWidgetItem(m_list);
        item->setData(Qt::UserRole, qString(entry.commit.id));
        // The row is a widget of its own, and its item does not take a height from it, so the size
        // is given here.
        item->setSizeHint(QSize(260, 42));
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("history.row"));
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(8, 4, 8, 4);
        layout->setSpacing(8);
        layout->addWidget(new InitialsBadge(entry.commit.author, false, false), 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        auto* summary = new HistoryElidedLabel(nameText(entry.commit.summary));
        summary->setObjectName(QStringLiteral("history.summary"));
        texts->addWidget(summary);
        auto* detail = new HistoryElidedLabel(nameText(entry.commit.author) + qString(" · " + GitPanelTexts::relativeTime(entry.commit.date, now)));
        detail->setFont(captionFont());
        setShade(detail, Shade::secondary);
        texts->addWidget(detail);
        layout->addLayout(texts, 1);
        // The list takes ownership of the row widget, and clearing the list deletes it.
        m_list->setItemWidget(item, row);
        if (m_selection == entry.commit.id)
            m_list->setCurrentItem(item);
    }
}

// Rebuilds the detail side for the selected commit, in this order: header, card, any changes
// already held for this commit, then a fresh read that updates the card.
void ItemHistoryPage::showSelection()
{
    clear(m_detail);
    if (!m_entries || !m_selection)
        return;
    const auto found = std::ranges::find_if(*m_entries, [&](const auto& e) { return e.commit.id == *m_selection; });
    if (found == m_entries->end())
        return;
    // A copy, because the work, which takes its own from it, may still be running when a reload
    // replaces m_entries.
    const auto entry = *found;
    m_detail->addWidget(commitHeader(entry.commit, m_git->unpushed->contains(entry.commit.id), m_git->hostName()));
    auto* card = new ItemChangesCard(Pages::commitLetter(entry.file.status, true), Pages::pathSymbol(entry.file.path),
                                     nameText(m_model.displayName(m_itemID)), nameText(entry.file.path));
    m_detail->addWidget(card);
    m_card = card;
    // The outer optional says whether a read has finished, the inner one whether it gave a list. A
    // reload with the same selection thus fills its new card at once instead of leaving it bare
    // until the read ends.
    if (m_loaded && m_loadedFor == *m_selection)
        card->setChanges(*m_loaded ? **m_loaded : std::vector<TrevixKit::FieldChange> {}, !*m_loaded);
    // With a single file the card already shows the whole commit, so the button appears from two
    // files on.
    if (entry.commit.files.size() >= 2) {
        auto* all = new QPushButton(qString(Pages::showAllItems(entry.commit.files.size())));
        all->setObjectName(QStringLiteral("history.showAll"));
        all->setFlat(true);
        all->setCursor(Qt::PointingHandCursor);
        all->setStyleSheet(QStringLiteral("QPushButton { color: palette(link); text-align: left; padding: 0; border: none; }"));
        connect(all, &QPushButton::clicked, this, [this, commit = entry.commit] { m_git->openCommit(commit); });
        m_detail->addWidget(all, 0, Qt::AlignLeft);
    }
    m_detail->addStretch(1);
    std::weak_ptr<GitModel> weak = m_git;
    m_changes.load(
        *m_selection,
        [weak, entry]() -> KelvorPlatform::Task<std::optional<std::vector<TrevixKit::FieldChange>>> {
            auto git = weak.lock();
            if (!git)
                throw KelvorPlatform::CancellationError();
            return git->historyChanges(entry);
        },
        [this, id = *m_selection](std::optional<std::vector<TrevixKit::FieldChange>> changes) {
            // The id and the result are stored together even if the selection has moved on, so
            // they always belong to each other; only the card is held back from a result that
            // isn't its own.
            m_loadedFor = id;
            m_loaded = changes;
            if (m_selection == id && m_card)
                m_card->setChanges(changes ? *changes : std::vector<TrevixKit::FieldChange> {}, !changes);
        });
}

} // namespace KelvorTrevix::ui
