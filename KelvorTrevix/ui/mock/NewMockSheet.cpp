/*
 * Builds the dialog that creates a mock from an OpenAPI file and registers it with the presenter.
 * One shared state object holds the files, the selection, the name and the port; the background
 * tasks and the widgets' handlers write to it, and refresh() redraws the dialog from it. The
 * constructor starts findFiles(), which proposes a port, lists the tracked files and has
 * readChoice() parse each listed file still unread. create() then either makes the mock and closes
 * at once, or starts createWithImport(), which closes the dialog through a callback in the state
 * when it is done.
 */
#include <KelvorTrevix/model/git/GitModel.h>
#include <KelvorTrevix/model/mock/SpaceMocks.h>
#include <KelvorTrevix/ui/foundation/FilePanels.h>
#include <KelvorTrevix/ui/foundation/MarkedField.h>
#include <KelvorTrevix/ui/foundation/PlainToolTip.h>
#include <KelvorTrevix/ui/foundation/Presenter.h>
#include <KelvorTrevix/ui/mock/MockViews.h>
#include <KelvorTrevix/ui/shared/PlainLabel.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>
#include <KelvorTrevix/ui/shared/SurfaceList.h>
#include <design/KelvorTheme.h>
#include <mock/MockFileFinder.h>
#include <mock/MockPort.h>
#include <mock/MockText.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace KelvorTrevix::ui {

namespace fs = std::filesystem;
using KelvorPlatform::Task;

namespace {

// What the sheet knows; shared with its tasks, which may outlive the dialog.
struct SheetState {
    // One file on offer. The url identifies it in lookups and the path is the text shown. The
    // version, operations and title are filled when it is ready, the failure text when reading
    // failed.
    struct Choice {
        fs::path url;
        std::string path;
        enum class Info { reading, ready, failed } info = Info::reading;
        std::string version;
        std::int64_t operations = 0;
        std::optional<std::string> title;
        std::string failure;
    };
    // Both pointers are set by the dialog's constructor before a task starts; the tasks use them
    // without a null test.
    AppModel* model = nullptr;
    SpaceMocks* mocks = nullptr;
    std::vector<Choice> choices;
    bool looking = false;
    // Held as a path and not as a pointer into the choices, because rows are inserted and erased
    // while the dialog is open.
    std::optional<fs::path> selected;
    QString name;
    // The last name that pick() filled in. While the name still equals it, the user has not typed
    // another one and it may be replaced.
    QString filledName;
    int port = TrevixMock::MockPort::defaultPort;
    // Set once a valid port was typed; from then on findFiles() leaves the port alone.
    bool portEdited = false;
    bool importsCollection = true;
    // Set when a creation with import starts: create() then returns early, and refresh() disables
    // the button and shows the progress bar.
    bool isCreating = false;
    // Parsed documents by file, kept so that the import gets the document already read and need
    // not parse the file again.
    std::map<fs::path, std::shared_ptr<const Davazure::OpenAPIDocument>> documents;
    std::function<void()> changed;   // redraws the dialog while it lives
    // Closes the dialog once createWithImport() is done; empty after the dialog is destroyed.
    std::function<void()> dismiss;

    // The pointer leads into the vector, so it holds only until a row is added or erased. Look the
    // row up again after each co_await.
    Choice* find(const fs::path& url)
    {
        for (auto& choice : choices)
            if (choice.url == url)
                return &choice;
        return nullptr;
    }
    // Does nothing once the dialog's destructor has cleared the callback, so a task may call it at
    // any time.
    void notify() const
    {
        if (changed)
            changed();
    }
};

// Strips spaces and tabs from both ends and keeps those inside: " Pet Store\t" gives "Pet Store".
// A name of blanks alone gives an empty one, which canCreate() refuses.
QString trimmedName(const QString& name)
{
    qsizetype start = 0;
    qsizetype end = name.size();
    while (start < end && (name[start] == u' ' || name[start] == u'\t'))
        ++start;
    // Bounded by start, so that for two blanks, where start has already reached 2, end stays at 2
    // and the length is 0.
    while (end > start && (name[end - 1] == u' ' || name[end - 1] == u'\t'))
        --end;
    return name.mid(start, end - start);
}

// Selects a file and proposes a name for the mock. It can run twice for one file: a click on
// petstore.yaml while it is being read proposes "petstore", and the call after reading replaces
// that with the document's title, unless the user has typed a name in between.
void pick(SheetState& state, const fs::path& url)
{
    // An unknown or failed file changes neither the selection nor the name.
    auto* choice = state.find(url);
    if (!choice || choice->info == SheetState::Choice::Info::failed)
        return;
    state.selected = url;
    // An emptied name counts as not chosen, so it is filled again.
    if (state.name.isEmpty() || state.name == state.filledName) {
        QString name = choice->info == SheetState::Choice::Info::ready && choice->title && !choice->title->empty()
                         ? QString::fromStdString(*choice->title)
                         : QString::fromStdString(url.stem().string());
        state.name = name;
        state.filledName = name;
    }
}

// Parses one file on a worker and writes the result into its row. The state and the path are taken
// by value, so they live in the coroutine for as long as the reading takes, even if the dialog is
// closed.
Task<void> readChoice(std::shared_ptr<SheetState> state, fs::path url)
{
    Davazure::OpenAPIReadOptions options;
    // Only a file whose stored path is relative gets the space's folder as the allowed folder; an
    // absolute or empty stored path leaves the option at its default.
    const auto stored = state->mocks->mockFilePath(url);
    if (!stored.empty() && stored.front() != '/')
        options.allowedFolder = state->mocks->spaceFolder();
    struct Outcome {
        std::optional<SheetState::Choice> choice;   // none: not a document
        std::shared_ptr<const Davazure::OpenAPIDocument> document;
    };
    // The worker gets copies of the path and the options and returns a new value, so it never
    // touches the shared state.
    auto outcome = co_await KelvorPlatform::onWorker([url, options]() -> Outcome {
        SheetState::Choice choice;
        try {
            auto document = std::make_shared<const Davazure::OpenAPIDocument>(Davazure::OpenAPIDocument::read(url, options));
            choice.info = SheetState::Choice::Info::ready;
            // "2.0" becomes "Swagger 2.0" and "3.0.3" becomes "OpenAPI 3.0.3". infoText() compares
            // with the exact text "Swagger 2.0", so change both together.
            choice.version = document->version == "2.0" ? "Swagger 2.0" : "OpenAPI " + document->version;
            choice.operations = static_cast<std::int64_t>(document->operations.size());
            choice.title = document->title;
            return {choice, document};
        } catch (const Davazure::OpenAPIError& error) {
            // The empty outcome makes the row disappear, whereas the errors below keep the row and
            // show their text in it.
            if (error.kind == Davazure::OpenAPIError::Kind::notOpenAPI)
                return {};
            choice.info = SheetState::Choice::Info::failed;
            choice.failure = error.description();
            return {choice, nullptr};
        } catch (const KelvorPlatform::Error& error) {
            choice.info = SheetState::Choice::Info::failed;
            choice.failure = error.description();
            return {choice, nullptr};
        }
    });
    // Looked up only after the wait, as the vector may have changed meanwhile. If the row is gone,
    // the result is dropped.
    auto* row = state->find(url);
    if (!row)
        co_return;
    if (!outcome.choice) {
        std::erase_if(state->choices, [&](const auto& each) { return each.url == url; });
        // A selection must not point at a row that no longer exists.
        if (state->selected == url)
            state->selected.reset();
        state->documents.erase(url);
        state->notify();
        co_return;
    }
    // The worker's choice carries neither url nor path, and the assignment overwrites the whole
    // row, so the path is saved first and both are put back.
    const auto path = row->path;
    *row = *outcome.choice;
    row->url = url;
    row->path = path;
    if (outcome.document)
        state->documents[url] = outcome.document;
    else
        state->documents.erase(url);
    // The first file that turns out readable is selected without a click. A file already selected
    // is picked again, because its title is known only now; if it failed, pick() leaves everything
    // as it is and canCreate() keeps the button disabled.
    if (!state->selected && row->info == SheetState::Choice::Info::ready)
        pick(*state, url);
    else if (state->selected == url)
        pick(*state, url);
    state->notify();
}

// Runs once per dialog: first the port, then the list of files, then their contents. The early
// returns leave a dialog in which a file can still be chosen by hand.
Task<void> findFiles(std::shared_ptr<SheetState> state)
{
    auto& model = *state->model;
    const auto taken = state->mocks->mockPorts(std::nullopt);
    // Looked for on a worker, with a copy of the ports already taken by mocks.
    const auto free = co_await KelvorPlatform::onWorker([taken] { return TrevixMock::MockPort::firstFree(4010, taken, 100); });
    // The user may have typed a port during the wait; theirs wins.
    if (free && !state->portEdited) {
        state->port = *free;
        state->notify();
    }
    if (!model.space->files)
        co_return;
    // The application model holds the git model behind its link; kept alive across the waits.
    const auto* link = dynamic_cast<const GitModelLink*>(model.git->get());
    const std::shared_ptr<GitModel> git = link ? link->model() : nullptr;
    if (!git || !*git->repository)
        co_return;
    // Copied out of the model, since the worker's function below needs a value of its own.
    const auto repository = **git->repository;
    const fs::path folder = model.space->path;
    state->looking = true;
    state->notify();
    // Stays empty if git fails. The search then goes on with no files, so that the looking flag is
    // still reset and the dialog shows its note instead.
    std::vector<std::string> tracked;
    try {
        tracked = co_await git->git([repository](const KelvorPlatform::CancelToken& cancel) { return repository.trackedFiles(cancel); });
    } catch (const KelvorPlatform::CancellationError&) {
        // A cancellation must end the whole task and not pass for an empty list.
        throw;
    } catch (const std::exception&) {
    }
    auto kept = co_await KelvorPlatform::onWorker([tracked, folder] { return TrevixMock::MockFileFinder::openAPIFiles(tracked, folder); });
    state->looking = false;
    // A file chosen by hand during the search may already have a row, so a path that is listed is
    // not added again.
    for (const auto& path : kept)
        if (std::none_of(state->choices.begin(), state->choices.end(), [&](const auto& each) { return each.path == path; }))
            {
            SheetState::Choice choice;
            choice.url = folder / path;
            choice.path = path;
            state->choices.push_back(std::move(choice));
        }
    state->notify();
    // The paths are copied first because readChoice() erases rows that are no OpenAPI documents,
    // which would break a loop over the choices themselves.
    std::vector<fs::path> toRead;
    for (const auto& choice : state->choices)
        if (choice.info == SheetState::Choice::Info::reading)
            toRead.push_back(choice.url);
    // Read one after another, so that the rows fill from the top and, with nothing selected yet,
    // the topmost readable file becomes the selection.
    for (const auto& url : toRead)
        co_await readChoice(state, url);
}

// Creates the mock together with its collection and closes the dialog afterwards. All arguments
// are values, because the coroutine can outlast the caller's variables.
Task<void> createWithImport(std::shared_ptr<SheetState> state, fs::path file, std::string name, int port,
                            std::shared_ptr<const Davazure::OpenAPIDocument> document)
{
    co_await state->mocks->createMock(*state->model, file, name, port, document);
    // Empty if the dialog was closed in the meantime.
    if (state->dismiss)
        state->dismiss();
}

// The second line of a row. For a Swagger file titled Pets it joins "Swagger 2.0", the operation
// count, «Pets» and "read as OpenAPI 3" with middle dots, then names the mocks that use the file.
QString infoText(const SheetState& state, const SheetState::Choice& choice)
{
    switch (choice.info) {
    case SheetState::Choice::Info::reading:
        return QCoreApplication::translate("Mock", "Reading…");
    case SheetState::Choice::Info::failed:
        return QCoreApplication::translate("Mock", "Can’t be read: %1").arg(nameText(choice.failure));
    case SheetState::Choice::Info::ready:
        break;
    }
    QStringList parts {QString::fromStdString(choice.version), QString::fromStdString(TrevixMock::MockText::operationCount(choice.operations))};
    if (choice.title && !choice.title->empty())
        parts << QStringLiteral("«%1»").arg(nameText(*choice.title));
    if (choice.version == "Swagger 2.0")
        parts << QCoreApplication::translate("Mock", "read as OpenAPI 3");
    QStringList users;
    // Both sides are compared in canonical form, so that two spellings of one path count as the
    // same file. Several mocks may share a file, and each is named.
    const auto canonical = canonicalPath(choice.url);
    for (const auto& item : *state.mocks->mocks)
        if (canonicalPath(item->fileURL()) == canonical)
            users << QStringLiteral("«%1»").arg(nameText(item->record->name));
    if (!users.isEmpty())
        parts << QCoreApplication::translate("Mock", "already used by %1").arg(users.join(QStringLiteral(", ")));
    return parts.join(QStringLiteral(" · "));
}

// Keeps no data of its own beyond the widgets: what the user enters goes into the shared state,
// and refresh() shows it from there.
class NewMockSheet final : public QDialog {
public:
    void addChosenFile(const fs::path& file);
    NewMockSheet(AppModel& model, SpaceMocks& mocks, QWidget* window);
    ~NewMockSheet() override
    {
        // Only the search is cancelled here. A reading or creation started with runTask() keeps
        // the state alive and may still finish, so both callbacks are cleared to keep it from
        // reaching a destroyed dialog.
        m_search.cancel();
        m_state->changed = nullptr;
        m_state->dismiss = nullptr;
    }

private:
    void refresh();
    void chooseFile();
    bool canCreate() const;
    void create();
    QFrame* divider();

    AppModel& m_model;
    std::shared_ptr<SheetState> m_state = std::make_shared<SheetState>();
    KelvorPlatform::TaskHandle m_search;
    // Fixed at construction; it only decides the wording of the labels and the button.
    bool m_inRepository;
    QLabel* m_looking;
    QListWidget* m_files;
    QLabel* m_noFiles;
    QLineEdit* m_name;
    QLineEdit* m_port;
    QLabel* m_portWarning;
    QCheckBox* m_import;
    QLabel* m_importNote;
    QLabel* m_collectionWarning;
    QProgressBar* m_busy;
    QPushButton* m_create;
    // True while refresh() runs, so that a nested call returns at once.
    bool m_refreshing = false;
};

QFrame* NewMockSheet::divider()
{
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    return line;
}

// The colour comes from a palette role, so it follows a change of the palette without being set
// again.
QLabel* secondary(const QString& text, QWidget* parent, const QFont& font)
{
    auto* label = plainLabel(text, parent);
    label->setWordWrap(true);
    label->setFont(font);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

// Builds the widgets from top to bottom, then installs the callbacks, draws once and starts the
// search. refresh() uses nearly all of the widgets, so it must not run before they exist.
NewMockSheet::NewMockSheet(AppModel& model, SpaceMocks& mocks, QWidget* window)
    : QDialog(window), m_model(model), m_inRepository(model.space->files.has_value())
{
    setObjectName(QStringLiteral("newMock"));
    setWindowTitle(QCoreApplication::translate("Mock", "New Mock"));
    setWindowModality(Qt::WindowModal);
    // With the width fixed, adjustSize() in refresh() changes only the height.
    setFixedWidth(560);
    m_state->model = &model;
    m_state->mocks = &mocks;

    auto* sheet = new QVBoxLayout(this);
    sheet->setContentsMargins(0, 0, 0, 0);
    sheet->setSpacing(0);
    auto* header = new QVBoxLayout;
    header->setContentsMargins(20, 20, 20, 20);
    header->setSpacing(4);
    auto* title = new QLabel(QCoreApplication::translate("Mock", "New Mock"), this);
    title->setFont(systemFont(15, QFont::DemiBold));
    header->addWidget(title);
    header->addWidget(secondary(QCoreApplication::translate("Mock", "KelvorTrevix answers like the API described in the file, on this computer only."), this, font()));
    sheet->addLayout(header);
    sheet->addWidget(divider());

    auto* body = new QVBoxLayout;
    body->setContentsMargins(20, 20, 20, 20);
    body->setSpacing(12);
    if (m_inRepository)
        body->addWidget(secondary(QCoreApplication::translate("Mock", "OpenAPI files in this repository"), this, calloutFont()));
    m_looking = new QLabel(QCoreApplication::translate("Mock", "Looking for OpenAPI files…"), this);
    m_looking->setMinimumHeight(60);
    m_looking->setAlignment(Qt::AlignCenter);
    body->addWidget(m_looking);
    m_files = new QListWidget(this);
    m_files->setObjectName(QStringLiteral("newMock.files"));
    // The list's own selection is off; refresh() marks the chosen row with a filled circle and the
    // accent colour.
    m_files->setSelectionMode(QAbstractItemView::NoSelection);
    showOnSurface(m_files);
    // The path is read from the entry before refresh(), which clears the list and deletes the
    // entry.
    connect(m_files, &QListWidget::itemClicked, this, [this](QListWidgetItem* entry) {
        pick(*m_state, fs::path(entry->data(Qt::UserRole).toString().toStdString()));
        refresh();
    });
    body->addWidget(m_files);
    m_noFiles = secondary(m_inRepository ? QCoreApplication::translate("Mock", "Git tracks no OpenAPI or Swagger file in this repository. Choose one on the disk.")
                                         : QCoreApplication::translate("Mock", "Choose an OpenAPI or Swagger file, in YAML or JSON."),
                          this, calloutFont());
    body->addWidget(m_noFiles);
    auto* choose = new QPushButton(m_inRepository ? QCoreApplication::translate("Mock", "Choose Another File…")
                                                  : QCoreApplication::translate("Mock", "Choose a File…"),
                                   this);
    choose->setObjectName(QStringLiteral("newMock.choose"));
    // Buttons in a dialog are auto-default in Qt; this is switched off so that Return goes to
    // Create.
    choose->setAutoDefault(false);
    connect(choose, &QPushButton::clicked, this, [this] { chooseFile(); });
    body->addWidget(choose, 0, Qt::AlignLeft);

    auto* fields = new QHBoxLayout;
    fields->setSpacing(6);
    fields->addWidget(new QLabel(QCoreApplication::translate("Mock", "Name"), this));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("newMock.name"));
    m_name->setMinimumWidth(200);
    copyExactText(m_name, [this] { return m_state->name.toStdString(); });
    // textEdited fires for the user's typing but not for setText(), so what refresh() writes does
    // not come back as an edit.
    connect(m_name, &QLineEdit::textEdited, this, [this] {
        m_state->name = QString::fromStdString(markedEdit(m_name, m_state->name.toStdString()));
        refresh();
    });
    fields->addWidget(m_name, 1);
    fields->addSpacing(10);
    fields->addWidget(new QLabel(QCoreApplication::translate("Mock", "Port"), this));
    m_port = new QLineEdit(this);
    m_port->setObjectName(QStringLiteral("newMock.port"));
    m_port->setFixedWidth(64);
    // Text that is no valid port is left in the field while the state keeps the last valid one.
    connect(m_port, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (const auto port = MockTexts::parsePort(text)) {
            m_state->port = *port;
            m_state->portEdited = true;
            refresh();
        }
    });
    // When editing ends, the field returns to the port that will really be used, whatever was left
    // in it.
    connect(m_port, &QLineEdit::editingFinished, this, [this] { m_port->setText(QString::number(m_state->port)); });
    fields->addWidget(m_port);
    body->addLayout(fields);
    const auto orange = [this] { return shadeColor(KelvorDesign::Shade::orange, palette()); };
    m_portWarning = new QLabel(this);
    m_portWarning->setObjectName(QStringLiteral("newMock.portWarning"));
    // The warning contains a mock's name, which must be shown literally and not be taken for
    // markup.
    m_portWarning->setTextFormat(Qt::PlainText);
    m_portWarning->setFont(captionFont());
    m_portWarning->setStyleSheet(QStringLiteral("color: %1").arg(orange().name()));
    body->addWidget(m_portWarning);

    auto* importGroup = new QVBoxLayout;
    importGroup->setSpacing(4);
    m_import = new QCheckBox(QCoreApplication::translate("Mock", "Also import it as a collection"), this);
    m_import->setObjectName(QStringLiteral("newMock.import"));
    // Set before the signal is connected, so it must agree with the state's initial value of
    // importsCollection.
    m_import->setChecked(true);
    connect(m_import, &QCheckBox::toggled, this, [this](bool on) {
        m_state->importsCollection = on;
        refresh();
    });
    importGroup->addWidget(m_import);
    m_importNote = secondary({}, this, captionFont());
    m_importNote->setContentsMargins(20, 0, 0, 0);
    importGroup->addWidget(m_importNote);
    m_collectionWarning = new QLabel(this);
    m_collectionWarning->setTextFormat(Qt::PlainText);
    m_collectionWarning->setWordWrap(true);
    m_collectionWarning->setFont(captionFont());
    m_collectionWarning->setContentsMargins(20, 0, 0, 0);
    m_collectionWarning->setStyleSheet(QStringLiteral("color: %1").arg(orange().name()));
    importGroup->addWidget(m_collectionWarning);
    body->addLayout(importGroup);
    sheet->addLayout(body);
    sheet->addStretch(1);
    sheet->addWidget(divider());

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(20, 20, 20, 20);
    footer->addStretch();
    auto* cancel = new QPushButton(QCoreApplication::translate("Mock", "Cancel"), this);
    cancel->setObjectName(QStringLiteral("newMock.cancel"));
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    footer->addWidget(cancel);
    m_busy = new QProgressBar(this);
    // An empty range makes the bar show activity without a percentage.
    m_busy->setRange(0, 0);
    m_busy->setFixedWidth(40);
    m_busy->setTextVisible(false);
    footer->addWidget(m_busy);
    m_create = new QPushButton(QCoreApplication::translate("Mock", "Create"), this);
    m_create->setObjectName(QStringLiteral("newMock.create"));
    m_create->setDefault(true);
    connect(m_create, &QPushButton::clicked, this, [this] { create(); });
    footer->addWidget(m_create);
    sheet->addLayout(footer);

    // The callbacks are stored in the state, which can outlive the dialog. The guarded pointer
    // turns null with the dialog and does not keep it alive.
    QPointer<NewMockSheet> self(this);
    m_state->changed = [self] {
        if (self)
            self->refresh();
    };
    m_state->dismiss = [self] {
        if (self)
            self->accept();
    };
    refresh();
    // The handle is kept so that the destructor can cancel the search. Its outcome is ignored, as
    // the results arrive through the state.
    m_search = KelvorPlatform::spawn(model.executor(), findFiles(m_state), [](KelvorPlatform::Outcome<void>) {});
}

// Redraws everything from the state, so callers change the state first and then call this. It is
// run after each edit and on each notify().
void NewMockSheet::refresh()
{
    if (m_refreshing)
        return;
    m_refreshing = true;
    auto& state = *m_state;
    // Exactly one of three things shows: the list as soon as there is a row, otherwise the looking
    // label during the search, otherwise the note that there are no files.
    m_looking->setVisible(state.looking && state.choices.empty());
    m_files->setVisible(!state.choices.empty());
    m_noFiles->setVisible(!state.looking && state.choices.empty());
    m_files->clear();
    const auto accent = themeColor(KelvorDesign::KelvorTheme::accent, palette());
    for (const auto& choice : state.choices) {
        // With nothing selected the optional is empty and equals no path.
        const bool selected = state.selected == choice.url;
        auto* entry = new QListWidgetItem(m_files);
        entry->setData(Qt::UserRole, QString::fromStdString(choice.url.string()));
        entry->setText((selected ? QStringLiteral("◉  ") : QStringLiteral("○  ")) + QString::fromStdString(choice.path) + u'\n'
                       + QStringLiteral("     ") + infoText(state, choice));
        entry->setToolTip(QString::fromStdString(choice.path));
        entry->setSizeHint(QSize(0, 44));
        if (selected)
            entry->setForeground(accent);
        // Set after the accent colour, so a failed row looks faint even if it is the selected one.
        if (choice.info == SheetState::Choice::Info::failed)
            entry->setForeground(shadeColor(KelvorDesign::Shade::tertiary, palette()));
    }
    // 44 pixels a row plus 8, up to 220: three rows take 140, while five would need 228 and scroll
    // instead.
    m_files->setFixedHeight(std::min(44 * static_cast<int>(state.choices.size()) + 8, 220));
    showMarked(m_name, state.name.toStdString());
    // A port that the search finds must not replace the text under the user's cursor;
    // editingFinished writes the number later.
    if (!m_port->hasFocus())
        m_port->setText(QString::number(state.port));

    QString portWarning;
    // Only a warning, naming the first mock with this port: canCreate() does not look at the port.
    for (const auto& item : *state.mocks->mocks)
        if (item->record->port == state.port) {
            portWarning = QCoreApplication::translate("Mock", "«%1» uses this port too: only one of them can run at a time.")
                              .arg(nameText(item->record->name));
            break;
        }
    m_portWarning->setText(portWarning);
    m_portWarning->setVisible(!portWarning.isEmpty());

    const auto trimmed = trimmedName(state.name);
    // "Pets" gives the environment "Mock · Pets"; an empty name shows the word Name in its place.
    const auto environment = QCoreApplication::translate("Mock", "Mock · %1").arg(trimmed.isEmpty() ? QCoreApplication::translate("Mock", "Name") : nameText(trimmed.toStdString()));
    m_importNote->setText(QCoreApplication::translate("Mock", "One request per operation, in a folder per tag, with {{baseUrl}}. Adds the environment «%1», where {{baseUrl}} is the mock’s address.").arg(environment));
    bool sameName = false;
    // Matters only for an import. The trimmed name must match exactly, including case, and a match
    // does not prevent the creation.
    if (state.importsCollection && !trimmed.isEmpty())
        for (const auto& collection : *m_model.collections)
            sameName |= QString::fromStdString(collection.name) == trimmed;
    m_collectionWarning->setText(QCoreApplication::translate("Mock", "This space already has a collection «%1»: the import adds another.").arg(nameText(trimmed.toStdString())));
    m_collectionWarning->setVisible(sameName);
    m_busy->setVisible(state.isCreating);
    m_create->setEnabled(canCreate() && !state.isCreating);
    // Rows and warnings come and go, so the height is fitted anew.
    adjustSize();
    m_refreshing = false;
}

// A selection alone is not enough: the file may still be being read or may have failed. A name
// made of blanks counts as missing.
bool NewMockSheet::canCreate() const
{
    if (!m_state->selected)
        return false;
    auto* choice = m_state->find(*m_state->selected);
    return choice && choice->info == SheetState::Choice::Info::ready && !trimmedName(m_state->name).isEmpty();
}

void NewMockSheet::create()
{
    auto& state = *m_state;
    // Tested here as well, so the method does not rely on the button being disabled.
    if (!canCreate() || state.isCreating)
        return;
    const auto name = trimmedName(state.name).toStdString();
    const auto file = *state.selected;
    const auto document = state.documents.find(file);
    // The import needs the parsed document, which readChoice() stores when a row becomes ready.
    // The dialog stays open, marked as busy, until the task dismisses it.
    if (state.importsCollection && document != state.documents.end()) {
        state.isCreating = true;
        refresh();
        runTask(m_model, createWithImport(m_state, file, name, state.port, document->second));
        return;
    }
    // Without an import there is nothing to wait for, and the dialog closes right after the call.
    state.mocks->createMock(m_model, file, name, state.port);
    accept();
}

void NewMockSheet::chooseFile()
{
    auto* panel = new QFileDialog(this, QCoreApplication::translate("Mock", "Choose an OpenAPI or Swagger file, in YAML or JSON."));
    panel->setObjectName(QStringLiteral("newMock.panel"));
    useOwnFileDialog(panel);
    // open() returns at once, so the panel lives on the heap and deletes itself when closed.
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setWindowModality(Qt::WindowModal);
    panel->setFileMode(QFileDialog::ExistingFile);
    panel->setNameFilters({QCoreApplication::translate("Mock", "YAML (*.yaml *.yml)"), QCoreApplication::translate("Mock", "JSON (*.json)")});
    panel->setLabelText(QFileDialog::Accept, QCoreApplication::translate("Mock", "Choose"));
    // In the personal space the panel keeps its default folder.
    if (m_model.space->id != Space::personalID)
        panel->setDirectory(QString::fromStdString(m_model.space->path));
    connect(panel, &QFileDialog::fileSelected, this, [this](const QString& file) { addChosenFile(fs::path(file.toStdString())); });
    panel->open();
}

// Takes a file from the panel or from chooseSheetFile(). One that is already listed, under
// whatever spelling, is picked in its row instead of being added twice.
void NewMockSheet::addChosenFile(const fs::path& file)
{
    auto& state = *m_state;
    const auto canonical = canonicalPath(file);
    for (const auto& choice : state.choices)
        if (canonicalPath(choice.url) == canonical) {
            pick(state, choice.url);
            refresh();
            return;
        }
    SheetState::Choice choice;
    choice.url = file;
    choice.path = state.mocks->mockFilePath(file);
    // Placed at the top, where it is seen without scrolling.
    state.choices.insert(state.choices.begin(), std::move(choice));
    // Selected directly and not with pick(), so the name stays as it is until readChoice() knows
    // the title and picks the file again.
    state.selected = file;
    refresh();
    runTask(m_model, readChoice(m_state, file));
}

} // namespace

// Returns null when the model has no mocks object, so callers must expect that no dialog is made.
QDialog* makeNewMockSheet(ViewContext& context, QWidget* window)
{
    auto* mocks = SpaceMocks::of(context.model);
    if (!mocks)
        return nullptr;
    return new NewMockSheet(context.model, *mocks, window);
}

// The class is local to this file, so others hold the dialog as a QDialog. A null pointer or
// another kind of dialog is ignored.
void chooseSheetFile(QDialog* sheet, const std::filesystem::path& file)
{
    if (auto* newMock = dynamic_cast<NewMockSheet*>(sheet))
        newMock->addChosenFile(file);
}

// The context is captured by reference and used whenever the sheet is made, so it must outlive the
// presenter's use of this entry.
void registerNewMockSheet(Presenter& presenter, ViewContext& context)
{
    presenter.add("newMock", context.model.showsNewMock, [&context](QWidget* window) { return makeNewMockSheet(context, window); });
}

} // namespace KelvorTrevix::ui
