#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/request/CurlPaste.h>
#include <KelvorTrevix/model/request/VariableCard.h>
#include <KelvorTrevix/model/shared/OutsideText.h>
#include <KelvorTrevix/ui/foundation/Observe.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>
#include <KelvorTrevix/ui/shared/VariableCard.h>
#include <KelvorTrevix/ui/shared/VariableTextField.h>

#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextLayout>

namespace KelvorTrevix::ui {

using KelvorDesign::Shade;

// Colours the references of the field's line: layout formats only, so the text, the caret and
// the undo history are never touched.
class ReferenceHighlighter : public QSyntaxHighlighter {
public:
    ReferenceHighlighter(VariableTextField* field)
        : QSyntaxHighlighter(field->document())
        , m_field(field)
    {
    }

protected:
    void highlightBlock(const QString& text) override
    {
        const QPalette palette = m_field->palette();
        for (const auto& span : VariableReferences::spans(text.toStdString(), m_field->variables())) {
            const QColor colour = span.isDefined ? shadeColor(Shade::accent, palette) : shadeColor(Shade::red, palette);
            QColor background = colour;
            background.setAlphaF(0.12f);
            QTextCharFormat format;
            format.setForeground(colour);
            format.setBackground(background);
            setFormat(static_cast<int>(span.location), static_cast<int>(span.length), format);
        }
    }

private:
    VariableTextField* m_field;
};

VariableTextField::VariableTextField(QWidget* parent)
    : MarkedTextEdit(parent)
    , m_highlighter(new ReferenceHighlighter(this))
{
    setFrameShape(QFrame::NoFrame);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setWordWrapMode(QTextOption::NoWrap);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    document()->setDocumentMargin(3);
    // No background of its own: the box around the field is its host's.
    QPalette clear = palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    setPalette(clear);
    viewport()->setAutoFillBackground(false);
    viewport()->setMouseTracking(true);
    setMouseTracking(true);
    m_hoverTimer.setSingleShot(true);
    m_hoverTimer.setTimerType(Qt::PreciseTimer);   // the wait is a stated 350 ms, not "about"
    connect(&m_hoverTimer, &QTimer::timeout, this, [this] {
        if (m_pendingRange)
            showCard(m_pendingName, m_pendingRange->first, m_pendingRange->second);
    });
    connect(this, &QPlainTextEdit::textChanged, this, &VariableTextField::textEdited);
    const auto rest = [this] {
        // Only at rest: during an edit the document already holds the new text.
        if (toPlainText() != m_shownText)
            return;
        const QTextCursor cursor = textCursor();
        m_restingSelection = {cursor.selectionStart(), cursor.selectionEnd()};
    };
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, rest);
    connect(this, &QPlainTextEdit::selectionChanged, this, rest);
    connect(document(), &QTextDocument::undoCommandAdded, this, [this] { m_stepAdded = true; });
    m_marks.reset({}, 0);
    setFixedHeight(sizeHint().height());
    updateHelp();
}

VariableTextField::~VariableTextField()
{
    hideCard();
}

int VariableTextField::lineHeight() const
{
    return fontMetrics().height();
}

QSize VariableTextField::sizeHint() const
{
    const int margin = static_cast<int>(document()->documentMargin());
    const QMargins frame = contentsMargins();
    return {200, lineHeight() + 2 * margin + frame.top() + frame.bottom()};
}

QSize VariableTextField::minimumSizeHint() const
{
    return {40, sizeHint().height()};
}

namespace {

// UTF-16 positions of the field against UTF-8 offsets of the model's text.
std::size_t utf8Offset(const QString& text, int position)
{
    return static_cast<std::size_t>(QStringView(text).left(position).toUtf8().size());
}

int utf16Position(const std::string& text, std::size_t offset)
{
    return static_cast<int>(QString::fromUtf8(text.data(), static_cast<qsizetype>(std::min(offset, text.size()))).size());
}

} // namespace

void VariableTextField::setText(const std::string& text)
{
    // Shown with its invisible and bidi characters as marks; the exact text is kept apart.
    if (text == m_marks.exact() && m_shownText == toPlainText())
        return;
    const QString incoming = QString::fromStdString(visibleText(text));
    const int position = textCursor().position();
    m_applying = true;
    m_shownText = incoming;
    if (incoming == toPlainText())
        document()->clearUndoRedoStacks();   // the history's steps hold another exact text
    else
        setPlainText(incoming);
    m_applying = false;
    m_stepAdded = false;
    m_markedStep = document()->availableUndoSteps();
    m_marks.reset(text, static_cast<std::size_t>(m_markedStep));
    QTextCursor cursor = textCursor();
    cursor.setPosition(std::min<int>(position, incoming.size()));
    setTextCursor(cursor);
    hideCard();
    updateHelp();
}

std::string VariableTextField::text() const
{
    return m_marks.exact();
}

QMimeData* VariableTextField::createMimeDataFromSelection() const
{
    // A copy or a drag takes the exact characters the marks stand for.
    const QTextCursor cursor = textCursor();
    const QString shown = toPlainText();
    auto* data = new QMimeData;
    data->setText(QString::fromStdString(m_marks.exactPart(utf8Offset(shown, cursor.selectionStart()), utf8Offset(shown, cursor.selectionEnd()))));
    return data;
}

void VariableTextField::setVariables(TrevixKit::VariableContext variables, std::optional<std::string> environmentName)
{
    m_variables = std::move(variables);
    m_environmentName = std::move(environmentName);
    m_highlighter->rehighlight();
    updateHelp();
}

void VariableTextField::followVariables(AppModel& model, std::function<std::optional<std::string>()> collectionID)
{
    const auto update = [this, &model, collectionID] {
        std::optional<std::string> environmentName;
        if (const auto& active = model.activeEnvironmentID()) {
            if (const auto environment = model.environment(*active))
                environmentName = environment->name;
        }
        setVariables(model.variableContext(collectionID()), environmentName);
    };
    update();
    observe(this, model.collections.changed, update);
    observe(this, model.environments.changed, update);
    observe(this, model.globals.changed, update);
    observe(this, model.activeEnvironmentIDChanged(), update);
}

void VariableTextField::setIdentifier(const QString& identifier)
{
    setObjectName(identifier);
    setAccessibleName(identifier);
}

void VariableTextField::textEdited()
{
    if (m_applying)
        return;
    const QString now = toPlainText();
    const std::string shown = now.toStdString();
    const std::size_t caret = utf8Offset(now, textCursor().position());
    const int step = document()->availableUndoSteps();
    const bool undone = !m_stepAdded && step != m_markedStep;
    // The part the edit replaced: the insertion's own, else the selection the field rested with.
    const auto [from, to] = insertion().value_or(m_restingSelection);
    std::optional<MarkedText::Replaced> replaced;
    if (from >= 0 && from <= to && to <= m_shownText.size())
        replaced = MarkedText::Replaced {utf8Offset(m_shownText, from), utf8Offset(m_shownText, to)};
    // Colouring alone (a rehighlight) changes no text: only real edits reach the owner, a mark's
    // letters put over the mark among them, which leave the text shown as it was.
    if (!undone && now == m_shownText && !(insertion() && replaced && m_marks.changedByItsOwnLetters(*replaced)))
        return;
    if (undone) {
        // An undo or a redo: the exact text of that step comes back, controls and all, never the
        // letters of the marks the field shows for them.
        m_marks.restored(shown, static_cast<std::size_t>(step), caret);
    } else {
        const std::size_t shownCaret = m_marks.edited(shown, caret, replaced);
        if (m_marks.shown() != shown) {
            // Pasted or typed controls show as marks at once, in the same undo step.
            m_applying = true;
            QTextCursor all(document());
            all.joinPreviousEditBlock();
            all.select(QTextCursor::Document);
            all.insertText(QString::fromStdString(m_marks.shown()));
            all.endEditBlock();
            m_applying = false;
            QTextCursor placed = textCursor();
            placed.setPosition(utf16Position(m_marks.shown(), shownCaret));
            setTextCursor(placed);
        }
        m_marks.remember(static_cast<std::size_t>(document()->availableUndoSteps()));
    }
    m_stepAdded = false;
    m_markedStep = document()->availableUndoSteps();
    m_shownText = toPlainText();
    const QTextCursor rested = textCursor();
    m_restingSelection = {rested.selectionStart(), rested.selectionEnd()};
    hideCard();
    updateHelp();
    if (onTextChanged)
        onTextChanged(text());
}

void VariableTextField::updateHelp()
{
    const auto help = VariableReferences::accessibilityHelp(text(), m_variables, m_environmentName);
    setAccessibleDescription(help ? QString::fromStdString(*help) : QString());
}

void VariableTextField::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Return submits and stays in the field; no Return ever makes a second line. With
        // Ctrl, Alt or Meta it belongs to the window (Ctrl+Return sends from anywhere).
        if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
            event->ignore();
            return;
        }
        event->accept();
        if (onSubmit)
            onSubmit();
        return;
    }
    // Keys that edit or move (Backspace, Delete, Ctrl+Z) carry control characters of their own.
    const QString typed = event->text();
    const bool typesText = !typed.isEmpty() && typed.front() >= QChar(0x20) && typed.front() != QChar(0x7F)
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (typesText && KelvorTrevix::showsMarks(typed.toStdString())) {
        // A typed control becomes its mark in the key's own undo step (see insertMimeData).
        QTextCursor step(document());
        step.beginEditBlock();
        QPlainTextEdit::keyPressEvent(event);
        step.endEditBlock();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

bool VariableTextField::canInsertFromMimeData(const QMimeData* source) const
{
    return source->hasText();
}

void VariableTextField::insertMimeData(const QMimeData* source)
{
    if (!source->hasText())
        return;
    const std::string pasted = source->text().toStdString();
    if (onPasteCurl) {
        if (const auto command = CurlPaste::command(pasted)) {
            onPasteCurl(*command);
            return;
        }
    }
    // One edit block, even with nothing selected (Qt makes a lone insertion a step of its own):
    // the marks that then stand for the pasted controls join it, so that one undo takes both.
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    cursor.insertText(QString::fromStdString(CurlPaste::singleLine(pasted)));
    cursor.endEditBlock();
    ensureCursorVisible();
}

std::optional<int> VariableTextField::characterIndexAt(int x) const
{
    const QTextBlock block = document()->firstBlock();
    const QTextLayout* layout = block.layout();
    if (!layout || layout->lineCount() == 0 || block.length() <= 1)
        return std::nullopt;
    const QTextLine line = layout->lineAt(0);
    // The line's x positions against the caret's on screen, whatever the margins and scroll.
    QTextCursor start(const_cast<QTextDocument*>(document()));
    start.setPosition(block.position());
    const qreal offset = cursorRect(start).x() - line.cursorToX(0);
    const qreal inLine = x - offset;
    const int length = block.length() - 1;
    if (inLine < line.cursorToX(0) || inLine > line.cursorToX(length))
        return std::nullopt;
    const int index = line.xToCursor(inLine, QTextLine::CursorOnCharacter);
    if (index < 0 || index >= length)
        return std::nullopt;
    return block.position() + index;
}

void VariableTextField::hoverAt(int x)
{
    const auto index = characterIndexAt(x);
    const std::optional<std::size_t> shown = m_shownRange && m_card ? std::optional<std::size_t>(m_shownRange->first) : std::nullopt;
    const auto step = VariableReferences::hover(VariableReferences::spans(toPlainText().toStdString(), m_variables),
                                                index ? std::optional<std::size_t>(*index) : std::nullopt, shown);
    switch (step.action) {
    case VariableReferences::HoverStep::Action::keep: return;
    case VariableReferences::HoverStep::Action::hide: hideCard(); return;
    case VariableReferences::HoverStep::Action::schedule:
        m_pendingName = step.span->name;
        m_pendingRange = std::pair(static_cast<int>(step.span->location), static_cast<int>(step.span->length));
        // Every movement restarts the wait; with a card on show the next one comes at once.
        m_hoverTimer.start(static_cast<int>(step.wait.count()));
        return;
    }
}

void VariableTextField::showCard(const std::string& name, int start, int length)
{
    // Only the window the user works in shows cards.
    if (!isVisible() || !window()->isActiveWindow())
        return;
    QTextCursor from(document());
    from.setPosition(start);
    QTextCursor to(document());
    to.setPosition(start + length);
    const int left = cursorRect(from).x();
    const int right = cursorRect(to).x();
    const QRect anchor = QRect(left, 0, std::max(1, right - left), height()).intersected(rect());
    if (anchor.isEmpty())
        return;
    if (m_card) {
        m_card->hide();
        m_card->deleteLater();
    }
    m_card = new VariableCard(KelvorTrevix::VariableCard::make(name, m_variables, m_environmentName), this);
    m_card->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
    m_card->adjustSize();
    m_card->move(mapToGlobal(QPoint(anchor.left(), height() + 2)));
    m_card->show();
    m_shownRange = std::pair(start, length);
}

void VariableTextField::hideCard()
{
    m_hoverTimer.stop();
    m_pendingRange.reset();
    m_shownRange.reset();
    if (m_card) {
        m_card->hide();
        m_card->deleteLater();
        m_card = nullptr;
    }
}

void VariableTextField::mouseMoveEvent(QMouseEvent* event)
{
    QPlainTextEdit::mouseMoveEvent(event);
    hoverAt(static_cast<int>(event->position().x()));
}

void VariableTextField::leaveEvent(QEvent* event)
{
    QPlainTextEdit::leaveEvent(event);
    hideCard();
}

void VariableTextField::hideEvent(QHideEvent* event)
{
    QPlainTextEdit::hideEvent(event);
    hideCard();
}

void VariableTextField::changeEvent(QEvent* event)
{
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        m_highlighter->rehighlight();
    if (event->type() == QEvent::FontChange)
        setFixedHeight(sizeHint().height());
    if (event->type() == QEvent::ActivationChange && !window()->isActiveWindow())
        hideCard();
}

void VariableTextField::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    hideCard();
}

} // namespace KelvorTrevix::ui
