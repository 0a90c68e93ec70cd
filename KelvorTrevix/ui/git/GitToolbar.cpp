/*
 * Draws the toolbar's git group from the git model and hands presses back to it. The constructor
 * makes the controls once and watches the model's values; at a change refresh() reads them all
 * again and decides what shows, what it says and whether it takes a press. The branch menu isn't
 * kept up to date in between: fillMenu() builds it anew each time it is about to open. What a
 * press changes in the model comes back through refresh(), so the group's look is decided in one
 * place. The spinner runs its timer only while it is visible.
 */
#include <KelvorTrevix/ui/git/GitToolbar.h>

#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/git/GitModel.h>
#include <KelvorTrevix/model/git/GitToolbarTexts.h>
#include <KelvorTrevix/ui/foundation/Icons.h>
#include <KelvorTrevix/ui/foundation/Observe.h>
#include <KelvorTrevix/ui/foundation/PlainToolTip.h>
#include <KelvorTrevix/ui/foundation/QtString.h>
#include <KelvorTrevix/ui/git/GitText.h>

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QTimerEvent>
#include <QToolButton>

namespace KelvorTrevix::ui {

namespace {

namespace ToolbarTexts = KelvorTrevix::GitToolbarTexts;

// The branch name shown in place of the branch menu: a label, not a control. Its help shows on
// hover, but presses go on to the toolbar and neither hover nor press is drawn.
class LockedBranch final : public QToolButton {
public:
    using QToolButton::QToolButton;

protected:
    // An ignored mouse event passes on to the parent widget. The base class would take the press,
    // go down and emit clicked.
    void mousePressEvent(QMouseEvent* event) override { event->ignore(); }
    void mouseReleaseEvent(QMouseEvent* event) override { event->ignore(); }
    void mouseDoubleClickEvent(QMouseEvent* event) override { event->ignore(); }
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter painter(this);
        QStyleOptionToolButton option;
        initStyleOption(&option);
        // The base class sets these flags from the pointer and the button, and the style would
        // draw a raised or pressed frame from them. The rest, such as the enabled state, is drawn
        // as usual.
        option.state &= ~(QStyle::State_MouseOver | QStyle::State_Sunken | QStyle::State_On | QStyle::State_Raised);
        painter.drawComplexControl(QStyle::CC_ToolButton, option);
    }
};

} // namespace

Spinner::Spinner(QWidget* parent) : QWidget(parent)
{
    setFixedSize(sizeHint());
}

void Spinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(palette().color(QPalette::WindowText), 2);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // Qt counts arc angles in sixteenths of a degree, anticlockwise, so the minus sign turns the
    // arc clockwise; 270 * 16 = 4320 is three quarters of a circle. In the 14-pixel widget the
    // rectangle is 10 by 10, and its margin leaves room for the pen's outer half.
    painter.drawArc(QRectF(2, 2, width() - 4, height() - 4), -m_angle * 16, 270 * 16);
}

void Spinner::showEvent(QShowEvent*)
{
    // A show event can also come when the window is restored, with the timer still running. A
    // second timer would overwrite the first one's id, and hideEvent() could no longer stop it.
    if (!m_timer)
        m_timer = startTimer(80);
}

void Spinner::hideEvent(QHideEvent*)
{
    if (m_timer)
        killTimer(m_timer);
    m_timer = 0;
}

void Spinner::timerEvent(QTimerEvent*)
{
    // From 330 the next step gives 360 % 360 = 0. Twelve steps of 80 ms make a turn in about a
    // second.
    m_angle = (m_angle + 30) % 360;
    update();
}

// Builds the controls in the order they stand in the row; the layout makes the toolbar their
// parent, so it deletes them. refresh() runs once at the end, since the observers only report
// later changes.
GitToolbar::GitToolbar(AppModel& model, std::shared_ptr<GitModel> git, QWidget* parent)
    : QWidget(parent), m_model(model), m_git(std::move(git))
{
    setObjectName(QStringLiteral("git.toolbar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);

    m_noGit = new QToolButton;
    m_noGit->setObjectName(QStringLiteral("git.noGit"));
    m_noGit->setText(GitText::tr("No Git"));
    m_noGit->setIcon(Icons::icon("exclamationmark.triangle"));
    m_noGit->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_noGit->setToolTip(GitText::tr("Git isn’t installed on this computer"));
    connect(m_noGit, &QToolButton::clicked, this, [this] {
        if (m_model.sidebarSection.get() != SidebarSection::changes)
            m_model.sidebarSection.set(SidebarSection::changes);
    });
    row->addWidget(m_noGit);

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("git.branchMenu"));
    connect(m_menu, &QMenu::aboutToShow, this, [this] { fillMenu(); });
    m_branch = new QToolButton;
    m_branch->setObjectName(QStringLiteral("git.branch"));
    m_branch->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_branch->setIcon(Icons::icon("arrow.triangle.branch"));
    m_branch->setToolTip(GitText::tr("Switch branch, or make a new one"));
    m_branch->setPopupMode(QToolButton::InstantPopup);
    m_branch->setMenu(m_menu);
    row->addWidget(m_branch);

    m_locked = new LockedBranch;
    // Shares its object name with the menu button: the two stand for one control, and refresh()
    // shows at most one of them.
    m_locked->setObjectName(QStringLiteral("git.branch"));
    m_locked->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_locked->setIcon(Icons::icon("lock"));
    m_locked->setAutoRaise(true);
    m_locked->setFocusPolicy(Qt::NoFocus);
    row->addWidget(m_locked);

    m_sync = new QToolButton;
    m_sync->setObjectName(QStringLiteral("git.sync"));
    m_sync->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(m_sync, &QToolButton::clicked, this, [this] { m_git->sync(); });
    m_spinner = new Spinner;
    m_spinner->setObjectName(QStringLiteral("git.sync.progress"));
    m_cancel = new QToolButton;
    m_cancel->setObjectName(QStringLiteral("git.cancel"));
    m_cancel->setText(GitText::tr("Cancel"));
    m_cancel->setToolTip(GitText::tr("Stop git and put everything back as it was"));
    connect(m_cancel, &QToolButton::clicked, this, [this] { m_git->cancelOperation(); });
    row->addWidget(m_spinner);
    row->addWidget(m_sync);
    row->addWidget(m_cancel);

    // A value that refresh() reads needs its signal in this list, or the toolbar keeps the old
    // look until another one changes. The signals must be of one type, as the braced list takes a
    // single element type.
    for (auto* signal : {&m_git->state.changed, &m_git->status.changed, &m_git->savedPull.changed, &m_git->operation.changed,
                         &m_git->codeCommits.changed, &m_git->fetchProblem.changed, &m_git->lastFailure.changed, &m_git->remote.changed,
                         &m_git->branches.changed, &m_git->canSwitchBranch.changed, &m_git->fetchIsInteractive.changed,
                         &m_git->repository.changed})
        observe(this, *signal, [this] { refresh(); });
    refresh();
}

void GitToolbar::refresh()
{
    const auto state = m_git->state.get();
    const bool ready = state == GitModel::State::ready;
    m_noGit->setVisible(state == GitModel::State::missing);
    // The two branch controls exclude each other. Ready with switching allowed shows the menu,
    // ready without it the locked name; in any other state both are hidden.
    const bool menu = ready && m_git->canSwitchBranch.get();
    m_branch->setVisible(menu);
    m_locked->setVisible(ready && !menu);
    const QString branch = exactText(m_git->branchName());
    m_branch->setText(branch);
    m_locked->setText(branch);
    const auto& repository = m_git->repository.get();
    m_locked->setToolTip(qString(ToolbarTexts::lockedHelp(repository && repository->files.has_value())));
    const auto operation = m_git->operation.get();
    const bool accepts = ToolbarTexts::acceptsPresses(operation);
    m_branch->setEnabled(accepts);

    const auto& failure = m_git->lastFailure.get();
    const auto label = ToolbarTexts::syncLabel(operation, m_git->status.get(), m_git->savedPull->has_value(), m_git->codeCommits.get(),
                                        failure ? std::optional(failure->operation) : std::nullopt,
                                        m_git->fetchProblem.get().has_value());
    m_sync->setVisible(ready);
    // While busy, the spinner stands in for the icon, so the button drops its own and shows text
    // alone.
    m_spinner->setVisible(ready && label.busy);
    m_sync->setText(qString(label.title));
    m_sync->setIcon(label.busy ? QIcon() : Icons::icon(label.symbol));
    m_sync->setToolButtonStyle(label.busy ? Qt::ToolButtonTextOnly : Qt::ToolButtonTextBesideIcon);
    m_sync->setEnabled(accepts);
    m_sync->setToolTip(qString(ToolbarTexts::syncHelp(m_git->hostName(), m_git->fetchProblem.get(),
                                         failure ? std::optional(failure->problem.title) : std::nullopt)));
    m_cancel->setVisible(ready && m_git->canCancel());
}

void GitToolbar::fillMenu()
{
    m_menu->clear();
    const bool stopped = m_git->savedPull->has_value();
    // The actions stay in the menu until its next opening, so they hold the model weakly and look
    // for it when pressed.
    std::weak_ptr<GitModel> weak = m_git;
    if (stopped)
        m_menu->addAction(GitText::tr("Finish or cancel the pull before switching branch."))->setEnabled(false);
    m_menu->addSection(GitText::tr("Branches on This Computer"));
    bool remoteOnly = false;
    bool deletable = false;
    for (const auto& branch : m_git->branches.get()) {
        if (branch.isRemoteOnly) {
            remoteOnly = true;
            continue;
        }
        // A branch on this computer can be deleted unless it is the current one. With main alone
        // this stays false; main and a feature branch make it true. Branches only on the server
        // never get this far.
        deletable = deletable || !branch.isCurrent;
        const std::string detail = ToolbarTexts::branchDetail(branch);
        auto* action = m_menu->addAction(menuText(branch.name) + qString(detail.empty() ? "" : "    " + detail));
        action->setObjectName(qString("branch." + branch.name));
        // Qt flips the tick of a checkable action before triggered is emitted. A press on the
        // current branch takes its tick away, and the next fillMenu() puts it back.
        action->setCheckable(true);
        action->setChecked(branch.isCurrent);
        action->setEnabled(branch.isCurrent || !stopped);
        connect(action, &QAction::triggered, this, [weak, branch](bool) {
            // Turning the current branch off changes nothing.
            if (auto g = weak.lock(); g && !branch.isCurrent)
                g->requestSwitch(branch);
        });
    }
    if (remoteOnly) {
        m_menu->addSection(qString(ToolbarTexts::remoteSection(m_git->hostName())));
        for (const auto& branch : m_git->branches.get()) {
            if (!branch.isRemoteOnly)
                continue;
            auto* action = m_menu->addAction(menuText(branch.name));
            action->setObjectName(qString("branch." + branch.id()));
            action->setEnabled(!stopped);
            connect(action, &QAction::triggered, this, [weak, branch] {
                if (auto g = weak.lock())
                    g->requestSwitch(branch);
            });
        }
    }
    m_menu->addSeparator();
    auto* create = m_menu->addAction(GitText::tr("New Branch…"));
    create->setObjectName(QStringLiteral("branch.new"));
    create->setEnabled(!stopped);
    connect(create, &QAction::triggered, this, [weak] {
        if (auto g = weak.lock())
            g->showsNewBranch.set(true);
    });
    auto* deletion = m_menu->addMenu(GitText::tr("Delete Branch"));
    deletion->setObjectName(QStringLiteral("branch.delete"));
    for (const auto& branch : m_git->branches.get()) {
        if (branch.isRemoteOnly || branch.isCurrent)
            continue;
        auto* action = deletion->addAction(menuText(branch.name));
        action->setObjectName(qString("delete." + branch.name));
        connect(action, &QAction::triggered, this, [weak, name = branch.name] {
            if (auto g = weak.lock())
                g->requestDeletion(name);
        });
    }
    // Turning the submenu off also greys its entry in the branch menu, so an empty list can't be
    // opened.
    deletion->setEnabled(deletable);
}

} // namespace KelvorTrevix::ui
