/*
 * Builds a one-row band from the git model's state and rebuilds it from nothing on each refresh,
 * so no widget carries state from one refresh to the next. Model signals, a new item and a
 * finished history load all lead to refresh(), which empties the band, asks Strip::state which
 * case holds and adds that case's text and buttons. The history load runs beside this: its result
 * lands in m_last, which feeds the next refresh. m_fill is set there too and read later by
 * paintEvent.
 */
#include <KelvorTrevix/ui/git/RequestGitStrip.h>

#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/git/GitPanelTexts.h>
#include <KelvorTrevix/ui/foundation/Observe.h>
#include <KelvorTrevix/ui/foundation/QtString.h>
#include <KelvorTrevix/ui/git/ChangeRows.h>
#include <KelvorTrevix/ui/git/GitText.h>
#include <KelvorTrevix/ui/git/UncommittedChangesPage.h>
#include <KelvorTrevix/ui/shared/ChangeLetter.h>
#include <KelvorTrevix/ui/shared/GitSheet.h>
#include <KelvorTrevix/ui/shared/SymbolView.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>
#include <design/Readable.h>

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace KelvorTrevix::ui {

namespace {

namespace Strip = KelvorTrevix::GitStripTexts;
using KelvorDesign::Shade;

// The button has no parent here; adding it to m_band makes the strip its parent, and clearBand()
// later deletes it.
QPushButton* link(const QString& text, const char* name)
{
    auto* button = new QPushButton(text);
    button->setObjectName(QString::fromLatin1(name));
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { color: palette(link); padding: 0 2px; border: none; }"));
    return button;
}

// The author's initials badge as a small widget.
class InitialsView : public QWidget {
public:
    explicit InitialsView(std::string name) : m_name(std::move(name)) { setFixedSize(21, 21); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        paintInitials(&painter, rect(), m_name, false, false, palette());
    }

private:
    std::string m_name;
};

} // namespace

// m_git is declared before m_load, so the executor is read from the member, as the git argument
// has been moved from by then. Destruction runs the other way: m_load cancels its task while m_git
// is still held.
RequestGitStrip::RequestGitStrip(AppModel& model, std::shared_ptr<GitModel> git, QWidget* parent)
    : QWidget(parent), m_model(model), m_git(std::move(git)), m_load(this, m_git->executor())
{
    setObjectName(QStringLiteral("request.git"));
    m_band = new QHBoxLayout(this);
    m_band->setContentsMargins(16, 6, 16, 6);
    m_band->setSpacing(8);
    setFont(calloutFont());
    // These are the values refresh() reads or that its lookups may depend on. Several of them
    // changing in one git operation means several rebuilds, which is harmless as each starts from
    // an empty band.
    for (auto* signal : {&m_git->rows.changed, &m_git->savedPull.changed, &m_git->resolvedInLastPull.changed,
                         &m_git->status.changed, &m_git->state.changed, &m_git->commits.changed, &m_git->openedCommits.changed})
        observe(this, *signal, [this] { refresh(); });
    refresh();
}

void RequestGitStrip::setItem(std::optional<std::string> itemID)
{
    if (m_itemID == itemID)
        return;
    m_itemID = std::move(itemID);
    // The old item's last commit must not show under the new item while the new history loads.
    m_last.reset();
    refresh();
}

void RequestGitStrip::clearBand()
{
    // takeAt hands over the layout item but not the widget in it, so both have to go. The widget
    // goes by deleteLater because a click on one of these buttons can change the model and bring
    // refresh() here while that button is still emitting its signal.
    while (auto* item = m_band->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
}

void RequestGitStrip::refresh()
{
    clearBand();
    // The state the band's colour shows, for the checks that a conflict, a change and a
    // resolved conflict look apart.
    setProperty("colourState", QString());
    // With no item, or before git is ready, the strip takes no room and starts no load.
    if (!m_itemID || m_git->state.get() != GitModel::State::ready) {
        m_fill = Qt::transparent;
        setVisible(false);
        return;
    }
    const std::string id = *m_itemID;
    // The history, again whenever HEAD moves or the item changes.
    std::weak_ptr<GitModel> weak = m_git;
    // The key joins HEAD and the item: HEAD "ab12" and item "r7" give "ab12r7", and a repository
    // without a commit gives just "r7". A refresh with the same key starts nothing, so calling
    // load() on every refresh is fine, also from the store function below.
    m_load.load(
        m_git->status->head.value_or("") + id,
        [weak, id]() -> KelvorPlatform::Task<std::vector<TrevixKit::FileHistoryEntry>> {
            auto git = weak.lock();
            if (!git)
                throw KelvorPlatform::CancellationError();
            return git->history(id);
        },
        [this](std::vector<TrevixKit::FileHistoryEntry> entries) {
            std::optional<TrevixKit::FileHistoryEntry> last;
            if (!entries.empty())
                last = entries.front();
            // Rebuilds only if the newest commit differs or one appeared or went away. If the
            // front entry is still the commit already in m_last, the band stays as it is.
            if (last.has_value() != m_last.has_value() || (last && last->commit.id != m_last->commit.id)) {
                m_last = std::move(last);
                refresh();
            }
        });

    const auto& pull = m_git->savedPull.get();
    const auto state = Strip::state(id, m_git->rows.get(), pull, m_git->resolvedInLastPull.get(), m_last.has_value());
    // The Ignored width policy and the minimum of 0 let a long text be cut instead of widening the
    // editor, and the stretch of 1 pushes what follows to the right edge.
    const auto text = [this](const QString& value) {
        auto* label = plainLabel(value);
        label->setObjectName(QStringLiteral("request.git.text"));
        label->setFont(calloutFont());
        label->setMinimumWidth(0);
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        m_band->addWidget(label, 1);
        return label;
    };
    // A conflict's band and a change's look apart: the washes of an error and a warning.
    const auto tinted = [this](Shade shade) { return qColor(KelvorDesign::stateWash(shade, appearanceOf(palette()))); };
    // A copy, since the discard handler below needs the row after this function has returned.
    std::optional<ChangeRow> row;
    for (const auto& candidate : m_git->rows.get())
        if (candidate.id == id)
            row = candidate;
    switch (state) {
    case Strip::State::none:
        m_fill = Qt::transparent;
        setVisible(false);
        return;
    case Strip::State::conflict: {
        setProperty("colourState", QStringLiteral("conflict"));
        m_fill = tinted(Shade::red);
        auto* letter = new ChangeLetter(TrevixKit::GitChange::Kind::conflicted);
        letter->setBackdrop(m_fill);
        m_band->addWidget(letter);
        text(qString(Strip::conflictText(Strip::conflictAuthor(pull, id))));
        auto* resolve = new QPushButton(GitText::tr("Resolve"));
        resolve->setObjectName(QStringLiteral("request.git.resolve"));
        connect(resolve, &QPushButton::clicked, this, [this] { m_model.openTab(Tab::conflicts()); });
        m_band->addWidget(resolve);
        // Offered only for a saved pull that needs a merge commit. An unset byEditor counts as
        // false, so the button shows then too.
        if (pull && pull->needsMergeCommit() && !pull->byEditor.value_or(false)) {
            auto* cancel = link(GitText::tr("Cancel Pull"), "request.git.cancelPull");
            connect(cancel, &QPushButton::clicked, this, [this] { m_git->cancelPull(); });
            m_band->addWidget(cancel);
        }
        break;
    }
    case Strip::State::changed: {
        setProperty("colourState", QStringLiteral("changed"));
        m_fill = tinted(Shade::orange);
        // row is read without a check: Strip::state may answer changed only for an id that is
        // among the model's rows.
        auto* letter = new ChangeLetter(row->letter);
        letter->setBackdrop(m_fill);
        m_band->addWidget(letter);
        text(qString(Strip::changedText(row->letter)));
        auto* show = link(GitText::tr("Show Changes"), "request.git.showChanges");
        connect(show, &QPushButton::clicked, this, [this, id] { m_model.openTab(Tab::changes(id)); });
        m_band->addWidget(show);
        // While a pull is saved or a merge is under way the change can be shown but not discarded
        // from here.
        if (!pull && !m_git->status->isMerging) {
            auto* discard = link(qString(Strip::discardButton(row->letter)), "request.git.discard");
            connect(discard, &QPushButton::clicked, this, [this, changed = *row] { confirmRowDiscard(this, m_git, changed); });
            m_band->addWidget(discard);
        }
        break;
    }
    case Strip::State::resolved: {
        setProperty("colourState", QStringLiteral("resolved"));
        m_fill = tinted(Shade::green);
        m_band->addWidget(new SymbolView("checkmark", 14, Shade::green));
        text(GitText::tr("Conflict resolved in the last pull."));
        // Relies on Strip::state answering resolved only for an id in resolvedInLastPull. If the
        // model doesn't find the commit, the sentence stands without a button.
        if (auto commit = m_git->commit(m_git->resolvedInLastPull->at(id))) {
            auto* show = link(GitText::tr("Show Commit"), "request.git.showCommit");
            connect(show, &QPushButton::clicked, this, [this, found = *commit] { m_git->openCommit(found); });
            m_band->addWidget(show);
        }
        break;
    }
    case Strip::State::lastChange: {
        // colourState stays empty here, as this case has no wash. m_last is set, because its
        // presence is what Strip::state was told.
        m_fill = Qt::transparent;
        const auto& commit = m_last->commit;
        m_band->addWidget(new InitialsView(commit.author));
        auto* label = text(qString(Strip::lastChangeText(commit.author, GitPanelTexts::relativeTime(commit.date, m_now()), commit.summary)));
        // The label may be cut at a narrow width; the tooltip keeps the whole summary within
        // reach.
        label->setToolTip(qString(commit.summary));
        auto* show = link(GitText::tr("Show Commits"), "request.git.showCommits");
        connect(show, &QPushButton::clicked, this, [this, id] { m_model.openTab(Tab::history(id)); });
        m_band->addWidget(show);
        break;
    }
    }
    setVisible(true);
    // m_fill may be the only thing that changed, and assigning it doesn't make Qt repaint.
    update();
}

void RequestGitStrip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_fill);
}

} // namespace KelvorTrevix::ui
