/*
 * Shows one change row in two steps that run at different speeds. refresh() finds the row by its
 * id and rebuilds the header, card and buttons only when the row or the pull and merge state
 * differs from what is shown. It then hands a Key of everything the comparison depends on to
 * m_load, which fetches the field changes only when that Key differs. The result goes to m_changes
 * and from there into the current card. Model signals and a timer drive refresh(), so it has to do
 * little when nothing changed.
 */
#include <KelvorTrevix/ui/git/UncommittedChangesPage.h>

#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/app/CollectionLookup.h>
#include <KelvorTrevix/model/git/GitPanelTexts.h>
#include <KelvorTrevix/ui/foundation/Observe.h>
#include <KelvorTrevix/ui/foundation/Presenter.h>
#include <KelvorTrevix/ui/foundation/QtString.h>
#include <KelvorTrevix/ui/git/FieldChanges.h>
#include <KelvorTrevix/ui/git/GitText.h>
#include <KelvorTrevix/ui/shared/EmptyNote.h>

#include <QCoreApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace KelvorTrevix::ui {

namespace {

namespace Pages = KelvorTrevix::GitPageTexts;

} // namespace

// Returns at once, and the discard happens only if the confirm button is pressed. The alert holds
// its own copy of the row, so rows changing meanwhile don't alter what is discarded, and only a
// weak pointer to the model, so an open alert doesn't keep it alive.
void confirmRowDiscard(QWidget* over, const std::shared_ptr<GitModel>& git, const ChangeRow& row)
{
    const auto confirmation = GitPanelTexts::discardConfirmation(row);
    std::weak_ptr<GitModel> weak = git;
    auto* alert = makeAlert(over->window(), "discard", qString(confirmation.title), qString(confirmation.message),
                            {{"cancel", GitText::tr("Cancel"), AlertButton::Role::cancel, {}},
                             {"confirm", qString(confirmation.button), AlertButton::Role::destructive, [weak, row] {
                                  if (auto g = weak.lock())
                                      g->discard(row);
                              }}});
    // Nobody keeps a pointer to the alert, so it has to delete itself when it closes.
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->open();
}

UncommittedChangesPage::UncommittedChangesPage(AppModel& model, std::shared_ptr<GitModel> git, std::string rowID, QWidget* parent)
    : QWidget(parent), m_model(model), m_git(std::move(git)), m_rowID(std::move(rowID)), m_load(this, m_git->executor())
{
    setObjectName(QStringLiteral("git.changesPage"));
    m_pages = new QStackedLayout(this);
    m_none = new EmptyNote("checkmark", GitText::tr("No changes left"), GitText::tr("This item matches the last commit."));
    m_none->setObjectName(QStringLiteral("changes.none"));
    // The order of the two addWidget calls matters: m_none is page 0 and the scroll area page 1,
    // which refresh() selects by number.
    m_pages->addWidget(m_none);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* holder = new QWidget;
    auto* outer = new QHBoxLayout(holder);
    outer->setContentsMargins(20, 20, 20, 20);
    m_content = new QWidget;
    m_content->setMaximumWidth(820);
    m_column = new QVBoxLayout(m_content);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(14);
    outer->addWidget(m_content, 1, Qt::AlignTop);
    outer->addStretch(0);
    scroll->setWidget(holder);
    m_pages->addWidget(scroll);

    for (auto* signal : {&m_git->rows.changed, &m_git->status.changed, &m_git->savedPull.changed, &m_model.collections.changed,
                         &m_model.environments.changed, &m_model.tabs.changed})
        observe(this, *signal, [this] { refresh(); });
    // Unsaved edits of an open tab change what is compared without a model signal here: look
    // again while the page shows.
    m_edits = new QTimer(this);
    // Twice a second the key is built anew and compared. If no edit was made, the row and the key
    // are equal to the last ones, so no widget is rebuilt and no load starts.
    m_edits->setInterval(500);
    connect(m_edits, &QTimer::timeout, this, [this] { refresh(); });
    m_edits->start();
    refresh();
}

// Returns a copy, which stays valid when the model replaces its rows.
std::optional<ChangeRow> UncommittedChangesPage::row() const
{
    for (const auto& row : m_git->rows.get())
        if (row.id == m_rowID)
            return row;
    return std::nullopt;
}

// Holds values, not pointers into the model, so a later edit makes the new key differ from the
// stored one. A part that isn't found stays unset, and an item appearing or vanishing therefore
// changes the key too.
UncommittedChangesPage::Key UncommittedChangesPage::keyFor(const ChangeRow& row) const
{
    Key key {row, m_git->status->head, std::nullopt, std::nullopt, std::nullopt};
    if (row.collectionID)
        if (const auto* collection = findCollection(m_model, *row.collectionID))
            if (const auto* item = collection->item(row.id))
                key.stored = *item;
    for (const auto& environment : m_model.environments.get())
        if (environment.id == row.id)
            key.environment = environment;
    for (const auto& tab : m_model.tabs.get()) {
        const auto& item = tab.itemTab();
        if (item && item->itemID().get() == row.id) {
            // The tab's edited item is worked out from the stored one, so without a stored item
            // there is nothing to ask for. The search ends at the first tab showing this item
            // either way.
            if (key.stored)
                key.edited = item->item(*key.stored);
            break;
        }
    }
    return key;
}

void UncommittedChangesPage::refresh()
{
    const auto current = row();
    if (!current) {
        m_pages->setCurrentWidget(m_none);
        // Forgetting the shown row makes the widgets be built again if the row comes back, even
        // with equal values.
        m_shownRow.reset();
        return;
    }
    m_pages->setCurrentIndex(1);
    const bool stopped = m_git->savedPull->has_value();
    const bool merging = m_git->status->isMerging;
    // Rebuilding on each timer tick would replace a button between the press and the release of
    // the mouse, and the click would be lost. The first refresh builds because m_shownRow is
    // unset.
    if (!m_shownRow || !(*m_shownRow == *current) || m_shownStopped != stopped || m_shownMerging != merging) {
        m_shownRow = current;
        m_shownStopped = stopped;
        m_shownMerging = merging;
        while (auto* item = m_column->takeAt(0)) {
            // The stretch at the end of the column has no widget. Widgets go by deleteLater, as
            // refresh() may run from a click on one of them; m_card then points to a card about to
            // go and is replaced below in the same pass.
            if (item->widget())
                item->widget()->deleteLater();
            delete item;
        }
        m_column->addWidget(gitPageHeader(qString(Pages::yourChangesTitle(current->name)),
                                          GitText::tr("Not committed yet. Each change is listed by field; body and scripts show the "
                                                   "changed lines.")));
        m_card = new ItemChangesCard(current->letter, Pages::rowSymbol(*current), qString(GitPanelTexts::rowName(*current)),
                                    qString(GitPanelTexts::rowPlace(*current)));
        // Gives the new card what was loaded last, so it isn't blank until the next load ends. An
        // unset m_changes means nothing has loaded yet, unlike an empty list.
        m_card->setChanges(m_changes);
        m_column->addWidget(m_card);
        auto* buttons = new QHBoxLayout;
        if (auto open = Pages::openButton(*current)) {
            auto* button = new QPushButton(qString(*open));
            button->setObjectName(QStringLiteral("changes.open"));
            // Reads collectionID without a check: Pages::openButton may give a text only for a row
            // that has a collection.
            connect(button, &QPushButton::clicked, this, [this, id = current->id, collection = *current->collectionID] {
                m_model.openItem(id, collection);
            });
            buttons->addWidget(button);
        }
        if (Pages::canDiscard(*current, stopped, merging)) {
            auto* button = new QPushButton(qString(GitPanelTexts::discardMenuText(*current)));
            button->setObjectName(QStringLiteral("changes.discard"));
            connect(button, &QPushButton::clicked, this, [this, row = *current] { confirmRowDiscard(this, m_git, row); });
            buttons->addWidget(button);
        }
        buttons->addStretch(1);
        // The buttons sit in a widget rather than in a bare nested layout because the clearing
        // loop above deletes widgets: deleting this one takes its buttons along.
        auto* row = new QWidget;
        row->setLayout(buttons);
        m_column->addWidget(row);
        m_column->addStretch(1);
    }
    std::weak_ptr<GitModel> weak = m_git;
    m_load.load(
        keyFor(*current),
        [weak, row = *current]() -> KelvorPlatform::Task<std::vector<TrevixKit::FieldChange>> {
            auto git = weak.lock();
            if (!git)
                throw KelvorPlatform::CancellationError();
            return git->uncommittedChanges(row);
        },
        [this](std::vector<TrevixKit::FieldChange> changes) {
            // An unset m_changes differs from any list, so a first result reaches the card even
            // when it is empty. After that, an equal result leaves the card untouched.
            if (m_changes == changes)
                return;
            m_changes = std::move(changes);
            if (m_card)
                m_card->setChanges(m_changes);
        });
}

} // namespace KelvorTrevix::ui
