/*
 * Shows a list of script kinds beside a code editor for the script of the chosen kind. The scripts
 * and the chosen kind live behind the four callbacks given to the constructor; the widgets only
 * mirror them. Typing, or picking a snippet, reads the events afresh, changes that copy and hands
 * the whole of it back. Picking a row writes the new kind first, and refresh() then reads
 * everything back into the widgets.
 */
#include <KelvorTrevix/ui/shared/ScriptsEditor.h>

#include <KelvorTrevix/ui/foundation/IconTint.h>

#include <KelvorTrevix/model/request/ScriptSnippets.h>
#include <KelvorTrevix/ui/foundation/Icons.h>
#include <KelvorTrevix/ui/shared/CodeTextView.h>
#include <KelvorTrevix/ui/shared/CountBadge.h>
#include <KelvorTrevix/ui/shared/FieldBox.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace KelvorTrevix::ui {

using TrevixKit::Event;

// The closing refresh() already calls both read callbacks, so they must be set and usable before
// construction. Whatever the four callbacks capture must live as long as the editor can call them.
ScriptsEditor::ScriptsEditor(std::function<Events()> readEvents, std::function<void(Events)> writeEvents,
                             std::function<Listen()> readListen, std::function<void(Listen)> writeListen, std::vector<Listen> listens,
                             QWidget* parent)
    : QWidget(parent),
      m_readEvents(std::move(readEvents)),
      m_writeEvents(std::move(writeEvents)),
      m_readListen(std::move(readListen)),
      m_writeListen(std::move(writeListen)),
      m_listens(std::move(listens))
{
    setObjectName(QStringLiteral("scripts"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_list = new QListWidget;
    m_list->setObjectName(QStringLiteral("scripts.kinds"));
    m_list->setFixedWidth(ScriptSnippets::kindListWidth(m_listens.size()));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setIconSize(QSize(16, 16));
    // Each pass adds one list row, icon, title and badge, so a kind's position in m_listens is
    // also its row and its index in the three vectors. refresh() relies on that match.
    for (const auto& listen : m_listens) {
        auto* item = new QListWidgetItem(m_list);
        // A list item takes no height from the widget set on it, so the height is given here.
        item->setSizeHint(QSize(0, 30));
        // The item has no text of its own, as a label draws the title; this gives assistive tools
        // a name for the row.
        item->setData(Qt::AccessibleTextRole, QString::fromStdString(listen.title()));
        auto* row = new QWidget;
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(8, 0, 8, 0);
        rowLayout->setSpacing(6);
        auto* icon = new QLabel;
        icon->setPixmap(Icons::icon(ScriptSnippets::texts(listen).icon).pixmap(16, 16));
        rowLayout->addWidget(icon);
        m_icons.push_back(icon);
        auto* title = new QLabel(QString::fromStdString(listen.title()));
        title->setTextFormat(Qt::PlainText);
        rowLayout->addWidget(title, 1);
        m_titles.push_back(title);
        auto* badge = new CountBadge(1);
        rowLayout->addWidget(badge);
        m_badges.push_back(badge);
        m_list->setItemWidget(item, row);
    }
    layout->addWidget(m_list);

    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setForegroundRole(QPalette::Mid);
    layout->addWidget(divider);

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(12, 8, 12, 8);
    m_explanation = new QLabel;
    m_explanation->setObjectName(QStringLiteral("scripts.explanation"));
    m_explanation->setTextFormat(Qt::PlainText);
    m_explanation->setFont(captionFont());
    m_explanation->setForegroundRole(QPalette::PlaceholderText);
    m_explanation->setWordWrap(true);
    bar->addWidget(m_explanation, 1);
    m_snippets = new QToolButton;
    m_snippets->setObjectName(QStringLiteral("scripts.snippets"));
    m_snippets->setText(QCoreApplication::translate("ScriptsEditor", "Snippets"));
    m_snippets->setPopupMode(QToolButton::InstantPopup);
    m_snippets->setAutoRaise(true);
    // setMenu() does not take ownership, so the button is made the menu's parent.
    m_snippets->setMenu(new QMenu(m_snippets));
    bar->addWidget(m_snippets);
    column->addLayout(bar);
    m_editor = new CodeTextView;
    m_editor->setLanguage(CodeLanguage::javascript);
    m_editor->setEditable(true);
    m_editor->setWraps(false);
    m_editor->setIdentifier(QStringLiteral("scripts.editor"));
    // The kind is read at the time of the edit, not captured, so one handler serves whichever kind
    // is current.
    m_editor->onTextChanged = [this](const std::string& text) {
        auto events = m_readEvents();
        Event::setScript(text, m_readListen(), events);
        m_writeEvents(std::move(events));
    };
    auto* editorHolder = new QVBoxLayout;
    editorHolder->setContentsMargins(12, 0, 12, 12);
    editorHolder->addWidget(new CardBackground(m_editor));
    column->addLayout(editorHolder, 1);
    layout->addLayout(column, 1);

    // The row is -1 when nothing is current, so the range is checked before the cast to an
    // unsigned index. The kind must be written before refresh(), which takes the row to show from
    // m_readListen().
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row < 0 || row >= static_cast<int>(m_listens.size()))
            return;
        if (!(m_listens.at(static_cast<std::size_t>(row)) == m_readListen()))
            m_writeListen(m_listens.at(static_cast<std::size_t>(row)));
        refresh();
    });
    refresh();
}

void ScriptsEditor::rebuildSnippets()
{
    auto* menu = m_snippets->menu();
    menu->clear();
    const Listen listen = m_readListen();
    for (const auto& snippet : ScriptSnippets::snippets(listen)) {
        // The snippet is captured by copy because the action outlives the loop's list.
        menu->addAction(QString::fromStdString(snippet.title), this, [this, snippet] {
            auto events = m_readEvents();
            ScriptSnippets::insert(snippet, m_readListen(), events);
            m_writeEvents(std::move(events));
            refresh();
        });
    }
}

// Can be called at any time to bring the widgets in line with the callbacks; it writes nothing
// itself. With an unlisted kind, row 0 is highlighted while the explanation, snippets and script
// still follow the kind that was read.
void ScriptsEditor::refresh()
{
    const Listen listen = m_readListen();
    const Events events = m_readEvents();
    const auto found = std::find(m_listens.begin(), m_listens.end(), listen);
    // A selection of nothing keeps the kind shown; an unknown kind shows the first one's row.
    const int row = found == m_listens.end() ? 0 : static_cast<int>(found - m_listens.begin());
    if (m_list->currentRow() != row) {
        // Unblocked, the row change would run the selection handler: for an unlisted kind, moving
        // from row 2 to row 0 would write m_listens[0] over it.
        const QSignalBlocker blocker(m_list);
        m_list->setCurrentRow(row);
    }
    for (std::size_t index = 0; index < m_listens.size(); ++index) {
        m_badges.at(index)->setVisible(ScriptSnippets::hasScript(m_listens.at(index), events));
        // The selected row is drawn in the highlight; its title takes the highlight's text colour.
        m_titles.at(index)->setForegroundRole(static_cast<int>(index) == row ? QPalette::HighlightedText : QPalette::WindowText);
        // Its symbol too, or it is lost on the highlight.
        const QIcon symbol = Icons::icon(ScriptSnippets::texts(m_listens.at(index)).icon);
        m_icons.at(index)->setPixmap((static_cast<int>(index) == row ? tintedIcon(symbol, palette().color(QPalette::HighlightedText)) : symbol).pixmap(16, 16));
    }
    // m_shownListen is unset until the first refresh, which therefore fills these texts and the
    // menu; later they change only with the kind.
    if (!m_shownListen || !(*m_shownListen == listen)) {
        m_shownListen = listen;
        const auto texts = ScriptSnippets::texts(listen);
        m_explanation->setText(QString::fromStdString(texts.explanation));
        m_editor->setPlaceholder(QString::fromStdString(texts.placeholder));
        rebuildSnippets();
    }
    // Outside the check above, since an inserted snippet changes the script while the kind stays
    // the same.
    m_editor->setText(Event::scriptFor(listen, events));
}

} // namespace KelvorTrevix::ui
