/*
 * Lets the user add a team space, by cloning a repository or by opening a folder. Two optionals
 * decide which of three parts shows: m_cloned means finished, else m_progress means cloning, else
 * the form is up. Handlers change this state and call refresh(), which redraws the sheet from it.
 * startClone() spawns the run, whose progress and outcome come back through guarded callbacks, the
 * outcome to finish(). Git's questions for credentials open as a sheet over this one, and the
 * chosen folder goes to the application model once the sheet is accepted.
 */
#include <KelvorTrevix/ui/git/AddSpaceSheet.h>

#include <KelvorTrevix/model/git/GitModel.h>
#include <KelvorTrevix/model/git/GitSheetTexts.h>
#include <KelvorTrevix/model/shared/OutsideText.h>
#include <KelvorTrevix/ui/foundation/FilePanels.h>
#include <KelvorTrevix/ui/foundation/MarkedField.h>
#include <KelvorTrevix/ui/foundation/Observe.h>
#include <KelvorTrevix/ui/foundation/PlainToolTip.h>
#include <KelvorTrevix/ui/foundation/QtString.h>
#include <KelvorTrevix/ui/git/GitSheets.h>
#include <KelvorTrevix/ui/git/GitText.h>
#include <KelvorTrevix/ui/shared/SymbolView.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>

#include <QButtonGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace KelvorTrevix::ui {

namespace {

using KelvorDesign::Shade;

// A path on one line, cut at its head when too long: its end names the folder.
class AddSpacePathLabel final : public QLabel {
public:
    // Plain text keeps Qt from reading markup into a path, and the small minimum lets the layout
    // squeeze the label below the path's full width.
    AddSpacePathLabel() { setTextFormat(Qt::PlainText); setMinimumWidth(40); }
    void setPath(const QString& path)
    {
        // The whole path is kept, because a wider label has to be cut again from the full text,
        // not from the shortened one.
        m_path = path;
        setToolTip({});
        elide();
    }
    // Measured from the whole path: a hint taken from the cut text would keep the label from
    // growing back.
    QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(m_path), QLabel::sizeHint().height()}; }
    QSize minimumSizeHint() const override { return {40, QLabel::minimumSizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        elide();
    }

private:
    // With too little room, /home/user/Documents/api may show as …/Documents/api.
    void elide() { QLabel::setText(fontMetrics().elidedText(m_path, Qt::ElideLeft, width())); }
    QString m_path;
};

// In a dialog a push button is auto-default unless told otherwise and would take Enter when
// focused; turning that off leaves the choice of the default button to refresh().
QPushButton* addSpaceButton(const char* name, const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}

// The leading stretch pushes the buttons to the right edge, so the last one in the list ends up
// outermost.
QHBoxLayout* buttonRow(std::initializer_list<QPushButton*> buttons)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    for (auto* button : buttons)
        row->addWidget(button);
    return row;
}

// Without a shade the label keeps its normal text colour, as the outcome line does.
QLabel* wrapping(const QString& text, std::optional<Shade> shade, QWidget* parent)
{
    auto* label = plainLabel(text, parent);
    label->setWordWrap(true);
    if (shade)
        setShade(label, *shade);
    return label;
}

std::optional<std::filesystem::path> homeFolder()
{
    const QString home = QDir::homePath();
    if (home.isEmpty())
        return std::nullopt;
    return std::filesystem::path(home.toStdString());
}

} // namespace

// Builds the three parts at once and leaves it to refresh() to show one. m_git may be null: the
// sheet still opens folders then, but its Clone button stays off.
AddSpaceSheet::AddSpaceSheet(AppModel& model, QWidget* window)
    : GitSheet("git.addSpace", 500, window), m_model(model), m_git(gitModelOf(model))
{
    setTitle("person.2", GitText::tr("Add a Team Space"));
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The fallback is the documents folder, or the home folder when the platform names none.
    m_parent = CloneRun::startParent(model.defaults(), documents.isEmpty() ? QDir::homePath().toStdString() : documents.toStdString());

    // ---- Form: the mode picker over the form of the chosen mode.
    m_formPart = new QWidget(this);
    auto* form = new QVBoxLayout(m_formPart);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(12);
    auto* picker = new QHBoxLayout;
    picker->setSpacing(0);
    m_modes = new QButtonGroup(this);
    m_modes->setExclusive(true);
    const std::pair<const char*, QString> choices[] = {{"clone.mode.clone", GitText::tr("Clone Repository")},
                                                       {"clone.mode.open", GitText::tr("Open Folder or Repository")}};
    // The ids follow the order of choices, 0 for clone and 1 for open; the handler below and
    // setMode() both count on it.
    int index = 0;
    for (const auto& [name, text] : choices) {
        auto* choice = addSpaceButton(name, text, m_formPart);
        choice->setCheckable(true);
        choice->setChecked(index == 0);
        m_modes->addButton(choice, index++);
        picker->addWidget(choice, 1);
    }
    form->addLayout(picker);
    // idClicked comes from the user's clicks and not from setChecked(), so setMode() can check a
    // button without being called again.
    connect(m_modes, &QButtonGroup::idClicked, this, [this](int id) { setMode(id == 0 ? Mode::clone : Mode::open); });

    m_clonePart = new QWidget(m_formPart);
    auto* clone = new QVBoxLayout(m_clonePart);
    clone->setContentsMargins(0, 0, 0, 0);
    clone->setSpacing(10);
    auto* fields = new QFormLayout;
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    m_address = new QLineEdit(m_clonePart);
    m_address->setObjectName(QStringLiteral("clone.address"));
    m_address->setPlaceholderText(QStringLiteral("git@example.com:team/api.git"));
    fields->addRow(GitText::tr("Repository URL"), m_address);
    auto* where = new QHBoxLayout;
    where->setContentsMargins(0, 0, 0, 0);
    auto* path = new AddSpacePathLabel;
    path->setObjectName(QStringLiteral("clone.where"));
    setShade(path, Shade::secondary);
    // refresh() and the progress callback cast m_where and m_line back to AddSpacePathLabel
    // without a check, so both must stay labels of that class.
    m_where = path;
    where->addWidget(path, 1);
    auto* choose = addSpaceButton("clone.chooseParent", GitText::tr("Choose…"), m_clonePart);
    connect(choose, &QPushButton::clicked, this, [this] { chooseParent(); });
    where->addWidget(choose);
    fields->addRow(GitText::tr("Where"), where);
    clone->addLayout(fields);
    auto* about = wrapping(GitText::tr("KelvorTrevix uses the git on your computer, with your SSH keys and saved passwords. With an "
                                    "HTTPS address it asks for a token in its own window. Nothing goes through our servers."),
                           Shade::secondary, m_clonePart);
    about->setFont(captionFont());
    clone->addWidget(about);
    m_errorLine = wrapping({}, Shade::red, m_clonePart);
    m_errorLine->setObjectName(QStringLiteral("clone.error"));
    clone->addWidget(m_errorLine);
    auto* cancel = addSpaceButton("clone.cancel", GitText::tr("Cancel"), m_clonePart);
    // Goes straight to QDialog: the form is hidden while a clone runs, so the check in the sheet's
    // own reject() isn't needed.
    connect(cancel, &QPushButton::clicked, this, [this] { QDialog::reject(); });
    m_cloneButton = addSpaceButton("clone.start", GitText::tr("Clone"), m_clonePart);
    connect(m_cloneButton, &QPushButton::clicked, this, [this] { startClone(); });
    clone->addLayout(buttonRow({cancel, m_cloneButton}));
    m_noGit = wrapping(GitText::tr("Git isn’t installed on this computer. Install it with your package manager to clone."), Shade::red,
                       m_clonePart);
    m_noGit->setObjectName(QStringLiteral("clone.noGit"));
    m_noGit->setFont(captionFont());
    clone->addWidget(m_noGit);
    form->addWidget(m_clonePart);
    // A pasted address shows its invisible and bidi characters as marks; the exact address,
    // which the clone uses, is kept apart.
    connect(m_address, &QLineEdit::textChanged, this, [this] {
        m_exactAddress = markedEdit(m_address, m_exactAddress);
        // The message was about the address given before.
        m_error.reset();
        // Each edit redraws, so the target path and the state of the Clone button follow the
        // typing.
        refresh();
    });
    // The exact address is read when it is asked for, so a copy gives the current one without the
    // marks.
    copyExactText(m_address, [this] { return m_exactAddress; });

    m_openPart = new QWidget(m_formPart);
    auto* open = new QVBoxLayout(m_openPart);
    open->setContentsMargins(0, 0, 0, 0);
    open->setSpacing(10);
    open->addWidget(wrapping(GitText::tr("An empty folder, a folder of KelvorTrevix files, or a code repository with collection files, "
                                      "such as your backend’s repository."),
                             Shade::secondary, m_openPart));
    auto* cancelOpen = addSpaceButton("open.cancel", GitText::tr("Cancel"), m_openPart);
    connect(cancelOpen, &QPushButton::clicked, this, [this] { QDialog::reject(); });
    m_chooseFolder = addSpaceButton("open.choose", GitText::tr("Choose Folder…"), m_openPart);
    connect(m_chooseFolder, &QPushButton::clicked, this, [this] {
        // The model is taken out of the sheet first, so that nothing after accept() reads a member
        // of a sheet that may be going away.
        AppModel& model = m_model;
        QDialog::accept();
        model.chooseSpaceFolder(std::nullopt);
    });
    open->addLayout(buttonRow({cancelOpen, m_chooseFolder}));
    form->addWidget(m_openPart);
    addWidget(m_formPart);

    // ---- Cloning: the folder's name, a busy bar and git's latest words.
    m_cloningPart = new QWidget(this);
    auto* cloning = new QVBoxLayout(m_cloningPart);
    cloning->setContentsMargins(0, 0, 0, 0);
    cloning->setSpacing(12);
    m_cloningTitle = plainLabel({}, m_cloningPart);
    m_cloningTitle->setObjectName(QStringLiteral("clone.cloning"));
    QFont semibold = m_cloningTitle->font();
    semibold.setWeight(QFont::DemiBold);
    m_cloningTitle->setFont(semibold);
    cloning->addWidget(m_cloningTitle);
    auto* busy = new QProgressBar(m_cloningPart);
    // An empty range makes Qt draw a moving bar without a percentage.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    cloning->addWidget(busy);
    auto* line = new AddSpacePathLabel;
    line->setObjectName(QStringLiteral("clone.progress"));
    line->setFont(captionFont());
    setShade(line, Shade::secondary);
    m_line = line;
    cloning->addWidget(line);
    m_cancelClone = addSpaceButton("clone.stop", GitText::tr("Cancel"), m_cloningPart);
    connect(m_cancelClone, &QPushButton::clicked, this, [this] { cancelClone(); });
    cloning->addLayout(buttonRow({m_cancelClone}));
    addWidget(m_cloningPart);

    // ---- Finished: what the clone holds, and where to go from here.
    m_finishedPart = new QWidget(this);
    auto* finished = new QVBoxLayout(m_finishedPart);
    finished->setContentsMargins(0, 0, 0, 0);
    finished->setSpacing(12);
    auto* outcomeRow = new QHBoxLayout;
    // Kept so that refresh() can put the outcome's symbol in front of the text.
    m_outcomeRow = outcomeRow;
    outcomeRow->setContentsMargins(0, 0, 0, 0);
    outcomeRow->setSpacing(6);
    m_outcome = wrapping({}, std::nullopt, m_finishedPart);
    m_outcome->setObjectName(QStringLiteral("clone.outcome"));
    outcomeRow->addWidget(m_outcome, 1);
    finished->addLayout(outcomeRow);
    m_openSpace = addSpaceButton("clone.open", GitText::tr("Open Team Space"), m_finishedPart);
    connect(m_openSpace, &QPushButton::clicked, this, [this] {
        AppModel& model = m_model;
        // Copied by value, as the folder is used after the sheet is accepted. Reading m_cloned
        // needs no check: this button shows only in the finished part, which needs a cloned
        // folder.
        const auto folder = *m_cloned;
        QDialog::accept();
        model.openFolderAsSpace(folder);
    });
    m_closeButton = addSpaceButton("clone.close", GitText::tr("Close"), m_finishedPart);
    connect(m_closeButton, &QPushButton::clicked, this, [this] { QDialog::reject(); });
    m_chooseInside = addSpaceButton("clone.chooseInside", GitText::tr("Choose a Folder in It…"), m_finishedPart);
    connect(m_chooseInside, &QPushButton::clicked, this, [this] {
        AppModel& model = m_model;
        const auto folder = *m_cloned;
        QDialog::accept();
        model.chooseSpaceFolder(folder);
    });
    finished->addLayout(buttonRow({m_closeButton, m_chooseInside, m_openSpace}));
    addWidget(m_finishedPart);

    if (m_git)
        observe(this, m_git->credentials()->prompt.changed, [this] { showPrompt(); });
    setParentFolder(m_parent);
    refresh();
    m_address->setFocus();
}

// An outcome that arrives after this finds its QPointer null and is dropped.
AddSpaceSheet::~AddSpaceSheet()
{
    // A sheet closed from outside stops its clone; the run removes the folder it made.
    if (m_task)
        m_task->cancel();
}

// Choosing the same folder again keeps the error on show, since it still applies; another folder
// clears it.
void AddSpaceSheet::setParentFolder(const std::filesystem::path& parent)
{
    // The message was about the folder chosen before.
    if (parent != m_parent)
        m_error.reset();
    m_parent = parent;
    refresh();
}

// Checks the button as well, so that a call from code leaves the picker in step with the form.
void AddSpaceSheet::setMode(Mode mode)
{
    m_mode = mode;
    m_modes->button(mode == Mode::clone ? 0 : 1)->setChecked(true);
    refresh();
}

// Can be called at any time, as it works from the state alone. After a failed run neither optional
// is set, so the form comes back with m_error on it; after a good one m_cloned wins.
void AddSpaceSheet::refresh()
{
    const bool finished = m_cloned.has_value();
    const bool cloning = !finished && m_progress.has_value();
    m_formPart->setVisible(!finished && !cloning);
    m_cloningPart->setVisible(cloning);
    m_finishedPart->setVisible(finished);
    QPushButton* main = nullptr;
    if (!finished && !cloning) {
        m_clonePart->setVisible(m_mode == Mode::clone);
        m_openPart->setVisible(m_mode == Mode::open);
        // Asked at each drawing: git may be installed while the sheet is up.
        const bool gitFound = m_git && m_git->options().findGit && m_git->options().findGit();
        const std::string& address = m_exactAddress;
        m_cloneButton->setEnabled(CloneRun::canClone(address, gitFound));
        m_noGit->setVisible(!gitFound);
        m_errorLine->setText(qString(m_error.value_or("")));
        m_errorLine->setVisible(m_error.has_value());
        static_cast<AddSpacePathLabel*>(m_where)->setPath(exactText(CloneRun::shownPath(m_parent / CloneRun::folderName(address), homeFolder())));
        main = m_mode == Mode::clone ? m_cloneButton : m_chooseFolder;
    } else if (cloning) {
        // The form is hidden during the run, so the address can't be edited and this still names
        // the folder being cloned.
        m_cloningTitle->setText(GitText::tr("Cloning %1…").arg(nameText(CloneRun::folderName(m_exactAddress))));
        // Git's latest words quote the address: every character shows.
        static_cast<AddSpacePathLabel*>(m_line)->setPath(exactText(m_lastLine ? *m_lastLine : *m_progress));
    } else {
        const auto outcome = CloneRun::outcome(*m_cloned);
        m_outcome->setText(qString(outcome.message));
        // Each drawing makes a new symbol, so the one before has to go or they would pile up in
        // the row. On the first drawing the pointer is null and delete does nothing.
        delete m_outcomeSymbol;
        m_outcomeSymbol = new SymbolView(outcome.ok ? "checkmark.circle" : "folder", 16);
        m_outcomeSymbol->setObjectName(QString::fromLatin1(outcome.ok ? "clone.outcome.ok" : "clone.outcome.folder"));
        m_outcomeRow->insertWidget(0, m_outcomeSymbol, 0, Qt::AlignTop);
        // A usable space offers Open alone; otherwise the user can close the sheet or pick a
        // folder inside the clone.
        m_openSpace->setVisible(outcome.ok);
        m_closeButton->setVisible(!outcome.ok);
        m_chooseInside->setVisible(!outcome.ok);
        main = outcome.ok ? m_openSpace : m_chooseInside;
    }
    // Enter presses the main button of the part on show. The cancel and close buttons aren't in
    // this list, so they never become the default here.
    for (auto* button : {m_cloneButton, m_chooseFolder, m_openSpace, m_chooseInside})
        button->setDefault(button == main);
    resize(sizeHint());
}

// The wrapped labels make the height depend on the width, so it is asked for at the present width.
// The clone and open parts are invalidated before the form that holds them, and the sheet's own
// layout last.
QSize AddSpaceSheet::sizeHint() const
{
    // The parts differ in height and wrap at the fixed width: the sheet fits the shown one.
    // Their own layouts hear of rows shown or hidden only later: measure them afresh.
    for (auto* part : {m_clonePart, m_openPart, m_formPart, m_cloningPart, m_finishedPart}) {
        part->layout()->invalidate();
        part->updateGeometry();
    }
    layout()->invalidate();
    return {width(), layout()->totalHeightForWidth(width())};
}

// Does nothing without git or while a run is under way, so a second call can't start a second
// clone.
void AddSpaceSheet::startClone()
{
    if (!m_git || m_progress)
        return;
    const std::string address = m_exactAddress;
    // Passing true takes git as found, which leaves the address alone to be judged.
    if (!CloneRun::canClone(address, true))
        return;
    // There are three results: monostate ends quietly, a string is a message for the form, and
    // Prepared goes on to the run.
    auto prepared = CloneRun::prepare(*m_git, m_parent, address);
    if (std::holds_alternative<std::monostate>(prepared))
        return;
    if (auto* message = std::get_if<std::string>(&prepared)) {
        m_error = *message;
        refresh();
        return;
    }
    m_error.reset();
    // Set before the run is spawned, because the progress callback drops pieces while m_progress
    // is empty. This text shows until git's first words arrive; m_lastLine is cleared so that an
    // earlier try's words don't.
    m_progress = GitText::tr("Connecting…").toStdString();
    m_lastLine.reset();
    QPointer<AddSpaceSheet> guard(this);
    // Ignores a piece when the sheet is gone, the run has ended or the text is the same as the
    // last. It updates the one label instead of calling refresh(), which would measure and resize
    // the sheet for each piece.
    auto progress = [guard](std::string piece) {
        if (!guard || !guard->m_progress || guard->m_lastLine == piece)
            return;
        guard->m_lastLine = std::move(piece);
        static_cast<AddSpacePathLabel*>(guard->m_line)->setPath(exactText(*guard->m_lastLine));
    };
    // The task is kept for cancelClone() and the destructor. Both callbacks hold a QPointer
    // instead of this, as the run may outlast the sheet.
    m_task = KelvorPlatform::spawn(m_git->executor(), CloneRun::run(m_git, std::get<CloneRun::Prepared>(std::move(prepared)), progress),
                                   [guard](KelvorPlatform::Outcome<CloneRun::Finished> outcome) {
                                       // Starts empty, and a cancellation leaves it so: the form
                                       // then returns without a message. Other exceptions become
                                       // the error text.
                                       CloneRun::Finished finished;
                                       try {
                                           finished = outcome.get();
                                       } catch (const KelvorPlatform::CancellationError&) {
                                       } catch (const std::exception& error) {
                                           finished.error = visibleText(error.what());
                                       }
                                       if (guard)
                                           guard->finish(std::move(finished));
                                   });
    refresh();
}

// Clearing m_progress ends the cloning state, so the sheet can be closed again. A credential sheet
// still open has no run left to answer and goes too, by deleteLater, as it may be in the middle of
// an event.
void AddSpaceSheet::finish(CloneRun::Finished finished)
{
    m_progress.reset();
    m_cloned = finished.cloned;
    m_error = finished.error;
    if (m_promptSheet)
        m_promptSheet->deleteLater();
    refresh();
}

// Merely asks the run to stop. The cloning part stays up until the outcome reaches finish().
void AddSpaceSheet::cancelClone()
{
    if (m_task)
        m_task->cancel();
}

void AddSpaceSheet::chooseParent()
{
    OpenPanelRequest panel;
    panel.directory = m_parent;
    panel.chooseFolders = true;
    panel.chooseFiles = false;
    panel.canCreateFolders = true;
    panel.prompt = GitText::tr("Choose").toStdString();
    QPointer<AddSpaceSheet> guard(this);
    // The panel is the sheet's child, so it shows over the sheet.
    auto panels = std::make_shared<FilePanels>(this);
    // The callback holds panels, so the object lives until the outcome is in. The model's executor
    // is used rather than git's, since m_git may be null.
    KelvorPlatform::spawn(m_model.executor(), panels->open(panel),
                          [guard, panels](KelvorPlatform::Outcome<std::vector<std::filesystem::path>> outcome) {
                              // A failed or cancelled panel and an empty choice leave the parent
                              // folder as it was.
                              std::vector<std::filesystem::path> chosen;
                              try {
                                  chosen = outcome.get();
                              } catch (const std::exception&) {
                                  return;
                              }
                              if (guard && !chosen.empty())
                                  guard->setParentFolder(chosen.front());
                          });
}

// Connected only when there is a git model, so m_git needs no check here.
void AddSpaceSheet::showPrompt()
{
    auto credentials = m_git->credentials();
    const auto& prompt = credentials->prompt.get();
    const std::optional<std::string> id = prompt ? std::optional(prompt->id.string()) : std::nullopt;
    // Nothing to do when the same prompt already has its sheet, or when there was no prompt and
    // still is none. The same id without a sheet goes on and gets a new one.
    if (id == m_promptID && (m_promptSheet || !id))
        return;
    // The answerer moved on: the sheet of the old prompt goes, one for the new one comes.
    if (m_promptSheet) {
        // Hidden at once, since deleteLater waits for the event loop and the old sheet would
        // otherwise stand beside the new one.
        m_promptSheet->hide();
        m_promptSheet->deleteLater();
    }
    // Recorded before the return below, so that a prompt that went away is remembered as none.
    m_promptID = id;
    if (!prompt)
        return;
    m_promptSheet = makeCredentialSheet(credentials, *prompt, this);
    // open() returns at once, so the run's progress and a change of prompt still reach this sheet
    // while the question is up.
    m_promptSheet->open();
}

void AddSpaceSheet::reject()
{
    // While git runs, Escape stops the clone and the sheet stays.
    if (m_progress) {
        // The sheet leaves the cloning state when the outcome arrives; a second Escape after that
        // closes it.
        cancelClone();
        return;
    }
    QDialog::reject();
}

// The window's close button is ignored during a clone and doesn't stop it, unlike Escape. The
// check has to come first: QDialog's handler calls reject(), which would cancel the run.
void AddSpaceSheet::closeEvent(QCloseEvent* event)
{
    if (m_progress) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

} // namespace KelvorTrevix::ui
