/*
 * Lays out the sidebar as one column: space button, section buttons, notice of new files, filter,
 * a stack of sections and a footer. The application model holds the state; observers call the
 * refresh methods, which read it afresh and set the widgets from it. A click on a section button
 * writes the chosen section to the model, and refreshButtons then updates the buttons and shows
 * the section. Sections are built when first needed and kept in m_sections. The git model can
 * come, go or be replaced while the view lives, so its observers hang on a separate object that
 * followGit renews.
 */
#include <KelvorTrevix/model/git/GitModel.h>
#include <KelvorTrevix/model/sidebar/SidebarLists.h>
#include <KelvorTrevix/model/sidebar/SidebarMenus.h>
#include <KelvorTrevix/ui/foundation/Icons.h>
#include <KelvorTrevix/ui/foundation/Observe.h>
#include <KelvorTrevix/ui/foundation/PlainToolTip.h>
#include <KelvorTrevix/ui/foundation/QtString.h>
#include <KelvorTrevix/ui/foundation/Slots.h>
#include <KelvorTrevix/ui/shared/AppMark.h>
#include <KelvorTrevix/ui/shared/CountBadge.h>
#include <KelvorTrevix/ui/shared/SymbolView.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>
#include <KelvorTrevix/ui/sidebar/SidebarMenu.h>
#include <KelvorTrevix/ui/sidebar/SidebarText.h>
#include <KelvorTrevix/ui/sidebar/SidebarView.h>

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMetaObject>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace KelvorTrevix::ui {

namespace {

// Changes leaves the switch for the symbol at the end, which also covers a value outside the enum.
// Having no default lets the compiler warn when a new section has no case.
const char* symbolOf(SidebarSection section)
{
    switch (section) {
    case SidebarSection::collections:
        return "square.stack.3d.up";
    case SidebarSection::environments:
        return "server.rack";
    case SidebarSection::history:
        return "clock";
    case SidebarSection::mocks:
        return "play.rectangle";
    case SidebarSection::changes:
        break;
    }
    return "arrow.triangle.branch";
}

// Hands the filter text to a section that takes one (sections of other areas may not).
void passFilter(QWidget* section, const QString& text)
{
    // Looks the slot up by name, so sections need no common base class. Qt's normalised signature
    // drops const and the reference, so a slot taking const QString& is found as
    // setFilter(QString). If a section renames its slot, the filter stops reaching it without any
    // error. A null section is passed over.
    if (section && section->metaObject()->indexOfSlot("setFilter(QString)") >= 0)
        QMetaObject::invokeMethod(section, "setFilter", Q_ARG(QString, text));
}

} // namespace

// Builds all the widgets before the first refresh, because refreshButtons already uses the badge,
// the stack and the filter's text. The two calls at the end give the first state, since the
// observers report only later changes.
SidebarView::SidebarView(ViewContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_model(context.model)
{
    setObjectName(QStringLiteral("sidebar"));
    setMinimumWidth(230);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_spaceButton = new QToolButton(this);
    m_spaceButton->setObjectName(QStringLiteral("sidebar.space"));
    m_spaceButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_spaceButton->setPopupMode(QToolButton::InstantPopup);
    m_spaceButton->setAutoRaise(true);
    m_spaceButton->setIconSize(QSize(22, 22));
    m_spaceButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* menu = new QMenu(m_spaceButton);
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        // Built each time it opens: missing folders are looked up on disk now.
        menu->clear();
        fillMenu(menu, KelvorTrevix::spaceMenu(m_model));
    });
    m_spaceButton->setMenu(menu);
    auto* spaceRow = new QHBoxLayout;
    spaceRow->setContentsMargins(8, 8, 8, 2);
    spaceRow->addWidget(m_spaceButton);
    column->addLayout(spaceRow);

    m_buttonRow = new QWidget(this);
    m_buttons = new QHBoxLayout(m_buttonRow);
    m_buttons->setContentsMargins(10, 6, 10, 6);
    m_buttons->setSpacing(2);
    // Makes a button for changes too, even without git. It is hidden rather than missing, so the
    // lookups by section with at() find it at any time.
    for (SidebarSection section : allSidebarSections) {
        auto* button = new QToolButton(m_buttonRow);
        button->setObjectName(QStringLiteral("sidebar.section.") + QString::fromLatin1(rawValue(section)));
        button->setIcon(Icons::icon(symbolOf(section)));
        button->setIconSize(QSize(16, 16));
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setAccessibleName(qString(title(section)));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setMinimumHeight(26);
        // Clicking a checkable button flips its check mark, even on the section already chosen.
        // Setting the same section again need not report a change, so the refresh is called
        // directly to put the mark back.
        connect(button, &QToolButton::clicked, this, [this, section] {
            m_model.sidebarSection.set(section);
            refreshButtons();
        });
        m_buttons->addWidget(button);
        m_sectionButtons[section] = button;
    }
    // A child of the row but not part of its layout, so it can lie over the Changes button;
    // placeBadge gives it its place. Mouse events pass through it to the button below.
    m_badge = new CountBadge(0, m_buttonRow);
    m_badge->setObjectName(QStringLiteral("sidebar.changesBadge"));
    m_badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_badge->hide();
    // The layout can move this button without the view itself changing size, so its own events are
    // watched to keep the badge on it.
    m_sectionButtons.at(SidebarSection::changes)->installEventFilter(this);
    column->addWidget(m_buttonRow);

    m_notice = new QWidget(this);
    m_notice->setObjectName(QStringLiteral("git.newFiles"));
    auto* noticeRow = new QHBoxLayout(m_notice);
    noticeRow->setContentsMargins(12, 0, 12, 6);
    noticeRow->setSpacing(6);
    noticeRow->addWidget(new SymbolView("sparkles", 14, KelvorDesign::Shade::accent, m_notice));
    m_noticeText = new QLabel(m_notice);
    // The text is made from files found on disk, so it is shown as plain text and a name with
    // markup in it appears as written.
    m_noticeText->setTextFormat(Qt::PlainText);
    m_noticeText->setWordWrap(true);
    m_noticeText->setFont(calloutFont());
    noticeRow->addWidget(m_noticeText, 1);
    auto* show = new QPushButton(SidebarText::tr("Show"), m_notice);
    show->setObjectName(QStringLiteral("git.newFiles.show"));
    // The git model is asked for at the time of the click and not captured, as it may have been
    // replaced or gone since the button was made.
    connect(show, &QPushButton::clicked, this, [this] {
        if (auto git = gitModel())
            git->showNewFiles();
    });
    noticeRow->addWidget(show);
    auto* hide = new QToolButton(m_notice);
    hide->setObjectName(QStringLiteral("git.newFiles.hide"));
    hide->setIcon(Icons::icon("xmark"));
    hide->setAutoRaise(true);
    hide->setToolTip(SidebarText::tr("Hide: they stay out of this space"));
    connect(hide, &QToolButton::clicked, this, [this] {
        if (auto git = gitModel())
            git->hideNewFiles();
    });
    noticeRow->addWidget(hide);
    m_notice->hide();
    column->addWidget(m_notice);

    m_filter = new QLineEdit(this);
    m_filter->setObjectName(QStringLiteral("sidebar.filter"));
    m_filter->setPlaceholderText(SidebarText::tr("Filter"));
    m_filter->setClearButtonEnabled(true);
    m_filter->addAction(Icons::icon("magnifyingglass"), QLineEdit::LeadingPosition);
    auto* filterRow = new QHBoxLayout;
    filterRow->setContentsMargins(10, 0, 10, 6);
    filterRow->addWidget(m_filter);
    column->addLayout(filterRow);
    // Goes to every section built so far, not only the one on show, so changing section keeps the
    // filter. Those built later get the text in section().
    connect(m_filter, &QLineEdit::textChanged, this, [this](const QString& text) {
        for (const auto& [section, widget] : m_sections)
            passFilter(widget, text);
    });

    m_stack = new QStackedWidget(this);
    column->addWidget(m_stack, 1);

    auto* footer = new QWidget(this);
    footer->setObjectName(QStringLiteral("sidebar.footer"));
    auto* footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(14, 8, 14, 8);
    footerRow->setSpacing(6);
    // The application's own logo, as the launcher shows it.
    footerRow->addWidget(new AppMark(14, false, footer));
    auto* product = new QLabel(QStringLiteral("KelvorTrevix"), footer);
    product->setFont(captionFont());
    QPalette faint = product->palette();
    faint.setColor(QPalette::WindowText, shadeColor(KelvorDesign::Shade::secondary, palette()));
    product->setPalette(faint);
    footerRow->addWidget(product);
    footerRow->addStretch(1);
    column->addWidget(footer);

    observe(this, m_model.space.changed, [this] { refreshSpace(); });
    observe(this, m_model.teamSpaces.changed, [this] { refreshSpace(); });
    observe(this, m_model.readingSpace.changed, [this] { refreshSpace(); });
    observe(this, m_model.sidebarSection.changed, [this] { refreshButtons(); });
    observe(this, m_model.environments.changed, [this] { refreshButtons(); });
    observe(this, m_model.git.changed, [this] { followGit(); });
    refreshSpace();
    followGit();
}

// The application model knows git only through its general link. The cast gives the full model
// when the link is a GitModelLink, and null for no link or another kind, so callers have to test
// the result.
std::shared_ptr<GitModel> SidebarView::gitModel() const
{
    if (auto link = std::dynamic_pointer_cast<GitModelLink>(m_model.git.get()))
        return link->model();
    return nullptr;
}

void SidebarView::followGit()
{
    auto git = gitModel();
    // Only a different model renews the watch. Deleting the old object ends the observations made
    // on its behalf, so a model no longer in use does not refresh this view. The refreshes below
    // run in either case, as the link may have changed while the model stayed the same.
    if (git != m_watchedGit) {
        delete m_gitWatch;
        m_gitWatch = new QObject(this);
        m_watchedGit = git;
        if (git) {
            observe(m_gitWatch, git->state.changed, [this] { refreshButtons(); });
            observe(m_gitWatch, git->rows.changed, [this] { refreshButtons(); });
            observe(m_gitWatch, git->newFiles.changed, [this] { refreshNotice(); });
        }
    }
    refreshButtons();
    refreshNotice();
}

// Four sections are fixed, and changes is the fifth, there only while the git link has a state
// other than none. refreshButtons and showSection read a size of 5 as "git is here", so another
// section added to this list needs both of them changed.
std::vector<SidebarSection> SidebarView::visibleSections() const
{
    std::vector<SidebarSection> sections {SidebarSection::collections, SidebarSection::environments, SidebarSection::history,
                                          SidebarSection::mocks};
    if (m_model.git.get() && m_model.git.get()->state() != GitLink::State::none)
        sections.push_back(SidebarSection::changes);
    return sections;
}

QToolButton* SidebarView::sectionButton(SidebarSection section) const
{
    return m_sectionButtons.at(section);
}

// A separate menu with the same entries as the space button's, owned by the given parent. The
// caller can place it without touching the button's own menu.
QMenu* SidebarView::spaceMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    fillMenu(menu, KelvorTrevix::spaceMenu(m_model));
    return menu;
}

void SidebarView::refreshSpace()
{
    const SpaceMenuLabel label = spaceMenuLabel(m_model);
    m_spaceButton->setIcon(Icons::icon(label.symbol));
    // The location keeps its end: the folder's own name matters more than its start.
    const QFontMetrics metrics(m_spaceButton->font());
    // The 70 pixels allow for the icon and margins. A sidebar 300 wide leaves 230 for the text and
    // one 230 wide leaves 160; below 150 the floor of 80 applies, so the location is not cut to
    // nothing before the view has its width.
    const int room = std::max(80, width() - 70);
    m_spaceButton->setText(nameText(label.name) + QLatin1Char('\n') + metrics.elidedText(nameText(label.location), Qt::ElideLeft, room));
    m_spaceButton->setToolTip(qString(label.help));
    // The location is cut to fit; readers of the screen get it whole.
    m_spaceButton->setAccessibleDescription(qString(label.location));
}

void SidebarView::refreshButtons()
{
    const auto visible = visibleSections();
    const bool hasGit = visible.size() == 5;
    // Leaving the changes section when git goes away.
    if (m_hadGit && !hasGit && *m_model.sidebarSection == SidebarSection::changes)
        m_model.sidebarSection.set(SidebarSection::collections);
    // The section is moved only when git was here at the last refresh and is now gone. Setting it
    // can call this method again through its observer, but that inner call finds collections
    // chosen and does not set it a second time.
    m_hadGit = hasGit;

    auto git = gitModel();
    // Without a git model, or while its state is none, the count is 0 and the badge stays hidden.
    const int changeRows = git && git->state.get() != GitLink::State::none ? int(git->rows->size()) : 0;
    const int secrets = emptySecretCount(m_model);
    for (const auto& [section, button] : m_sectionButtons) {
        const bool shown = std::find(visible.begin(), visible.end(), section) != visible.end();
        button->setVisible(shown);
        button->setChecked(section == *m_model.sidebarSection && shown);
        button->setToolTip(qString(sectionHelp(section, secrets, changeRows)));
    }
    // The count is set before the badge is placed, because its size depends on the digits it
    // shows.
    m_badge->setCount(changeRows);
    m_badge->setVisible(hasGit && changeRows > 0);
    placeBadge();
    showSection();
}

void SidebarView::placeBadge()
{
    // Tests for hidden, not for visible: a badge that is meant to show counts as not hidden even
    // before the window is on screen, so it already has its place at the first painting.
    if (m_badge->isHidden())
        return;
    // From the Changes button itself: the layout's own rectangle is void from the moment a
    // child asks for a new size (the badge does at every count) until the row is laid out again.
    m_buttons->activate();
    const QRect changes = m_sectionButtons.at(SidebarSection::changes)->geometry();
    // Puts the badge to the lower right of the button's centre. With the button centred at (270,
    // 19) and a badge of 20 by 14, the badge is centred at (280, 24) and spans x 270 to 289. In a
    // row 300 wide the limit is 298: a badge 40 wide would end at 299 and is moved one pixel to
    // the left.
    const QPoint centre(changes.center().x() + 10, changes.center().y() + 5);
    const QSize size = m_badge->sizeHint();
    QRect place(centre - QPoint(size.width() / 2, size.height() / 2), size);
    // A wide count ("12", "99+") stays inside the row rather than being cut at the sidebar's edge.
    place.moveRight(std::min(place.right(), m_buttonRow->width() - 2));
    m_badge->setGeometry(place);
    m_badge->raise();
}

// Only watches: the event goes on to the base class and still reaches the button.
bool SidebarView::eventFilter(QObject* watched, QEvent* event)
{
    // The row lays its buttons out again later on its own (a button shown or hidden, a new width).
    if (watched == m_sectionButtons.at(SidebarSection::changes)
        && (event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Show))
        placeBadge();
    return QWidget::eventFilter(watched, event);
}

void SidebarView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The location text is cut to the width, so it has to be cut anew from the full text at each
    // new size.
    refreshSpace();
    placeBadge();
}

void SidebarView::refreshNotice()
{
    auto git = gitModel();
    // Needs both a git model and at least one new file. When git goes away, followGit calls this
    // too, and the notice is hidden.
    const bool shows = git && !git->newFiles->empty();
    if (shows)
        m_noticeText->setText(qString(newFilesSummary(*git->newFiles)));
    m_notice->setVisible(shows);
}

// Returns the section's widget, building it on the first request. Later calls give the same
// widget, so its state lasts while other sections are on show. The stack is its parent and owns
// it.
QWidget* SidebarView::section(SidebarSection section)
{
    if (auto found = m_sections.find(section); found != m_sections.end())
        return found->second;
    QWidget* built = Slots::sidebarSection(m_context, section, m_stack);
    m_stack->addWidget(built);
    // A filter typed before this section existed would otherwise not reach it, since textChanged
    // goes only to sections already built.
    passFilter(built, m_filter->text());
    m_sections[section] = built;
    return built;
}

void SidebarView::showSection()
{
    // Works on a copy: falling back to collections here changes what is shown and leaves the
    // model's choice alone. Changes can still be chosen there before git has arrived, and
    // refreshButtons calls this again when it does.
    SidebarSection chosen = *m_model.sidebarSection;
    // Changes without git: the collections show.
    if (chosen == SidebarSection::changes && visibleSections().size() < 5)
        chosen = SidebarSection::collections;
    m_stack->setCurrentWidget(section(chosen));
}

} // namespace KelvorTrevix::ui
