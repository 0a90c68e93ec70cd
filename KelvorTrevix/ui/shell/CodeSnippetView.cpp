/*
 * Builds a panel of generated code for the selected tab and the inspector column that holds it.
 * Model signals lead to changed(), which marks the panel stale and queues a single refresh(); that
 * asks CodePanel for new content and updates the picker, text and note from it. While the panel is
 * hidden just the stale mark is kept, and showEvent() catches up. CodeInspector follows the
 * model's visibility, creates the panel on first need and, once shown, borrows width from a
 * neighbouring splitter column.
 */
#include <KelvorTrevix/ui/shell/CodeSnippetView.h>

#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/connection/ConnectionTab.h>
#include <KelvorTrevix/model/request/RequestTab.h>
#include <KelvorTrevix/model/shell/ShellTexts.h>
#include <KelvorTrevix/ui/foundation/Clipboard.h>
#include <KelvorTrevix/ui/foundation/Icons.h>
#include <KelvorTrevix/ui/foundation/Observe.h>
#include <KelvorTrevix/ui/foundation/ViewContext.h>
#include <KelvorTrevix/ui/shared/CodeTextView.h>
#include <KelvorTrevix/ui/shared/FieldBox.h>
#include <KelvorTrevix/ui/shared/GitSheet.h>
#include <KelvorTrevix/ui/shared/PlainLabel.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>

#include <QComboBox>
#include <QShowEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QPointer>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace KelvorTrevix::ui {

CodeSnippetView::CodeSnippetView(AppModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("code"));
    const CodePanel::Texts texts = CodePanel::texts();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);

    auto* header = new QHBoxLayout;
    QLabel* title = plainLabel(QString::fromStdString(texts.title), this);
    title->setFont(headlineFont());
    header->addWidget(title);
    header->addStretch(1);
    m_copy = new QToolButton(this);
    m_copy->setObjectName(QStringLiteral("code.copy"));
    m_copy->setText(QString::fromStdString(texts.copy));
    m_copy->setIcon(Icons::icon("doc.on.doc"));
    m_copy->setIconSize(QSize(14, 14));
    m_copy->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_copy->setFont(captionFont());
    // A change may still be waiting for its queued refresh, so the code is made anew before
    // m_shown is read; otherwise a click right after an edit could copy the previous code.
    connect(m_copy, &QToolButton::clicked, this, [this] {
        refresh();
        // The real code, not the masked one; clipboard histories are asked to leave it out.
        Clipboard::copyText(m_shown.code, true);
    });
    header->addWidget(m_copy);
    column->addLayout(header);

    m_picker = new QComboBox(this);
    m_picker->setObjectName(QStringLiteral("code.language"));
    m_picker->setAccessibleName(QString::fromStdString(texts.language));
    connect(m_picker, &QComboBox::activated, this, [this](int index) {
        // The item's data holds the target's value, while its text is just the title for display.
        // The value is what CodePanel takes as the choice.
        const QString value = m_picker->itemData(index).toString();
        if (value.isEmpty())
            return;
        CodePanel::choose(m_model, value.toStdString());
        refresh();
    });
    column->addWidget(m_picker);

    m_code = new CodeTextView;
    m_code->setEditable(false);
    m_code->setWraps(false);
    m_code->setIdentifier(QStringLiteral("code.text"));
    column->addWidget(new CardBackground(m_code, this), 1);

    m_note = plainLabel(QString::fromStdString(CodePanel::note(false)), this);
    m_note->setObjectName(QStringLiteral("code.note"));
    m_note->setFont(captionFont());
    m_note->setWordWrap(true);
    setShade(m_note, KelvorDesign::Shade::secondary);
    column->addWidget(m_note);

    // A change of tabs or selection can put another tab in front, so the per-tab connections are
    // rebuilt before the refresh is asked for. The signals observed after these leave the
    // selection alone and need no rewiring.
    for (auto* signal : {&model.tabs.changed, &model.selectedTabID.changed}) {
        observeEach(this, *signal, [this] {
            watchSelectedTab();
            changed();
        });
    }
    for (auto* signal : {&model.environments.changed, &model.activeEnvironmentIDChanged(), &model.globals.changed,
                         &model.collections.changed, &model.localValues.changed, &model.space.changed})
        observeEach(this, *signal, [this] { changed(); });
    watchSelectedTab();
}

// Destroying m_tabWatch disconnects its slots, which capture this, so a tab that outlives the view
// can't call into it.
CodeSnippetView::~CodeSnippetView() = default;

// Connects to the signals of the selected tab's request or connection, and to its collection and
// item IDs. It makes no code itself: callers that need new content call changed() afterwards.
void CodeSnippetView::watchSelectedTab()
{
    // The connections are scoped, so clearing drops those to the former tab. This comes before the
    // early returns, so with no tab selected nothing stays connected.
    m_tabWatch.clear();
    const auto selected = m_model.selectedTab();
    if (!selected)
        return;
    const auto watch = [this](boost::signals2::signal<void()>& signal) { m_tabWatch.emplace_back(signal.connect([this] { changed(); })); };
    if (const auto& request = selected->requestTab()) {
        watch(request->request.changed);
        watch(request->behavior.changed);
    } else if (const auto& connection = selected->connectionTab()) {
        watch(connection->connectionChanged());
        watch(connection->clientIdentity.changed);
        watch(connection->definition.changed);
    } else {
        return;
    }
    watch(selected->itemTab()->collectionID().changed);
    watch(selected->itemTab()->itemID().changed);
}

// Coalesces changes: three signals in one turn set m_stale three times but queue one call, which
// makes the code once from the final state.
void CodeSnippetView::changed()
{
    m_stale = true;
    if (m_queued || !isVisible())
        return;
    m_queued = true;
    QPointer<CodeSnippetView> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (!self)
                return;
            // Cleared before refreshing, so a change that arrives from here on can queue another
            // call. If Copy or showEvent() has refreshed meanwhile, m_stale is false and the code
            // isn't made again.
            self->m_queued = false;
            if (self->m_stale && self->isVisible())
                self->refresh();
        },
        Qt::QueuedConnection);
}

void CodeSnippetView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_stale)
        refresh();
}

void CodeSnippetView::refresh()
{
    // Reset before the code is made, so a change signalled during the work marks the panel stale
    // again instead of being lost.
    m_stale = false;
    ++m_made;
    CodePanel::Shown shown = CodePanel::make(m_model);

    // The picker is touched when its targets or selection differ, or while it is still empty, as
    // on the first refresh. Refilling and reselecting happen with its signals blocked, so they
    // don't look like a change of choice.
    if (shown.targets != m_shown.targets || shown.selected != m_shown.selected || m_picker->count() == 0) {
        const QSignalBlocker blocker(m_picker);
        if (shown.targets != m_shown.targets || m_picker->count() == 0) {
            m_picker->clear();
            for (const auto& target : shown.targets)
                m_picker->addItem(QString::fromStdString(target.title), QString::fromStdString(target.value));
        }
        // An index of -1 leaves the picker with no current item when no target is selected.
        m_picker->setCurrentIndex(shown.selected ? static_cast<int>(*shown.selected) : -1);
    }
    m_code->setLanguage(shown.isJavaScript ? CodeLanguage::javascript : CodeLanguage::plain);
    // Two versions of the code can share one masked text, for example when just a hidden secret
    // differs. The editor is then left alone, but m_shown is still replaced below, so Copy gets
    // the new secret.
    if (shown.masked != m_shownText) {
        m_shownText = shown.masked;
        m_code->setText(m_shownText);
    }
    m_note->setText(QString::fromStdString(shown.note));
    // Moved last, since the comparisons above need the former m_shown and the widgets are filled
    // from shown.
    m_shown = std::move(shown);
}

namespace {

// Holds the panel and follows the model: shown exactly while the inspector should be. The
// panel (a code editor with its find bar) is built when the inspector first comes on screen:
// most starts never show it, and building it would delay the window's first frame.
class CodeInspector final : public QWidget {
public:
    CodeInspector(AppModel& model, QWidget* parent) : QWidget(parent), m_model(model)
    {
        setObjectName(QStringLiteral("inspector"));
        setMinimumWidth(300);
        setMaximumWidth(640);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        for (auto* signal : {&model.showsCode.changed, &model.selectedTabID.changed, &model.tabs.changed})
            observe(this, *signal, [this] { follow(); });
        follow();
    }
    QSize sizeHint() const override { return {380, 600}; }

private:
    void follow()
    {
        const bool shows = showsCodeInspector(m_model);
        if (shows)
            buildPanel();
        // isHidden() tells the column's own state even before the window is on screen, when
        // isVisible() would be false regardless.
        if (shows != !isHidden())
            setVisible(shows);
    }

    void buildPanel()
    {
        if (m_panel)
            return;
        m_panel = new CodeSnippetView(m_model, this);
        layout()->addWidget(m_panel);
        // A child added to a parent already on screen starts hidden, so it is shown explicitly.
        if (isVisible())
            m_panel->show();
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        QWidget::showEvent(event);
        buildPanel();
        // Once the splitter has laid the columns out.
        QPointer<CodeInspector> self(this);
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (self)
                    self->takeIdealWidth();
            },
            Qt::QueuedConnection);
    }

private:
    // Coming on screen, the column takes its ideal width from the widest other column.
    void takeIdealWidth()
    {
        auto* split = qobject_cast<QSplitter*>(parentWidget());
        if (!split || !isVisible())
            return;
        QList<int> sizes = split->sizes();
        const int self = split->indexOf(this);
        // A column already at 380 or wider keeps its width; this widens and never narrows.
        if (self < 0 || sizes[self] >= idealWidth)
            return;
        int widest = -1;
        for (int index = 0; index < sizes.size(); ++index)
            if (index != self && (widest < 0 || sizes[index] > sizes[widest]))
                widest = index;
        if (widest < 0)
            return;
        // The neighbour gives up no more than what it has above its minimum size hint. With sizes
        // 240, 900, 300 and a hint of 500 for the 900 column, room is 400 and 80 is taken, giving
        // 240, 820, 380. With a hint of 850 just 50 is taken. A negative room counts as zero, and
        // the total stays the same.
        const int room = sizes[widest] - split->widget(widest)->minimumSizeHint().width();
        const int taken = std::min(idealWidth - sizes[self], std::max(0, room));
        sizes[widest] -= taken;
        sizes[self] += taken;
        split->setSizes(sizes);
    }
    static constexpr int idealWidth = 380;
    AppModel& m_model;
    CodeSnippetView* m_panel = nullptr;
};

} // namespace

QWidget* makeCodeInspector(ViewContext& context, QWidget* parent)
{
    return new CodeInspector(context.model, parent);
}

} // namespace KelvorTrevix::ui
