/*
 * Builds the sidebar's git page once, in the constructor, and from then on updates the same
 * widgets. Data flows from GitModel to the page: a change in one of the observed values leads to
 * refresh(), which reads the model anew and sets texts, visibility and list heights. Typing in the
 * commit form flows the other way, into the model's summary and details, and values are compared
 * before they are set so that the two directions do not chase each other. The banners differ:
 * refreshBanners() deletes and rebuilds them, on a list of signals of its own. Clicks open tabs
 * through AppModel or call GitModel, while discarding a change and allowing a token ask for
 * confirmation first.
 */
#include <KelvorTrevix/ui/git/ChangesPanel.h>

#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/git/GitModel.h>
#include <KelvorTrevix/model/git/GitPanelTexts.h>
#include <KelvorTrevix/ui/foundation/Icons.h>
#include <KelvorTrevix/ui/foundation/Observe.h>
#include <KelvorTrevix/ui/foundation/PlainToolTip.h>
#include <KelvorTrevix/ui/foundation/Presenter.h>
#include <KelvorTrevix/ui/foundation/QtString.h>
#include <KelvorTrevix/ui/git/ChangeRows.h>
#include <KelvorTrevix/ui/git/GitText.h>
#include <KelvorTrevix/ui/shared/Banner.h>
#include <KelvorTrevix/ui/shared/ElidedLabel.h>
#include <KelvorTrevix/ui/shared/EmptyNote.h>
#include <KelvorTrevix/ui/shared/GitSheet.h>
#include <KelvorTrevix/ui/shared/ShellStyle.h>
#include <KelvorTrevix/ui/shared/SymbolView.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>

#include <QBoxLayout>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace KelvorTrevix::ui {

namespace {

namespace Texts = KelvorTrevix::GitPanelTexts;
using KelvorDesign::Shade;

// The button has no parent yet; the layout it is added to hands it to the widget that owns the
// layout. The object name is read as Latin-1, so keep it to plain characters.
QPushButton* linkButton(const QString& text, const char* name)
{
    auto* button = new QPushButton(text);
    button->setObjectName(QString::fromLatin1(name));
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    // Disabled, the palette's disabled text colour, which stays readable on the surface.
    button->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 0 2px; border: none; }"
                                         "QPushButton:enabled { color: palette(link); }"));
    return button;
}

// Often created with an empty text that refresh() or refreshCommitState() fills in later. It
// wraps, so a long sentence makes the column taller and not wider.
QLabel* note(const QString& text, const char* name)
{
    auto* label = plainLabel(text);
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(true);
    label->setFont(captionFont());
    setShade(label, Shade::secondary);
    return label;
}

// Shared by the change rows and the commits. With no scroll bars of its own, the view depends on
// fitToRows() to give it the height of its rows; a row below that height could not be reached.
// NoSelection leaves the clicked signal working, which the commit list needs.
QListView* rowList(const char* name)
{
    auto* view = new QListView;
    view->setObjectName(QString::fromLatin1(name));
    view->setFrameShape(QFrame::NoFrame);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setMouseTracking(true);
    // Change rows with item lines are taller than rows without them, so one size cannot be assumed
    // for every list made here.
    view->setUniformItemSizes(false);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setAttribute(Qt::WA_MacShowFocusRect, false);
    view->viewport()->setAutoFillBackground(false);
    return view;
}

// A two-run text: a semibold headline, then the rest.
QLabel* headlineText(const QString& bold, const QString& rest)
{
    auto* label = new QLabel;
    // Rich text lets one label hold both weights and wrap them as one paragraph. It also means
    // that the label reads markup, hence the escaping of both parts below.
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    // Outside texts (names, branches) are escaped: the label shows them as written.
    label->setText(QStringLiteral("<b>") + bold.toHtmlEscaped() + QStringLiteral("</b> ") + rest.toHtmlEscaped());
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    return label;
}

} // namespace

// A title and the count after it on one line ("Not Committed · 2 of 5 included"), or the count
// on its own line under the title where the sidebar is narrower than both: neither is cut, and
// the pair never holds the sidebar wider.
class FoldingHeader : public QWidget {
public:
    // The layout is built on this widget, so adding the labels makes them its children. It starts
    // side by side with the same spacing fold() uses for that form, so a first fold that fits has
    // no direction to change.
    FoldingHeader(QLabel* title, QLabel* count)
        : m_title(title), m_count(count), m_layout(new QBoxLayout(QBoxLayout::LeftToRight, this))
    {
        m_layout->setContentsMargins(0, 0, 0, 0);
        m_layout->setSpacing(spacing);
        m_layout->addWidget(title);
        m_layout->addWidget(count, 1);
        count->installEventFilter(this);
    }

    // The count as it reads after the title, and as it reads on a line of its own.
    void setCount(const QString& beside, const QString& under)
    {
        m_beside = beside;
        m_under = under;
        // New wordings can need the other form although the width stayed the same, so no resize
        // event would bring the fold about.
        fold(width());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The count is shown and hidden from outside, and a hidden count needs no room. The event
        // is only watched here and still goes on to the label.
        if (watched == m_count && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
            fold(width());
        return QWidget::eventFilter(watched, event);
    }

    // A new count ("10 of 12 included") asks for a new layout: it may fit beside the title no more.
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::LayoutRequest)
            fold(width());
        return QWidget::event(event);
    }

    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        // The width comes from the event, so the labels are arranged for the size this very resize
        // brings.
        fold(event->size().width());
    }

private:
    static constexpr int spacing = 6;

    // Measured from the font and not from the label's size hint: the label holds one of the two
    // wordings at a time, while fold() needs the width of both.
    int countWidth(const QString& text) const { return m_count->fontMetrics().horizontalAdvance(text) + 2; }

    void fold(int width)
    {
        // isHidden() tells whether the count itself was hidden. isVisible() would also be false
        // while the panel around it is not on screen, and the count would then be left out of the
        // sum.
        const bool counted = !m_count->isHidden();
        // An explicit minimum width takes the place of the one the layout asks for, which side by
        // side would be both labels together. Only the wider of the two stacked lines is demanded,
        // so the sidebar can shrink far enough for the fold to happen.
        setMinimumWidth(std::max(m_title->sizeHint().width(), counted ? countWidth(m_under) : 0));
        // With a title 100 wide and a count whose text measures 118, the pair needs 100 + 6 + 120
        // = 226: at 226 it stays on one line, at 225 the count goes under the title. A hidden
        // count always fits.
        const bool fits = !counted || width >= m_title->sizeHint().width() + spacing + countWidth(m_beside);
        // A changed text makes the layout send another LayoutRequest, which comes back here
        // through event(). Setting it only when it differs lets that round come to an end.
        if (m_count->text() != (fits ? m_beside : m_under))
            m_count->setText(fits ? m_beside : m_under);
        const auto direction = fits ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
        // Runs only when the form really changes. Stacked lines take no spacing between them, and
        // updateGeometry() tells the layout around the header that its height is now another.
        if (m_layout->direction() != direction) {
            m_layout->setDirection(direction);
            m_layout->setSpacing(fits ? spacing : 0);
            updateGeometry();
        }
    }

    QLabel* m_title;
    QLabel* m_count;
    QBoxLayout* m_layout;
    QString m_beside, m_under;
};

namespace {

// A push button whose title wraps onto a second line where the sidebar is narrower than it,
// rather than holding the sidebar wider or ending mid-word. Its title is its accessible name.
class WrappingButton : public QPushButton {
public:
    // QPushButton does not wrap its own text, so the title lives in a label inside it and the
    // button's own text stays empty. That is why the accessible name has to be set by hand.
    explicit WrappingButton(const QString& text)
        : m_title(plainLabel(text))
    {
        setAccessibleName(text);
        m_title->setWordWrap(true);
        m_title->setAlignment(Qt::AlignCenter);
        // The label would otherwise use the palette's window text colour, which need not suit a
        // button's face.
        m_title->setForegroundRole(QPalette::ButtonText);
        // Mouse events over the words go to the button beneath, so the whole face reacts as one.
        m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(padding, spacing, padding, spacing);
        layout->addWidget(m_title);
        // As tall as its lines at the width it is given (a fixed height would be one line's).
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    // On one line where there is room.
    QSize sizeHint() const override
    {
        // A title 150 wide gives 150 + 24 + 2 = 176. heightForWidth() takes the padding off again
        // and leaves the label 152, enough for a single line.
        const int width = m_title->fontMetrics().horizontalAdvance(m_title->text()) + 2 * padding + 2;
        return {width, heightForWidth(width)};
    }
    QSize minimumSizeHint() const override
    {
        // The width is that of the wrapped label at its narrowest, about its longest word, so the
        // sidebar can go below the one-line width. The height is that of an ordinary button;
        // heightForWidth() adds the further lines.
        return {m_title->minimumSizeHint().width() + 2 * padding, QPushButton::minimumSizeHint().height()};
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        // Never lower than an ordinary button. Given a width of 124 the label gets 100: if it
        // needs two lines of 16 there, the result is 32 + 8 = 40, while a single line gives 24 and
        // a button height of 30 would win.
        return std::max(QPushButton::sizeHint().height(), m_title->heightForWidth(width - 2 * padding) + 2 * spacing);
    }

private:
    static constexpr int padding = 12;
    static constexpr int spacing = 4;
    QLabel* m_title;
};

// A banner in the sidebar takes the height its wrapped lines need at the sidebar's width: at
// most its one-line height, it would cut them where the sidebar is narrow.
void fitsItsLines(QWidget* banner)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    // Layouts ask a widget for its height at a given width only when its policy says so. The
    // vertical Minimum makes the hint a lower bound that the banner may grow beyond.
    policy.setHeightForWidth(true);
    banner->setSizePolicy(policy);
}

} // namespace

// The order of creation matters in two places. Widgets appear in the column in the order they are
// added, and the signals are connected last because refresh() touches nearly all widgets made
// before. The note about missing git is page 0 and the change list page 1, which refresh() selects
// by that number.
ChangesPanel::ChangesPanel(AppModel& model, std::shared_ptr<GitModel> git, QWidget* parent)
    : QWidget(parent), m_model(model), m_git(std::move(git))
{
    setObjectName(QStringLiteral("changes.panel"));
    m_pages = new QStackedLayout(this);

    // Git missing.
    m_missing = new QWidget;
    {
        auto* column = new QVBoxLayout(m_missing);
        column->setSpacing(10);
        column->addStretch(1);
        auto* empty = new EmptyNote("terminal", GitText::tr("Git isn’t installed on this computer"),
                                    GitText::tr("KelvorTrevix uses the git of your system. Install it with your package manager, "
                                             "for example sudo apt install git, then choose Check Again."));
        empty->setMaximumHeight(220);
        column->addWidget(empty);
        auto* again = linkButton(GitText::tr("Check Again"), "changes.checkAgain");
        connect(again, &QPushButton::clicked, this, [this] {
            // Opens the current space once more, which looks for git again. Without a space the
            // click does nothing.
            if (auto space = m_git->space.get())
                m_git->open(*space);
        });
        column->addWidget(again, 0, Qt::AlignHCenter);
        column->addStretch(1);
    }
    m_pages->addWidget(m_missing);

    // The change list.
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("changes.list"));
    // The content takes the width of the scroll area, so labels wrap at the sidebar's width.
    // Without this, and with the horizontal bar off, long lines would run out of sight.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list = new QWidget;
    scroll->setWidget(m_list);
    m_pages->addWidget(scroll);
    auto* column = new QVBoxLayout(m_list);
    column->setContentsMargins(10, 8, 10, 10);
    column->setSpacing(8);

    auto* branchRow = new QHBoxLayout;
    branchRow->setSpacing(6);
    branchRow->addWidget(new SymbolView("arrow.triangle.branch", 14));
    // A long branch name ends in "…" (the whole as its tooltip); how it stands wraps, so its
    // counts stay in sight in any language.
    m_branch = new ElidedLabel;
    m_branch->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_branch->setObjectName(QStringLiteral("changes.branch"));
    QFont semibold = calloutFont();
    semibold.setWeight(QFont::DemiBold);
    m_branch->setFont(semibold);
    branchRow->addWidget(m_branch);
    m_sync = plainLabel({});
    m_sync->setObjectName(QStringLiteral("changes.sync"));
    m_sync->setFont(calloutFont());
    m_sync->setWordWrap(true);
    setShade(m_sync, Shade::secondary);
    branchRow->addWidget(m_sync, 1);
    column->addLayout(branchRow);

    m_banners = new QVBoxLayout;
    m_banners->setSpacing(8);
    column->addLayout(m_banners);

    auto* title = plainLabel(GitText::tr("Not Committed"));
    title->setFont(headlineFont());
    m_included = plainLabel({});
    m_included->setObjectName(QStringLiteral("changes.included"));
    setShade(m_included, Shade::secondary);
    m_includedHeader = new FoldingHeader(title, m_included);
    column->addWidget(m_includedHeader);

    m_nothing = plainLabel(GitText::tr("Nothing to commit. Everything on this computer is in a commit."));
    m_nothing->setObjectName(QStringLiteral("changes.nothing"));
    m_nothing->setWordWrap(true);
    m_nothing->setFont(calloutFont());
    setShade(m_nothing, Shade::secondary);
    column->addWidget(m_nothing);

    m_rowsModel = new ChangeRowsModel(m_model, m_git, this);
    m_changes = rowList("changes.rows");
    m_changes->setModel(m_rowsModel);
    // A view takes ownership of neither its model nor its delegate. The delegate is therefore made
    // a child of the view, and the model a child of the panel.
    auto* delegate = new ChangeRowDelegate(m_rowsModel, m_changes);
    m_changes->setItemDelegate(delegate);
    m_changes->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_changes, &QWidget::customContextMenuRequested, this, &ChangesPanel::showRowMenu);
    delegate->clicked = [this](const ChangeRow& row) { m_model.openTab(Tab::changes(row.id)); };
    delegate->doubleClicked = [this](const ChangeRow& row) { openRow(row); };
    delegate->itemDoubleClicked = [this](const ChangeRow& row, const TrevixKit::ItemChange& item) {
        // An item that is gone has nothing left to open, and openItem() needs a collection's id,
        // which a row need not have.
        if (!item.isGone && row.collectionID)
            m_model.openItem(item.id, *row.collectionID);
    };
    column->addWidget(m_changes);

    m_form = new QWidget;
    {
        auto* form = new QVBoxLayout(m_form);
        form->setContentsMargins(0, 6, 0, 6);
        form->setSpacing(6);
        m_summary = new QLineEdit;
        m_summary->setObjectName(QStringLiteral("commit.summary"));
        m_summary->setPlaceholderText(GitText::tr("Summary (required)"));
        form->addWidget(m_summary);
        m_details = new QPlainTextEdit;
        m_details->setObjectName(QStringLiteral("commit.description"));
        m_details->setPlaceholderText(GitText::tr("Description"));
        // Tab moves on to the next control instead of typing a tab character, so the form can be
        // walked through by keyboard.
        m_details->setTabChangesFocus(true);
        // The field holds between two and four lines in its own font: with a line spacing of 17 it
        // is at least 46 and at most 80 high.
        const int line = QFontMetrics(m_details->font()).lineSpacing();
        m_details->setMinimumHeight(2 * line + 12);
        m_details->setMaximumHeight(4 * line + 12);
        form->addWidget(m_details);
        m_commitPush = new QPushButton;
        m_commitPush->setObjectName(QStringLiteral("commit.push"));
        m_commitPush->setDefault(true);
        form->addWidget(m_commitPush);
        makeProminent(m_commitPush);
        m_codeCommits = note({}, "commit.codeCommits");
        form->addWidget(m_codeCommits);
        m_commitProblem = note({}, "commit.problem");
        form->addWidget(m_commitProblem);
        m_commitOnly = linkButton(GitText::tr("Commit Only"), "commit.only");
        form->addWidget(m_commitOnly, 0, Qt::AlignHCenter);
    }
    // textEdited comes from typing only, not from setText(), so a summary that refresh() puts into
    // the field is not written back to the model.
    connect(m_summary, &QLineEdit::textEdited, this, [this](const QString& text) { m_git->summary.set(text.toStdString()); });
    // textChanged also fires when refresh() calls setPlainText(). The text then equals the
    // model's, and the comparison ends the round there.
    connect(m_details, &QPlainTextEdit::textChanged, this, [this] {
        const std::string text = m_details->toPlainText().toStdString();
        if (text != m_git->details.get())
            m_git->details.set(text);
    });
    // The argument is all that sets the two buttons apart: true also sends the commit to the
    // server, false leaves it on this computer.
    connect(m_commitPush, &QPushButton::clicked, this, [this] { m_git->commit(true); });
    connect(m_commitOnly, &QPushButton::clicked, this, [this] { m_git->commit(false); });
    column->addWidget(m_form);

    m_outside = note({}, "changes.outside");
    column->addWidget(m_outside);

    m_commitsHeader = plainLabel({});
    m_commitsHeader->setObjectName(QStringLiteral("changes.commitsHeader"));
    m_commitsHeader->setFont(headlineFont());
    column->addWidget(m_commitsHeader);
    m_commitsModel = new CommitRowsModel(m_git, this);
    m_commits = rowList("changes.commits");
    m_commits->setModel(m_commitsModel);
    m_commits->setItemDelegate(new CommitRowDelegate(m_commitsModel, m_commits));
    connect(m_commits, &QListView::clicked, this, [this](const QModelIndex& index) {
        // commitAt() answers with a pointer that may be null, so a row without a commit behind it
        // is passed over.
        if (const auto* commit = m_commitsModel->commitAt(index.row()))
            m_git->openCommit(*commit);
    });
    column->addWidget(m_commits);
    m_hidden = note({}, "changes.hiddenCommits");
    column->addWidget(m_hidden);
    column->addStretch(1);

    // A value that refresh() starts to read needs its signal in this list, or the panel goes on
    // showing the old one until something else changes. The signals that also matter to the
    // banners are listed again below.
    for (auto* signal : {&m_git->state.changed, &m_git->status.changed, &m_git->remote.changed, &m_git->savedPull.changed,
                         &m_git->lastFailure.changed, &m_git->fetchProblem.changed,
                         &m_git->rows.changed, &m_git->included.changed, &m_git->changesOutside.changed, &m_git->commits.changed,
                         &m_git->unpushed.changed, &m_git->commitsNotShown.changed, &m_git->codeCommits.changed,
                         &m_git->summary.changed, &m_git->details.changed, &m_git->tokensAllowed.changed,
                         &m_git->letters.changed, &m_git->fileSecrets.changed, &m_git->secretsFound.changed, &m_git->operation.changed})
        observe(this, *signal, [this] { refresh(); });
    // A token moved into a secret variable leaves the changed file's row as it was: the warnings,
    // and the form's reason not to commit, follow the items themselves too.
    for (auto* signal : {&m_git->savedPull.changed, &m_git->rows.changed, &m_git->letters.changed, &m_git->tokensAllowed.changed,
                         &m_git->fileSecrets.changed, &m_git->secretsFound.changed, &m_model.collections.changed})
        observe(this, *signal, [this] { refreshBanners(); });
    // Editing a collection can change whether a commit is possible but not the texts and lists
    // above, so only the form's state is read again and the lists are not measured anew.
    observe(this, m_model.collections.changed, [this] { refreshCommitState(); });
    // The observers tell of changes; what the model holds already is put on the page here.
    refresh();
    refreshBanners();
}

// Can be called at any time and any number of times: it keeps no state of its own and derives
// everything from the model. It leaves the banners alone.
void ChangesPanel::refresh()
{
    // Returning early leaves the list page as it was. That does no harm while it is hidden,
    // because a change of state comes back here and goes through everything below.
    if (m_git->state.get() == GitModel::State::missing) {
        m_pages->setCurrentWidget(m_missing);
        return;
    }
    m_pages->setCurrentIndex(1);
    const auto& status = m_git->status.get();
    // Without a remote the server stays empty, and syncText() chooses its words from that.
    const auto server = m_git->remote.get() ? std::optional<std::string>(m_git->remote.get()->host()) : std::nullopt;
    const std::string serverName = m_git->hostName();
    // A branch name from outside beside the panel's words: its marks shown, isolated.
    m_branch->setFullText(nameText(m_git->branchName()));
    const auto& failure = m_git->lastFailure.get();
    m_sync->setText(QStringLiteral("· ")
                    + qString(Texts::syncText(status, server, failure ? std::optional(failure->operation) : std::nullopt,
                                              m_git->fetchProblem.get().has_value())));

    // While a pull waits to be resolved the change rows stay in view, but the included count and
    // the commit form are hidden. The way on is then through the pull's banner.
    const bool stopped = m_git->savedPull->has_value();
    const auto& rows = m_git->rows.get();
    // Visibility is set before the texts because setCount() folds the header at once and asks
    // whether the count is hidden.
    m_included->setVisible(!rows.empty() && !stopped);
    m_includedHeader->setCount(qString(Texts::includedText(m_git->included->size(), rows.size())),
                               qString(Texts::includedTextUnderTitle(m_git->included->size(), rows.size())));
    m_nothing->setVisible(rows.empty());
    m_changes->setVisible(!rows.empty());
    // Done on each refresh, since rows may have been added or gained item lines, and the view does
    // not scroll to what its height leaves out.
    fitToRows(m_changes, *m_rowsModel);
    m_form->setVisible(!rows.empty() && !stopped);

    // Set from the model (not typed), a summary longer than its field shows its start.
    if (m_summary->text().toStdString() != m_git->summary.get()) {
        // Each typed letter changes the model and so leads back here. The comparison leaves the
        // field untouched then; setting the text again would throw the cursor to the end in the
        // middle of a word.
        m_summary->setText(qString(m_git->summary.get()));
        if (!m_summary->hasFocus())
            m_summary->setCursorPosition(0);
    }
    // As with the summary, an unneeded setPlainText() would move the cursor to the start and drop
    // the undo history while the user is typing.
    if (m_details->toPlainText().toStdString() != m_git->details.get())
        m_details->setPlainText(qString(m_git->details.get()));
    // A branch counts as published once it has an upstream. This picks the wording of the main
    // button, and the note about code commits shows only for such a branch.
    const bool published = status.upstream.has_value();
    m_commitPush->setText(qString(Texts::commitButton(published)));
    m_commitPush->setToolTip(GitText::tr("Commit the ticked changes and send them to %1 (Ctrl+Alt+Return)").arg(nameText(serverName)));
    m_codeCommits->setVisible(published && m_git->codeCommits.get() > 0);
    m_codeCommits->setText(qString(Texts::codeCommitsText(m_git->codeCommits.get())));
    refreshCommitState();

    m_outside->setVisible(m_git->changesOutside.get() >= 1);
    m_outside->setText(qString(Texts::outsideText(m_git->changesOutside.get())));
    m_commitsHeader->setText(qString(Texts::commitsHeader(status.branch)));
    fitToRows(m_commits);
    m_hidden->setVisible(m_git->commitsNotShown.get() >= 1);
    m_hidden->setText(qString(Texts::hiddenCommitsText(m_git->commitsNotShown.get())));
}

// Kept apart from refresh() because a change in the collections needs this part alone. Both
// buttons follow the same condition, and the reason shown below them is asked for separately;
// without one, its label takes no room in the form.
void ChangesPanel::refreshCommitState()
{
    const bool canCommit = m_git->canCommit();
    m_commitPush->setEnabled(canCommit);
    m_commitOnly->setEnabled(canCommit);
    const auto problem = m_git->commitProblem();
    m_commitProblem->setVisible(problem.has_value());
    m_commitProblem->setText(problem ? qString(*problem) : QString());
}

// Starts from nothing each time: first the banner of a waiting pull, if there is one, then one
// banner for each row in which a secret was found. Nothing kept in a banner's widgets outlives the
// next call.
void ChangesPanel::refreshBanners()
{
    // takeAt() returns null once the layout is empty, which ends the loop. A layout item does not
    // own its widget, so both are deleted; the banner's buttons and their connections go with it.
    while (auto* item = m_banners->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (const auto& pull = m_git->savedPull.get()) {
        auto* content = new QWidget;
        auto* lines = new QVBoxLayout(content);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(6);
        lines->addWidget(headlineText(qString(Texts::pullTitle(*pull)), GitText::tr("Nothing is lost: choose which version to keep.")));
        auto* buttons = new QHBoxLayout;
        auto* resolve = new QPushButton(GitText::tr("Resolve"));
        resolve->setObjectName(QStringLiteral("changes.resolve"));
        connect(resolve, &QPushButton::clicked, this, [this] { m_model.openTab(Tab::conflicts()); });
        buttons->addWidget(resolve);
        // Cancelling is offered for a pull that needs a merge commit, unless byEditor is true; an
        // unset byEditor counts as false. In the other cases the banner has Resolve alone.
        if (pull->needsMergeCommit() && !pull->byEditor.value_or(false)) {
            auto* cancel = linkButton(GitText::tr("Cancel Pull"), "changes.cancelPull");
            connect(cancel, &QPushButton::clicked, this, [this] { m_git->cancelPull(); });
            buttons->addWidget(cancel);
        }
        buttons->addStretch(1);
        lines->addLayout(buttons);
        auto* banner = new Banner(Banner::Style::bad, "exclamationmark.triangle", content);
        banner->setObjectName(QStringLiteral("changes.pull"));
        fitsItsLines(banner);
        m_banners->addWidget(banner);
    }
    const auto& warnings = m_git->secretWarnings();
    for (const auto& row : m_git->rowsWithSecrets()) {
        const auto found = warnings.find(row.id);
        // A row without an entry among the warnings is spoken of as holding a token; only a
        // warning worded as a password switches the texts.
        const bool password = found != warnings.end() && Texts::isPasswordWording(found->second);
        auto* content = new QWidget;
        auto* lines = new QVBoxLayout(content);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(6);
        Banner* banner = nullptr;
        // A row the user has already allowed gets a plain reminder with a way back; any other gets
        // the warning with its two choices.
        if (m_git->tokensAllowed->contains(row.id)) {
            auto* text = plainLabel(qString(Texts::tokenAllowedText(row.name, password)));
            text->setWordWrap(true);
            lines->addWidget(text);
            auto* undo = linkButton(qString(Texts::tokenUndoButton(password)), "changes.token.undo");
            // The id is captured by value, as the row belongs to the loop and is gone by the time
            // of the click. tokensAllowed is among the signals that rebuild the banners, so the
            // warning takes the reminder's place.
            connect(undo, &QPushButton::clicked, this, [this, id = row.id] {
                m_git->tokensAllowed.modify([&](auto& ids) { ids.erase(id); });
            });
            lines->addWidget(undo, 0, Qt::AlignLeft);
            banner = new Banner(Banner::Style::warn, "key", content);
        } else {
            lines->addWidget(headlineText(qString(Texts::tokenHeadline(row.name, password)),
                                          GitText::tr("It would go into the repository with this commit.")));
            // One under the other: side by side they are wider than the sidebar.
            auto* move = new WrappingButton(GitText::tr("Move to a Secret Variable"));
            move->setObjectName(QStringLiteral("changes.token.move"));
            // Only names the item to AppModel; nothing is moved here. Once the collections change,
            // the banners are built again from what is then found.
            connect(move, &QPushButton::clicked, this, [this, id = row.id] { m_model.moveTokenTarget.set(id); });
            lines->addWidget(move, 0, Qt::AlignLeft);
            auto* anyway = linkButton(GitText::tr("Commit Anyway…"), "changes.token.anyway");
            connect(anyway, &QPushButton::clicked, this, [this, row] { confirmToken(row); });
            lines->addWidget(anyway, 0, Qt::AlignLeft);
            banner = new Banner(Banner::Style::warn, "key", content);
            banner->setObjectName(QStringLiteral("changes.token"));
        }
        fitsItsLines(banner);
        m_banners->addWidget(banner);
    }
}

// Requests and folders open inside their collection, so a row of these kinds without a collection
// id opens nothing, as does a row of kind other. Collections and environments have tabs of their
// own.
void ChangesPanel::openRow(const ChangeRow& row)
{
    switch (row.kind) {
    case ChangeRow::Kind::request:
    case ChangeRow::Kind::folder:
        if (row.collectionID)
            m_model.openItem(row.id, *row.collectionID);
        break;
    case ChangeRow::Kind::collection: m_model.openTab(Tab::collection(row.id)); break;
    case ChangeRow::Kind::environment: m_model.openTab(Tab::environment(row.id)); break;
    case ChangeRow::Kind::other: break;
    }
}

void ChangesPanel::showRowMenu(const QPoint& at)
{
    // The point is in the coordinates of the view's viewport, which indexAt() expects and from
    // which the menu's place on the screen is worked out below. Beside the rows the index is
    // invalid and its row is -1.
    const QModelIndex index = m_changes->indexAt(at);
    const ChangeRow* found = m_rowsModel->rowAt(index.row());
    if (!found)
        return;
    // Copied because the pointer leads into a list that a refresh may replace while the menu is
    // open. The actions below capture this copy in turn.
    const ChangeRow row = *found;
    const auto actions = Texts::rowActions(row, m_rowsModel->pullStopped(), m_rowsModel->merging());
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("change.menu"));
    // popup() returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (actions.showChanges)
        connect(menu->addAction(GitText::tr("Show Changes")), &QAction::triggered, this,
                [this, row] { m_model.openTab(Tab::changes(row.id)); });
    if (actions.open)
        connect(menu->addAction(GitText::tr("Open")), &QAction::triggered, this, [this, row] { openRow(row); });
    if (actions.showCommits)
        connect(menu->addAction(GitText::tr("Show Commits")), &QAction::triggered, this,
                [this, row] { m_model.openTab(Tab::history(row.id)); });
    if (actions.discard) {
        menu->addSeparator();
        auto* discard = menu->addAction(qString(Texts::discardMenuText(row)));
        discard->setObjectName(QStringLiteral("change.discard"));
        connect(discard, &QAction::triggered, this, [this, row] { confirmDiscard(row); });
    }
    // With no action to offer, the menu is never shown and so never closes; it has to be deleted
    // here.
    if (menu->actions().isEmpty()) {
        delete menu;
        return;
    }
    menu->popup(m_changes->viewport()->mapToGlobal(at));
}

// Only opens the question and returns; the discarding happens later in the button's handler, on
// the row as it was when the question was asked.
void ChangesPanel::confirmDiscard(const ChangeRow& row)
{
    const auto confirmation = Texts::discardConfirmation(row);
    // The open question does not keep the model alive. If the model is gone when the user
    // confirms, lock() gives null and nothing is discarded.
    std::weak_ptr<GitModel> weak = m_git;
    auto* alert = makeAlert(window(), "discard", qString(confirmation.title), qString(confirmation.message),
                            {{"cancel", GitText::tr("Cancel"), AlertButton::Role::cancel, {}},
                             {"confirm", qString(confirmation.button), AlertButton::Role::destructive, [weak, row] {
                                  if (auto g = weak.lock())
                                      g->discard(row);
                              }}});
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->open();
}

// Confirming starts no commit: it adds the row's id to tokensAllowed, which turns the banner into
// the reminder with its undo button. The commit itself still takes a press in the form.
void ChangesPanel::confirmToken(const ChangeRow& row)
{
    std::weak_ptr<GitModel> weak = m_git;
    const auto warnings = m_git->secretWarnings();
    const auto found = warnings.find(row.id);
    // Follows the same rule as the banner, so the question speaks of a password or a token just as
    // the warning did.
    const auto question = Texts::tokenCommitConfirmation(row.name, found != warnings.end() && Texts::isPasswordWording(found->second));
    auto* alert = makeAlert(window(), "commitToken", qString(question.title), qString(question.message),
                            {{"cancel", GitText::tr("Cancel"), AlertButton::Role::cancel, {}},
                             {"confirm", qString(question.button), AlertButton::Role::destructive, [weak, id = row.id] {
                                  if (auto g = weak.lock())
                                      g->tokensAllowed.modify([&](auto& ids) { ids.insert(id); });
                              }}});
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->open();
}

} // namespace KelvorTrevix::ui
