#include <KelvorTrevix/ui/Icons.h>
#include <KelvorTrevix/ui/request/CodeTextView.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QElapsedTimer>
#include <QShortcut>
#include <QSyntaxHighlighter>
#include <QPlainTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdint>

namespace KelvorTrevix::ui {

using KelvorDesign::Shade;

namespace {

// The colour roles of one character; 0 is the plain label colour.
enum Role : std::uint8_t { plain, key, string, number, literal, keyword, tag, comment, variable };

struct Rule {
    QRegularExpression pattern;
    Role role;
};

QRegularExpression compiled(const char* pattern)
{
    QRegularExpression expression(QString::fromUtf8(pattern), QRegularExpression::UseUnicodePropertiesOption);
    Q_ASSERT(expression.isValid());
    return expression;
}

// The patterns, made once and shared by every view.
struct Patterns {
    QRegularExpression jsonKey = compiled(R"re("(?:[^"\\\n]|\\.)*"(?=\s*:))re");
    QRegularExpression doubleQuoted = compiled(R"re("(?:[^"\\\n]|\\.)*")re");
    QRegularExpression singleQuoted = compiled(R"re('(?:[^'\\\n]|\\.)*'|`(?:[^`\\]|\\.)*`)re");
    QRegularExpression number = compiled(R"re((?<![\w.])-?\d+(?:\.\d+)?(?:[eE][+-]?\d+)?\b)re");
    QRegularExpression literal = compiled(R"re(\b(?:true|false|null|undefined)\b)re");
    QRegularExpression keyword = compiled(
        R"re(\b(?:const|let|var|function|return|if|else|for|while|do|switch|case|break|continue|new|typeof|instanceof|in|of|try|catch|finally|throw|this|class|extends|async|await)\b)re");
    QRegularExpression lineComment = compiled(R"re(//[^\n]*)re");
    QRegularExpression blockComment = compiled(R"re(/\*[\s\S]*?\*/|<!--[\s\S]*?-->)re");
    QRegularExpression tag = compiled(R"re(</?[A-Za-z][\w:.-]*|/?>)re");
    QRegularExpression attribute = compiled(R"re(\s[A-Za-z_:][\w:.-]*(?==))re");
    QRegularExpression variable = compiled(R"re(\{\{[^{}]+\}\})re");
};

const Patterns& patterns()
{
    static const Patterns shared;
    return shared;
}

std::vector<Rule> rules(CodeLanguage language)
{
    const Patterns& p = patterns();
    switch (language) {
    case CodeLanguage::plain: return {};
    case CodeLanguage::json:
        return {{p.number, number}, {p.literal, literal}, {p.doubleQuoted, string}, {p.jsonKey, key}};
    case CodeLanguage::javascript:
        return {{p.number, number},         {p.literal, literal},         {p.keyword, keyword},         {p.doubleQuoted, string},
                {p.singleQuoted, string},   {p.lineComment, comment},     {p.blockComment, comment}};
    case CodeLanguage::xml:
    case CodeLanguage::html:
        return {{p.tag, tag}, {p.attribute, key}, {p.doubleQuoted, string}, {p.blockComment, comment}};
    }
    return {};
}

Role roleOf(KelvorJSON::JSONFormatter::Token token)
{
    using Token = KelvorJSON::JSONFormatter::Token;
    switch (token) {
    case Token::key: return key;
    case Token::string: return string;
    case Token::number: return number;
    case Token::literal: return literal;
    case Token::punctuation: return plain;
    }
    return plain;
}

QFont codeFont()
{
    static const QFont font = systemFont(12, QFont::Normal, true);
    return font;
}

} // namespace

// Colours the document from one pass of the rules over the whole text: each character gets
// a role, and each block reads its run of roles. The pass runs once per edit,
// so typing searches the text once, not once per block. Formats are layout-only: they make
// no undo steps.
class CodeHighlighter : public QSyntaxHighlighter {
public:
    // Watches the document's edits before the highlighter's own reaction to them, so the
    // roles are stale exactly when the text changed.
    explicit CodeHighlighter(QTextDocument* document)
        : QSyntaxHighlighter(static_cast<QObject*>(document))
    {
        connect(document, &QTextDocument::contentsChange, this, [this](int, int removed, int added) {
            if (removed != 0 || added != 0)
                m_stale = true;
        });
        setDocument(document);
    }

    CodeLanguage language = CodeLanguage::plain;
    std::optional<CodeTextView::Tokens> tokens;

    void refresh()
    {
        m_stale = true;
        rehighlight();
    }

    // The role of a character (UTF-16 position), for tests and the find bar.
    Role roleAt(int position)
    {
        computeRoles();
        return position >= 0 && position < static_cast<int>(m_roles.size()) ? static_cast<Role>(m_roles[position]) : plain;
    }

protected:
    void highlightBlock(const QString& text) override
    {
        computeRoles();
        const int start = currentBlock().position();
        const int length = text.size();
        const int end = std::min<int>(start + length, static_cast<int>(m_roles.size()));
        const QPalette palette = QApplication::palette();
        int run = start;
        while (run < end) {
            const std::uint8_t role = m_roles[run];
            int next = run + 1;
            while (next < end && m_roles[next] == role)
                ++next;
            if (role != plain)
                setFormat(run - start, next - run, colourOf(static_cast<Role>(role), palette));
            run = next;
        }
        // The state is the colours of the next line: a change of them (a comment that opens or
        // closes runs on over the following lines) makes the highlighter colour that line too,
        // while typing inside one line recolours that line alone.
        std::size_t hash = 1469598103u;
        const QTextBlock following = currentBlock().next();
        if (following.isValid()) {
            const int from = following.position();
            const int to = std::min<int>(from + following.length() - 1, static_cast<int>(m_roles.size()));
            for (int at = from; at < to;) {
                const std::uint8_t role = m_roles[at];
                int next = at + 1;
                while (next < to && m_roles[next] == role)
                    ++next;
                hash = (hash ^ (static_cast<std::size_t>(role) * 131 + (next - at))) * 1099511628211u;
                at = next;
            }
        }
        setCurrentBlockState(static_cast<int>(hash & 0x7fffffff));
    }

private:
    static QColor colourOf(Role role, const QPalette& palette)
    {
        switch (role) {
        case plain: return palette.color(QPalette::Text);
        case key: return shadeColor(Shade::accent, palette);
        case string: {
            const QColor green = shadeColor(Shade::green, palette);
            const QColor label = palette.color(QPalette::Text);
            return QColor::fromRgbF(green.redF() * 0.75f + label.redF() * 0.25f, green.greenF() * 0.75f + label.greenF() * 0.25f,
                                    green.blueF() * 0.75f + label.blueF() * 0.25f);
        }
        case number: return shadeColor(Shade::blue, palette);
        case literal: return shadeColor(Shade::purple, palette);
        case keyword: return shadeColor(Shade::pink, palette);
        case tag: return shadeColor(Shade::blue, palette);
        case comment: return shadeColor(Shade::secondary, palette);
        case variable: return shadeColor(Shade::orange, palette);
        }
        return palette.color(QPalette::Text);
    }

    void computeRoles()
    {
        if (!m_stale)
            return;
        m_stale = false;
        // Above the limit nothing is coloured: no copy of the text, no roles. Crossing it clears
        // the colours of every line, not only of the edited one.
        if (document()->characterCount() - 1 > CodeTextView::colourLimit) {
            if (!m_roles.empty()) {
                m_roles.clear();
                QTimer::singleShot(0, this, [this] { rehighlight(); });
            }
            return;
        }
        std::vector<std::uint8_t> previous = std::move(m_roles);
        const QString text = document()->toPlainText();
        m_roles.assign(static_cast<std::size_t>(text.size()), plain);
        if (text.size() <= CodeTextView::colourLimit)
            assignRoles(text);
        // An edit can recolour text before it (closing a comment opened lines above); the
        // highlighter only walks on from the edited line, so those lines are redone after it.
        const std::size_t common = std::min(previous.size(), m_roles.size());
        std::size_t first = 0;
        while (first < common && previous[first] == m_roles[first])
            ++first;
        const int editedBlock = currentBlock().isValid() ? currentBlock().position() : 0;
        if (first < common && static_cast<int>(first) < editedBlock) {
            QTimer::singleShot(0, this, [this, from = static_cast<int>(first), to = editedBlock] {
                for (QTextBlock block = document()->findBlock(from); block.isValid() && block.position() < to; block = block.next())
                    rehighlightBlock(block);
            });
        }
    }

    void assignRoles(const QString& text)
    {
        const auto paint = [&](int from, int length, Role role) {
            std::fill(m_roles.begin() + from, m_roles.begin() + from + length, role);
        };
        if (tokens) {
            for (const auto& token : *tokens) {
                if (token.range.location + token.range.length <= static_cast<std::size_t>(text.size()))
                    paint(static_cast<int>(token.range.location), static_cast<int>(token.range.length), roleOf(token.kind));
            }
            return;
        }
        auto all = rules(language);
        all.push_back({patterns().variable, variable});
        for (const Rule& rule : all) {
            auto matches = rule.pattern.globalMatch(text);
            while (matches.hasNext()) {
                const auto match = matches.next();
                paint(match.capturedStart(), match.capturedLength(), rule.role);
            }
        }
    }

    bool m_stale = true;
    std::vector<std::uint8_t> m_roles;
};

namespace {

// The plain text layout, except that an edit within one line of a coloured text repaints that
// line. Colouring a line drops its layout, and the plain layout answers a change to a line
// without a layout by repainting the whole view, on every keystroke.
class CodeDocumentLayout : public QPlainTextDocumentLayout {
public:
    explicit CodeDocumentLayout(QTextDocument* document) : QPlainTextDocumentLayout(document), m_blocks(document->blockCount()) {}

    void documentChanged(int from, int removed, int added) override
    {
        const QTextBlock block = document()->findBlock(from);
        const bool oneLine = document()->blockCount() == m_blocks && block.isValid()
                             && from + added <= block.position() + block.length() && block.layout()->lineCount() == 0
                             && block.lineCount() > 0;
        if (!oneLine) {
            QPlainTextDocumentLayout::documentChanged(from, removed, added);
            m_blocks = document()->blockCount();
            return;
        }
        const int lines = block.lineCount();
        (void)blockBoundingRect(block);   // lays the line out again
        if (block.lineCount() == lines) {
            Q_EMIT updateBlock(block);
            return;
        }
        Q_EMIT documentSizeChanged(documentSize());
        Q_EMIT update(QRectF(0., -document()->documentMargin(), 1000000000., 1000000000.));
    }

private:
    int m_blocks;
};

QPlainTextEdit* codeEditor()
{
    auto* editor = new QPlainTextEdit;
    auto* document = new QTextDocument(editor);
    document->setDocumentLayout(new CodeDocumentLayout(document));
    editor->setDocument(document);
    return editor;
}

} // namespace

CodeTextView::CodeTextView(QWidget* parent)
    : QWidget(parent)
    , m_editor(codeEditor())
    , m_highlighter(new CodeHighlighter(m_editor->document()))
    , m_findBar(new CodeFindBar(m_editor))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_findBar);
    layout->addWidget(m_editor, 1);
    m_findBar->hide();

    m_editor->setFont(codeFont());
    m_editor->document()->setDefaultFont(codeFont());
    m_editor->setFrameShape(QFrame::NoFrame);
    m_editor->setTabChangesFocus(false);
    m_editor->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_editor->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_editor->document()->setDocumentMargin(6);
    // Draw no background of its own: the card or pane behind it shows through.
    m_editor->viewport()->setAutoFillBackground(false);
    m_editor->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    setFocusProxy(m_editor);

    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] {
        // Recolouring also signals a change: only a changed text reaches the owner.
        QString now = m_editor->toPlainText();
        if (m_applying || now == m_shownText)
            return;
        m_shownText = std::move(now);
        m_shownUTF8 = m_shownText.toStdString();
        if (onTextChanged)
            onTextChanged(m_shownUTF8);
    });

    auto* find = new QShortcut(QKeySequence::Find, this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(find, &QShortcut::activated, this, &CodeTextView::showFind);
}

CodeTextView::~CodeTextView() = default;

void CodeTextView::setText(const std::string& text)
{
    // The owner hands back each edit's text: the same bytes need no conversion nor compare of
    // the document's text.
    if (text == m_shownUTF8)
        return;
    QString incoming = QString::fromStdString(text);
    if (!m_editable && incoming.size() > colourLimit) {
        setLongText(text, std::move(incoming));
        return;
    }
    stopFilling();
    if (!m_highlighter->document())
        m_highlighter->setDocument(m_editor->document());   // after a long text
    if (incoming == m_shownText)
        return;
    m_shownUTF8 = incoming.toStdString();   // ill-formed bytes as shown (U+FFFD)
    const QTextCursor before = m_editor->textCursor();
    const int anchor = before.anchor();
    const int position = before.position();
    m_applying = true;
    m_shownText = incoming;
    // Replaced as one edit of the document, so the undo stack holds no empty step.
    m_editor->setPlainText(incoming);
    m_applying = false;
    if (m_editable && std::max(anchor, position) <= incoming.size()) {
        QTextCursor cursor(m_editor->document());
        cursor.setPosition(anchor);
        cursor.setPosition(position, QTextCursor::KeepAnchor);
        m_editor->setTextCursor(cursor);
    }
}

void CodeTextView::setLongText(std::string text, QString shown)
{
    if (text == m_shownUTF8)
        return;
    if (m_editable || shown.size() <= colourLimit) {
        setText(text);
        return;
    }
    stopFilling();
    m_shownUTF8 = std::move(text);
    m_shownText = shown;
    {
        // Neither the emptying nor the highlighter's leaving is an edit of the user.
        const QSignalBlocker quiet(m_editor);
        m_applying = true;
        m_editor->setPlainText(QString());
        // Above the colour limit nothing is coloured, and a highlighter would still visit
        // every line that goes in.
        if (m_highlighter->document())
            m_highlighter->setDocument(nullptr);
        m_applying = false;
    }
    m_filling = std::move(shown);
    m_fed = 0;
    if (!m_steps) {
        m_steps = new QTimer(this);
        m_steps->setInterval(0);
        connect(m_steps, &QTimer::timeout, this, &CodeTextView::fillStep);
    }
    fillStep();
    if (isFilling())
        m_steps->start();
}

void CodeTextView::fillStep()
{
    // Each step adds whole lines (shown lines are short), as many as about a frame's time
    // allows: the document's cost per line varies with the machine and the lines.
    constexpr qint64 stepBudgetNs = 16'000'000;
    const qsizetype left = m_filling.size() - m_fed;
    if (left <= 0) {
        stopFilling();
        return;
    }
    qsizetype take = std::min(left, m_stepUnits);
    if (take < left) {
        const qsizetype lineEnd = m_filling.lastIndexOf(QLatin1Char('\n'), m_fed + take - 1);
        if (lineEnd >= m_fed)
            take = lineEnd + 1 - m_fed;
        else if (m_filling.at(m_fed + take - 1).isHighSurrogate())
            --take;
    }
    QElapsedTimer clock;
    clock.start();
    QTextDocument* document = m_editor->document();
    QTextCursor end(document);
    end.movePosition(QTextCursor::End);
    {
        const QSignalBlocker quiet(m_editor);
        const bool undo = document->isUndoRedoEnabled();
        document->setUndoRedoEnabled(false);
        m_applying = true;
        end.insertText(QStringView(m_filling).mid(m_fed, take).toString());
        m_applying = false;
        document->setUndoRedoEnabled(undo);
    }
    m_fed += take;
    const qint64 spent = clock.nsecsElapsed();
    if (spent > stepBudgetNs * 3 / 2)
        m_stepUnits = std::max<qsizetype>(m_stepUnits / 2, 4096);
    else if (spent < stepBudgetNs / 2)
        m_stepUnits = std::min<qsizetype>(m_stepUnits * 2, 1024 * 1024);
    if (!isFilling())
        stopFilling();
}

void CodeTextView::stopFilling()
{
    if (m_steps)
        m_steps->stop();
    m_filling = QString();
    m_fed = 0;
}

std::string CodeTextView::text() const
{
    // The shown text is kept with every edit and every setText(): no copy out of the document.
    return m_shownUTF8;
}

void CodeTextView::setLanguage(CodeLanguage language)
{
    if (language == m_language)
        return;
    m_language = language;
    m_highlighter->language = language;
    recolour();
}

void CodeTextView::setTokens(std::optional<Tokens> tokens)
{
    // Takes effect with the next text or language: a change of ranges alone does not recolour.
    m_highlighter->tokens = std::move(tokens);
}

void CodeTextView::setEditable(bool editable)
{
    m_editable = editable;
    m_editor->setReadOnly(!editable);
    m_editor->setTextInteractionFlags(editable ? Qt::TextEditorInteraction
                                               : Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

void CodeTextView::setWraps(bool wraps)
{
    m_editor->setLineWrapMode(wraps ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

void CodeTextView::setPlaceholder(const QString& placeholder)
{
    m_editor->setPlaceholderText(placeholder);
}

void CodeTextView::setIdentifier(const QString& identifier)
{
    m_editor->setObjectName(identifier);
    m_editor->setAccessibleName(identifier);
}

void CodeTextView::showFind()
{
    m_findBar->show();
    const QString selected = m_editor->textCursor().selectedText();
    if (!selected.isEmpty() && !selected.contains(QChar::ParagraphSeparator))
        m_findBar->field()->setText(selected);
    m_findBar->field()->setFocus(Qt::ShortcutFocusReason);
    m_findBar->field()->selectAll();
}

void CodeTextView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        m_highlighter->refresh();
}

void CodeTextView::recolour()
{
    m_highlighter->refresh();
}

CodeFindBar::CodeFindBar(QPlainTextEdit* editor, QWidget* parent)
    : QWidget(parent)
    , m_editor(editor)
    , m_field(new QLineEdit)
    , m_count(new QLabel)
{
    setObjectName(QStringLiteral("code.find"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(4);
    m_field->setPlaceholderText(QCoreApplication::translate("CodeTextView", "Find"));
    m_field->setObjectName(QStringLiteral("code.find.field"));
    m_field->setClearButtonEnabled(true);
    m_field->installEventFilter(this);
    m_count->setFont(captionFont());
    m_count->setTextFormat(Qt::PlainText);
    m_count->setMinimumWidth(m_count->fontMetrics().horizontalAdvance(QStringLiteral("000 of 000")));
    const auto button = [](const char* symbol, const QString& help) {
        auto* button = new QToolButton;
        button->setIcon(Icons::icon(symbol));
        button->setAutoRaise(true);
        button->setToolTip(help);
        button->setAccessibleName(help);
        return button;
    };
    auto* previous = button("chevron.up", QCoreApplication::translate("CodeTextView", "Previous match"));
    auto* next = button("chevron.down", QCoreApplication::translate("CodeTextView", "Next match"));
    auto* done = button("xmark", QCoreApplication::translate("CodeTextView", "Close the find bar"));
    layout->addWidget(m_field, 1);
    layout->addWidget(m_count);
    layout->addWidget(previous);
    layout->addWidget(next);
    layout->addWidget(done);
    connect(previous, &QToolButton::clicked, this, [this] { findNext(true); });
    connect(next, &QToolButton::clicked, this, [this] { findNext(false); });
    connect(done, &QToolButton::clicked, this, &CodeFindBar::close);
    connect(m_field, &QLineEdit::textChanged, this, [this] {
        // Searching as the user types starts again from the start of the current selection.
        QTextCursor cursor = m_editor->textCursor();
        cursor.setPosition(cursor.selectionStart());
        m_editor->setTextCursor(cursor);
        findNext(false);
    });
}

bool CodeFindBar::findNext(bool backwards)
{
    const QString needle = m_field->text();
    if (needle.isEmpty()) {
        updateCount();
        return false;
    }
    const QTextDocument::FindFlags flags = backwards ? QTextDocument::FindBackward : QTextDocument::FindFlags();
    QTextCursor found = m_editor->document()->find(needle, m_editor->textCursor(), flags);
    if (found.isNull()) {
        // Wrap around to the other end.
        QTextCursor from(m_editor->document());
        if (backwards)
            from.movePosition(QTextCursor::End);
        found = m_editor->document()->find(needle, from, flags);
    }
    if (!found.isNull())
        m_editor->setTextCursor(found);
    updateCount();
    return !found.isNull();
}

void CodeFindBar::updateCount()
{
    const QString needle = m_field->text();
    if (needle.isEmpty()) {
        m_count->clear();
        return;
    }
    const QString text = m_editor->toPlainText();
    int total = 0;
    int current = 0;
    const int selectionStart = m_editor->textCursor().selectionStart();
    for (int at = text.indexOf(needle, 0, Qt::CaseInsensitive); at >= 0; at = text.indexOf(needle, at + needle.size(), Qt::CaseInsensitive)) {
        ++total;
        if (at == selectionStart && m_editor->textCursor().hasSelection())
            current = total;
    }
    m_count->setText(total == 0 ? QCoreApplication::translate("CodeTextView", "No matches") : QCoreApplication::translate("CodeTextView", "%1 of %2").arg(current).arg(total));
}

void CodeFindBar::close()
{
    hide();
    m_editor->setFocus(Qt::OtherFocusReason);
}

bool CodeFindBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            findNext(key->modifiers() & Qt::ShiftModifier);
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            close();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace KelvorTrevix::ui
