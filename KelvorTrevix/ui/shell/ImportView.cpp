/*
 * Takes dropped addresses, chosen files and pasted text, and runs their imports one at a time.
 * Files become batches in m_waiting; runNext starts the front one as a task, and finished shows
 * its problems, goes on to the next batch or closes the sheet. Pasted text skips the queue but
 * shares m_running and m_task with it, so the two never run together. The completions hold the
 * sheet by QPointer and do nothing once it is gone. Closing goes through done, which empties the
 * queue and cancels both tasks.
 */
#include <KelvorTrevix/ui/shell/ImportView.h>

#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/shell/ImportSheet.h>
#include <KelvorTrevix/ui/foundation/FilePanels.h>
#include <KelvorTrevix/ui/shared/CodeTextView.h>
#include <KelvorTrevix/ui/shared/FieldBox.h>
#include <KelvorTrevix/ui/shared/GitSheet.h>
#include <KelvorTrevix/ui/shared/PlainLabel.h>
#include <KelvorTrevix/ui/shared/SymbolView.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>
#include <platform/CancelToken.h>

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace KelvorTrevix::ui {

namespace fs = std::filesystem;

namespace {

// The dashed drop target; it takes drags that carry addresses (text/uri-list) and nothing else.
class ImportDropZone final : public QWidget {
public:
    explicit ImportDropZone(QWidget* parent) : QWidget(parent)
    {
        setAcceptDrops(true);
        setMinimumHeight(130);
    }

    // Receives the addresses of a drop. While it is empty, a drop is accepted but nothing follows.
    std::function<void(const QList<QUrl>&)> dropped;
    bool targeted = false;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        if (!event->mimeData()->hasUrls())
            return event->ignore();
        event->acceptProposedAction();
        setTargeted(true);
    }
    void dragMoveEvent(QDragMoveEvent* event) override
    {
        if (event->mimeData()->hasUrls())
            event->acceptProposedAction();
    }
    void dragLeaveEvent(QDragLeaveEvent*) override { setTargeted(false); }
    void dropEvent(QDropEvent* event) override
    {
        // A drop ends the drag without a leave event, so the tint has to come off here, ahead of
        // the early return.
        setTargeted(false);
        if (!event->mimeData()->hasUrls())
            return event->ignore();
        event->acceptProposedAction();
        if (dropped)
            dropped(event->mimeData()->urls());
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Drawn inside the shape: half the line width in from the edge.
        const QRectF shape = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
        QPainterPath path;
        path.addRoundedRect(shape, 10, 10);
        if (targeted) {
            QColor tint = themeColor(KelvorDesign::KelvorTheme::accent, palette());
            tint.setAlphaF(0.08);
            painter.fillPath(path, tint);
        }
        QPen pen(separatorColor(palette()), 1.5);
        // Dashes are given in line widths: 6 pt drawn, 4 pt left out.
        pen.setDashPattern({6 / 1.5, 4 / 1.5});
        painter.setPen(pen);
        painter.drawPath(path);
    }

private:
    // Drag events may repeat a state; only a change costs a repaint.
    void setTargeted(bool on)
    {
        if (targeted == on)
            return;
        targeted = on;
        update();
    }
};

} // namespace

ImportView::ImportView(AppModel& model, QWidget* window)
    : ShellSheetFrame("import", 560, 14, window)
    , m_model(model)
    , m_panels(std::make_unique<FilePanels>(this))
{
    const ImportSheet::Texts texts = ImportSheet::texts();
    addTitle(QString::fromStdString(texts.title));

    auto* zone = new ImportDropZone(this);
    zone->setObjectName(childName("dropZone"));
    zone->dropped = [this](const QList<QUrl>& urls) { importDropped(urls); };
    m_dropZone = zone;
    auto* inside = new QVBoxLayout(zone);
    inside->setContentsMargins(16, 16, 16, 16);
    inside->setSpacing(8);
    inside->addStretch(1);
    auto* symbol = new SymbolView("square.and.arrow.down.on.square", 28, KelvorDesign::Shade::accent, zone);
    inside->addWidget(symbol, 0, Qt::AlignHCenter);
    QLabel* dropText = plainLabel(QString::fromStdString(texts.dropText), zone);
    dropText->setWordWrap(true);
    dropText->setAlignment(Qt::AlignHCenter);
    inside->addWidget(dropText);
    m_choose = new QPushButton(QString::fromStdString(texts.chooseFiles), zone);
    m_choose->setObjectName(childName("choose"));
    // An auto-default button becomes the dialog's default while it has the focus. With that off,
    // Enter keeps going to Import.
    m_choose->setAutoDefault(false);
    connect(m_choose, &QPushButton::clicked, this, [this] { chooseFiles(); });
    inside->addWidget(m_choose, 0, Qt::AlignHCenter);
    inside->addStretch(1);
    column()->addWidget(zone);

    QLabel* pasteLabel = plainLabel(QString::fromStdString(texts.pasteLabel), this);
    pasteLabel->setFont(systemFont(11, QFont::DemiBold));
    column()->addWidget(pasteLabel);

    m_paste = new CodeTextView;
    m_paste->setLanguage(CodeLanguage::plain);
    m_paste->setEditable(true);
    m_paste->setWraps(true);
    m_paste->setIdentifier(QStringLiteral("import.text"));
    m_paste->setPlaceholder(QString::fromStdString(ImportSheet::pastePlaceholder()));
    m_paste->onTextChanged = [this](const std::string&) { refreshButtons(); };
    auto* card = new CardBackground(m_paste, this);
    card->setFixedHeight(140);
    column()->addWidget(card);

    m_problemRow = new QWidget(this);
    auto* problemLayout = new QHBoxLayout(m_problemRow);
    problemLayout->setContentsMargins(0, 0, 0, 0);
    problemLayout->setSpacing(6);
    auto* warning = new SymbolView("exclamationmark.triangle.fill", 14, KelvorDesign::Shade::orange, m_problemRow);
    problemLayout->addWidget(warning, 0, Qt::AlignTop);
    m_problem = plainLabel({}, m_problemRow);
    m_problem->setObjectName(childName("problem"));
    m_problem->setWordWrap(true);
    m_problem->setFont(calloutFont());
    m_problem->setTextInteractionFlags(Qt::TextSelectableByMouse);
    setShade(m_problem, KelvorDesign::Shade::orange);
    problemLayout->addWidget(m_problem, 1);
    // Hidden until showProblem has a text, so that the row takes no room in the column.
    m_problemRow->hide();
    column()->addWidget(m_problemRow);

    addCancelButton(QString::fromStdString(texts.cancel));
    m_import = addDefaultButton("confirm", QString::fromStdString(texts.import), [this] { importPasted(); });
    refreshButtons();
}

ImportView::~ImportView()
{
    // What has not run yet changes nothing; what has run stays imported.
    m_task.cancel();
    m_panelTask.cancel();
}

void ImportView::done(int result)
{
    // The queue is emptied before the tasks are cancelled, so no batch is left for a late runNext
    // to start. m_running is reset here because a cancelled completion returns without touching
    // it.
    m_waiting.clear();
    m_task.cancel();
    m_panelTask.cancel();
    m_running = false;
    ShellSheetFrame::done(result);
}

bool ImportView::isTargeted() const
{
    // The cast holds because the constructor puts nothing but an ImportDropZone into m_dropZone.
    // The header keeps a plain QWidget, as the zone's type is local to this source.
    return static_cast<const ImportDropZone*>(m_dropZone)->targeted;
}

// One drop makes one batch. Dropping a.json together with a web address gives one file and one
// problem: the file is still imported, and the sheet stays open to show the problem.
void ImportView::importDropped(const QList<QUrl>& urls)
{
    Batch batch;
    for (const QUrl& url : urls) {
        if (url.isLocalFile())
            batch.files.emplace_back(url.toLocalFile().toStdString());
        else
            batch.problems.push_back(ImportSheet::notAFileProblem(url.toDisplayString().toStdString()));
    }
    enqueue(std::move(batch));
}

void ImportView::importFiles(std::vector<fs::path> files)
{
    enqueue(Batch {std::move(files), {}});
}

void ImportView::enqueue(Batch batch)
{
    // An empty batch has nothing to report; it could end without a problem and close the sheet. A
    // batch with problems alone does go through, as that is how they reach finished.
    if (batch.files.empty() && batch.problems.empty())
        return;
    m_waiting.push_back(std::move(batch));
    // Starting a batch during a run would replace m_task, the handle of the import under way.
    if (!m_running)
        runNext();
}

void ImportView::runNext()
{
    if (m_waiting.empty())
        return;
    Batch batch = std::move(m_waiting.front());
    m_waiting.pop_front();
    m_running = true;
    refreshButtons();
    QPointer<ImportView> self(this);
    // Problems found before the import come first in the list shown. The shared pointer lets
    // copies of the callback share one list.
    auto earlier = std::make_shared<std::vector<std::string>>(std::move(batch.problems));
    m_task = KelvorPlatform::spawn(m_model.executor(), KelvorTrevix::importURLs(m_model, std::move(batch.files)),
                                   [self, earlier](KelvorPlatform::Outcome<std::vector<std::string>> outcome) {
                                       if (!self)
                                           return;
                                       std::vector<std::string> problems = *earlier;
                                       try {
                                           for (auto& line : outcome.get())
                                               problems.push_back(std::move(line));
                                       } catch (const KelvorPlatform::CancellationError&) {
                                           // After a cancel nothing is shown and finished is not
                                           // called, so no further batch starts.
                                           return;
                                       } catch (const std::exception& error) {
                                           // A failure becomes one more line, so the problems
                                           // gathered before it are still shown.
                                           problems.push_back(error.what());
                                       }
                                       self->finished(std::move(problems));
                                   });
}

// Three ways on: with problems, the sheet stays open and the next batch still runs; with none but
// more waiting, the queue goes on; with none and an empty queue, the sheet closes, and the return
// keeps it from doing anything further.
void ImportView::finished(std::vector<std::string> problems)
{
    m_running = false;
    if (!problems.empty())
        showProblem(ImportSheet::problemText(problems));
    else if (m_waiting.empty()) {
        accept();
        return;
    }
    // While batches wait, isWorking stays true, so Import is not enabled between two of them. On
    // an empty queue runNext returns at once.
    refreshButtons();
    runNext();
}

void ImportView::importPasted()
{
    // The same test that enables the button, repeated so that no call can start an import over a
    // running or waiting one.
    if (isWorking() || !ImportSheet::canImportPasted(m_paste->text()))
        return;
    m_running = true;
    refreshButtons();
    QPointer<ImportView> self(this);
    m_task = KelvorPlatform::spawn(m_model.executor(), KelvorTrevix::importPasted(m_model, m_paste->text()),
                                   [self](KelvorPlatform::Outcome<std::optional<std::string>> outcome) {
                                       if (!self)
                                           return;
                                       std::optional<std::string> problem;
                                       try {
                                           problem = outcome.get();
                                       } catch (const KelvorPlatform::CancellationError&) {
                                           return;
                                       } catch (const std::exception& error) {
                                           problem = error.what();
                                       }
                                       self->m_running = false;
                                       // An empty optional means success. On a problem the sheet
                                       // stays open with the text still in the field, and files
                                       // dropped in the meantime get their turn through runNext.
                                       if (!problem) {
                                           self->accept();
                                           return;
                                       }
                                       self->showProblem(*problem);
                                       self->refreshButtons();
                                       self->runNext();
                                   });
}

void ImportView::chooseFiles()
{
    OpenPanelRequest request;
    request.chooseFolders = false;
    request.chooseFiles = true;
    request.multiple = true;
    // JSON, YAML, plain text and any data: every file may be chosen.
    QPointer<ImportView> self(this);
    // The panel has a handle of its own: files may be chosen while an import runs, and m_task must
    // keep hold of that import. An empty choice ends in enqueue, which drops it.
    m_panelTask = KelvorPlatform::spawn(m_model.executor(), m_panels->open(std::move(request)),
                                        [self](KelvorPlatform::Outcome<std::vector<fs::path>> outcome) {
                                            if (!self)
                                                return;
                                            try {
                                                self->importFiles(outcome.get());
                                            } catch (const KelvorPlatform::Error&) {
                                                // A failed or cancelled panel shows nothing.
                                            }
                                        });
}

void ImportView::showProblem(const std::string& text)
{
    m_problem->setText(QString::fromStdString(text));
    m_problemRow->show();
    // The row may have been hidden until now, and a wrapped text may need more lines than the last
    // one.
    adjustSize();
}

void ImportView::refreshButtons()
{
    // The button is null until the end of the constructor, while the paste field's callback is in
    // place before that.
    if (m_import)
        m_import->setEnabled(!isWorking() && ImportSheet::canImportPasted(m_paste->text()));
}

} // namespace KelvorTrevix::ui
