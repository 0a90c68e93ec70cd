/*
 * Builds the main window's toolbar and three columns and ties them to the model. Most toolbar
 * items act on the model directly, and observers bring its changes back into the title, the
 * environment picker and the Code button. Closing, activation and the console go out through
 * m_actions, whose entries may be unset. Work that can wait is put off: showEvent and event both
 * arrange a call of afterFirstFrame, and the first to arrive sets the icon and shows the opening
 * problems.
 */
#include <KelvorTrevix/ui/shell/MainWindow.h>

#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/app/FrontWindow.h>
#include <KelvorTrevix/model/shell/ShellTexts.h>
#include <KelvorTrevix/model/shell/WindowTitle.h>
#include <KelvorTrevix/ui/foundation/Icons.h>
#include <KelvorTrevix/ui/foundation/Observe.h>
#include <KelvorTrevix/ui/foundation/Presenter.h>
#include <KelvorTrevix/ui/foundation/Slots.h>
#include <KelvorTrevix/ui/foundation/ViewContext.h>
#include <KelvorTrevix/ui/shared/AppMark.h>
#include <KelvorTrevix/ui/shell/CodeSnippetView.h>
#include <KelvorTrevix/ui/shell/DetailArea.h>
#include <KelvorTrevix/ui/shell/StoreActivityLine.h>

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace KelvorTrevix::ui {

MainWindow::MainWindow(AppModel& model, Actions actions, QWidget* parent)
    : QMainWindow(parent)
    , m_model(model)
    , m_actions(std::move(actions))
{
    setObjectName(QString::fromLatin1(mainWindowID.data(), mainWindowID.size()));
    resize(defaultSize);
    // The context starts with a null presenter, which is filled in before any view is made from
    // it. Both steps have to come before buildToolbar, which already passes the context to the git
    // group.
    m_context = std::make_unique<ViewContext>(ViewContext {model, this, nullptr});
    m_presenter = new Presenter(this);
    m_context->presenter = m_presenter;

    buildToolbar();

    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("split"));
    split->setChildrenCollapsible(false);
    m_sidebarHolder = new QWidget(split);
    m_sidebarHolder->setObjectName(QStringLiteral("sidebar"));
    m_sidebarHolder->setMinimumWidth(230);
    m_sidebarHolder->setMaximumWidth(420);
    auto* sidebarLayout = new QVBoxLayout(m_sidebarHolder);
    sidebarLayout->setContentsMargins(0, 0, 0, 0);
    m_detail = new DetailArea(*m_context, split);
    // These calls settle the order, whatever the order of creation: sidebar 0, detail 1, code
    // inspector 2. The stretch factors and sizes below go by these numbers, and the detail column
    // alone takes up extra width.
    split->addWidget(m_sidebarHolder);
    split->addWidget(m_detail);
    split->addWidget(makeCodeInspector(*m_context, split));
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setStretchFactor(2, 0);
    // The detail column gets what the outer two leave: a default width of 1400, say, would give
    // 1400 - 280 - 380 = 740.
    split->setSizes({280, defaultSize.width() - 280 - 380, 380});
    split->setMinimumSize(minimumContentSize);
    setCentralWidget(split);

    // The column keeps its own section, buttons and filter in step with the model.
    m_sidebar = Slots::sidebar(*m_context, m_sidebarHolder);
    sidebarLayout->addWidget(m_sidebar, 1);
    // Under it, what the space store is doing while its work lasts.
    sidebarLayout->addWidget(new StoreActivityLine(model.storeActivity(), m_sidebarHolder));
    m_title = std::make_unique<WindowTitle>(model);
    observe(this, m_title->text.changed, [this] { refreshTitle(); });
    observe(this, model.environments.changed, [this] { refreshEnvironments(); });
    observe(this, model.activeEnvironmentIDChanged(), [this] { refreshEnvironments(); });
    // A space read after the first frame (the keyring kept it waiting on its unlock prompt, or
    // another space was opened) has its problems shown when they come.
    const auto lateProblems = [this] {
        // Problems that come earlier are left to afterFirstFrame, which shows them once the window
        // has been drawn.
        if (m_afterFirstFrame)
            showOpeningProblems(m_model);
    };
    observe(this, model.secretsProblem.changed, lateProblems);
    observe(this, model.spaceProblem.changed, lateProblems);
    // The observers serve later changes; the values of the moment are read once here.
    refreshTitle();
    refreshEnvironments();
}

// The members are destroyed before the child widgets, which QWidget's destructor deletes, so a
// child must not use the context in its own destructor.
MainWindow::~MainWindow() = default;

void MainWindow::buildToolbar()
{
    const ToolbarTexts texts = toolbarTexts();
    auto* bar = addToolBar(QStringLiteral("toolbar"));
    bar->setObjectName(QStringLiteral("toolbar"));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->setIconSize(QSize(16, 16));
    // Otherwise a right click on the toolbar opens QMainWindow's own menu, from which the toolbar
    // can be hidden.
    setContextMenuPolicy(Qt::NoContextMenu);

    // New: requests, connections, collections and environments.
    auto* newButton = new QToolButton(bar);
    newButton->setObjectName(QStringLiteral("toolbar.new"));
    newButton->setText(QString::fromStdString(texts.newLabel));
    newButton->setIcon(Icons::icon("plus"));
    newButton->setToolTip(QString::fromStdString(texts.newHelp));
    newButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    newButton->setPopupMode(QToolButton::InstantPopup);
    newButton->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    auto* newMenu = new QMenu(newButton);
    // Filled anew at each opening, so the connection items follow what canMakeConnections says at
    // that moment. The texts are captured by value because the local ones are gone by then.
    connect(newMenu, &QMenu::aboutToShow, newMenu, [this, newMenu, texts] {
        // The menu owns its actions, so this also deletes those of the last opening.
        newMenu->clear();
        newMenu->addAction(QString::fromStdString(texts.newRequest), this, [this] { openNewRequestTab(m_model); });
        newMenu->addSection(QString::fromStdString(texts.connectionSection));
        const bool allowed = canMakeConnections(m_model);
        for (const auto& [kind, title] : connectionKindItems()) {
            QAction* action = newMenu->addAction(QString::fromStdString(title), this, [this, kind] { m_model.newConnectionTab(kind); });
            action->setEnabled(allowed);
        }
        // The note is an item as well, disabled so that it can be read but not chosen.
        if (!allowed)
            newMenu->addAction(QString::fromStdString(connectionsRefusedNote()))->setEnabled(false);
        newMenu->addSeparator();
        newMenu->addAction(QString::fromStdString(texts.newCollection), this,
                           [this, name = texts.newCollection] { m_model.newCollection(name); });
        newMenu->addAction(QString::fromStdString(texts.newEnvironment), this, [this] { m_model.newEnvironment(); });
    });
    newButton->setMenu(newMenu);
    bar->addWidget(newButton);

    QAction* import = bar->addAction(Icons::icon("square.and.arrow.down.on.square"), QString::fromStdString(texts.importLabel),
                                     this, [this] { m_model.showsImport.set(true); });
    import->setToolTip(QString::fromStdString(texts.importHelp));
    bar->widgetForAction(import)->setObjectName(QStringLiteral("toolbar.import"));

    // The git group, once the git views fill it (its placeholder note would not fit a toolbar).
    QWidget* git = Slots::gitToolbarGroup(*m_context, bar);
    // The object name is what marks the placeholder, so a real group must not carry it. The
    // separator goes in only together with a group.
    if (git->objectName() == QStringLiteral("slot.missing")) {
        delete git;
    } else {
        bar->addSeparator();
        bar->addWidget(git);
    }

    // An empty widget that expands and so pushes the picker and the buttons after it to the far
    // end.
    auto* spacer = new QWidget(bar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    bar->addWidget(spacer);

    m_environment = new QComboBox(bar);
    m_environment->setObjectName(QStringLiteral("toolbar.environment"));
    m_environment->setMinimumWidth(170);
    m_environment->setToolTip(QString::fromStdString(texts.environmentHelp));
    m_environment->setAccessibleName(QString::fromStdString(texts.environmentTitle));
    // This signal comes from the user's choice only, so a rebuild of the list cannot set the
    // environment. A row added without item data gives an invalid QVariant, which clears the
    // active environment.
    connect(m_environment, &QComboBox::activated, this, [this](int index) {
        const QVariant id = m_environment->itemData(index);
        m_model.setActiveEnvironmentID(id.isValid() ? std::optional<std::string>(id.toString().toStdString()) : std::nullopt);
    });
    bar->addWidget(m_environment);

    QAction* cookies = bar->addAction(Icons::icon("list.bullet.rectangle"), QString::fromStdString(texts.cookiesLabel), this,
                                      [this] { m_model.showsCookies.set(true); });
    cookies->setToolTip(QString::fromStdString(texts.cookiesHelp));
    bar->widgetForAction(cookies)->setObjectName(QStringLiteral("toolbar.cookies"));
    QAction* console = bar->addAction(Icons::icon("terminal"), QString::fromStdString(texts.consoleLabel), this, [this] {
        // With no handler set, the button does nothing.
        if (m_actions.openConsole)
            m_actions.openConsole();
    });
    console->setToolTip(QString::fromStdString(texts.consoleHelp));
    bar->widgetForAction(console)->setObjectName(QStringLiteral("toolbar.console"));
    QAction* code = bar->addAction(Icons::icon("chevron.left.forwardslash.chevron.right"), QString::fromStdString(texts.codeLabel),
                                   this, [this] { m_model.showsCode.set(!m_model.showsCode.get()); });
    code->setToolTip(QString::fromStdString(texts.codeHelp));
    m_code = qobject_cast<QToolButton*>(bar->widgetForAction(code));
    m_code->setObjectName(QStringLiteral("toolbar.code"));
    // The answer may change with the selection and with the tabs themselves, so both are observed,
    // and it is worked out once at the start. The button follows the enabled state of its action.
    const auto codeEnabled = [this, code] { code->setEnabled(selectedTabHasCode(m_model)); };
    observe(this, m_model.selectedTabID.changed, codeEnabled);
    observe(this, m_model.tabs.changed, codeEnabled);
    codeEnabled();
}

void MainWindow::refreshTitle()
{
    setWindowTitle(QString::fromStdString(m_title->text.get()));
}

void MainWindow::refreshEnvironments()
{
    // Clearing and refilling moves the current index; while blocked, the box reports none of these
    // steps.
    const QSignalBlocker blocker(m_environment);
    m_environment->clear();
    // The first row stays chosen when no environment matches the active one.
    int current = 0;
    for (const EnvironmentPickerRow& row : environmentPickerRows(m_model)) {
        switch (row.kind) {
        case EnvironmentPickerRow::Kind::none:
            m_environment->addItem(QString::fromStdString(row.title));
            break;
        case EnvironmentPickerRow::Kind::divider:
            m_environment->insertSeparator(m_environment->count());
            break;
        case EnvironmentPickerRow::Kind::environment:
            m_environment->addItem(QString::fromStdString(row.title), QString::fromStdString(row.id.value_or("")));
            // The index is taken from the box, where a separator counts as a row: with none,
            // divider, A and B at 0 to 3, an active B gives 3.
            if (row.id == m_model.activeEnvironmentID())
                current = m_environment->count() - 1;
            break;
        }
    }
    m_environment->setCurrentIndex(current);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // No window stays behind without the main one: closing it is a quit, which the
    // coordinator may hold back (unsaved tabs, git at work).
    event->ignore();
    if (m_actions.closeAsked)
        m_actions.closeAsked();
}

void MainWindow::changeEvent(QEvent* event)
{
    // This event also comes when the window loses activation; isActiveWindow picks out the gain.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_actions.becameActive)
        m_actions.becameActive();
    QMainWindow::changeEvent(event);
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // A window hidden and shown again gets further show events; the fallback timer is started for
    // the first one only.
    if (!m_shownOnce) {
        m_shownOnce = true;
        // Should the first frame never come (a window manager that keeps it unmapped), the
        // work waits no longer than this.
        QTimer::singleShot(firstFrameWait, this, [this] { afterFirstFrame(); });
    }
}

bool MainWindow::event(QEvent* event)
{
    // Once this turn has drawn and flushed the first frame.
    if (event->type() == QEvent::Paint && m_shownOnce && !m_afterFirstFrame)
        QTimer::singleShot(0, this, [this] { afterFirstFrame(); });
    return QMainWindow::event(event);
}

void MainWindow::afterFirstFrame()
{
    // The fallback timer and several early paint events may each have arranged a call; all but the
    // first end here.
    if (m_afterFirstFrame)
        return;
    // Set before the problems are shown, so that a problem changing from now on is shown by the
    // observers.
    m_afterFirstFrame = true;
    // The icon goes to the window manager, not into the frame; looking it up in the icon
    // themes and drawing it at every size would hold the first frame back.
    setWindowIcon(appIcon());
    showOpeningProblems(m_model);
}

} // namespace KelvorTrevix::ui
