#include <KelvorTrevix/model/shared/GapText.h>
#include <KelvorTrevix/model/shared/MarkedDocument.h>
#include <KelvorTrevix/model/shared/OutsideText.h>
#include <KelvorTrevix/ui/foundation/Clipboard.h>
#include <KelvorTrevix/ui/foundation/Icons.h>
#include <KelvorTrevix/ui/shared/CodeTextView.h>
#include <KelvorTrevix/ui/shared/MarkedTextEdit.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QDropEvent>
#include <QMimeData>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QElapsedTimer>
#include <QShortcut>
#include <QSyntaxHighlighter>
#include <QPlainTextDocumentLayout>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTextLayout>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <utility>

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
    // Shaped as any text: a body may hold combining accents and joined emoji.
    static const QFont font = systemFont(12, QFont::Normal, true);
    return font;
}

} // namespace

// Colours the document block by block, as QSyntaxHighlighter walks it: an edit recolours its
// own lines and goes on only while a line's state (a comment or template string still open at
// its end) changes, so a key costs the same in a small and in a large text. The rules match as
// they would over the whole text: a line is matched with the line break before and after it,
// and an opener that is never closed colours nothing (a comment closed further down colours
// from its opener). Formats are layout-only: they make no undo steps.
class CodeHighlighter : public QSyntaxHighlighter {
public:
    explicit CodeHighlighter(QTextDocument* document)
        : QSyntaxHighlighter(static_cast<QObject*>(document))
    {
        setDocument(document);
        // Above the limit the lines coming on screen are coloured as they come.
        if (auto* view = editor()) {
            connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { colourScreenLater(); });
            view->viewport()->installEventFilter(this);
        }
        connect(document, &QTextDocument::contentsChange, this, [this] { colourScreenLater(); });
    }

    CodeLanguage language = CodeLanguage::plain;
    // The view's breaks that are only shown: the limit counts the text's own characters.
    const std::vector<int>* shownBreaks = nullptr;

    void setTokens(std::optional<CodeTextView::Tokens> given)
    {
        m_tokens = std::move(given);
        if (m_tokens && !std::is_sorted(m_tokens->begin(), m_tokens->end(), [](const auto& a, const auto& b) { return a.range.location < b.range.location; }))
            std::stable_sort(m_tokens->begin(), m_tokens->end(), [](const auto& a, const auto& b) { return a.range.location < b.range.location; });
    }

    void refresh() { rehighlight(); }
    std::optional<CodeTextView::Tokens> takeTokens() { return std::exchange(m_tokens, std::nullopt); }

    // How many lines have been coloured since the view was made: what an edit costs.
    std::uint64_t colouredBlocks = 0;

protected:
    void highlightBlock(const QString& text) override
    {
        ++colouredBlocks;
        const auto breaks = static_cast<int>(shownBreaks ? shownBreaks->size() : 0);
        const bool large = document()->characterCount() - 1 - breaks > CodeTextView::colourLimit;
        if (large != m_large) {
            // Crossing the limit changes the colours of every line, not only of the edited one
            // (none to take away when nothing was coloured yet).
            m_large = large;
            if (!large || m_coloured) {
                m_coloured = false;
                QTimer::singleShot(0, this, [this] {
                    rehighlight();
                    colourScreenLater();
                });
            } else {
                colourScreenLater();
            }
        }
        if (large && !onScreen(currentBlock(), static_cast<int>(text.size()))) {
            setCurrentBlockState(0);
            return;
        }
        std::vector<std::uint8_t> roles(static_cast<std::size_t>(text.size()), plain);
        m_lineOnly = large;
        if (m_tokens) {
            paintTokens(roles);
            setCurrentBlockState(0);
        } else {
            setCurrentBlockState(paintRules(text, roles));
        }
        if (large)
            setCurrentBlockState(colouredOnScreen);
        else if (std::any_of(roles.begin(), roles.end(), [](std::uint8_t role) { return role != plain; }))
            m_coloured = true;
        const QPalette palette = QApplication::palette();
        for (int run = 0; run < text.size();) {
            const std::uint8_t role = roles[run];
            int next = run + 1;
            while (next < text.size() && roles[next] == role)
                ++next;
            if (role != plain)
                setFormat(run, next - run, colourOf(static_cast<Role>(role), palette));
            run = next;
        }
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
            colourScreenLater();
        return QSyntaxHighlighter::eventFilter(watched, event);
    }

private:
    // Above the limit, an editable view colours the lines on screen and the one being edited,
    // each line on its own (no comment runs on from one line to the next), so neither an edit
    // nor a scroll walks the text. A view that only shows (a response) stays plain.
    static constexpr int longestColouredLine = 20'000;
    static constexpr int colouredOnScreen = 16;

    QPlainTextEdit* editor() const { return qobject_cast<QPlainTextEdit*>(document() ? document()->parent() : nullptr); }

    bool onScreen(const QTextBlock& block, int length) const
    {
        auto* view = editor();
        if (length > longestColouredLine || !view || view->isReadOnly())
            return false;
        const int number = block.blockNumber();
        return (number >= m_firstShown && number <= m_lastShown) || view->textCursor().block() == block;
    }

    void colourScreenLater()
    {
        if (!m_large || m_screenPending || !editor() || editor()->isReadOnly())
            return;
        m_screenPending = true;
        QTimer::singleShot(0, this, [this] {
            m_screenPending = false;
            colourScreen();
        });
    }

    void colourScreen()
    {
        auto* view = editor();
        if (!m_large || !view || view->isReadOnly() || !view->isVisible())
            return;
        m_firstShown = view->cursorForPosition(QPoint(0, 0)).block().blockNumber();
        m_lastShown = view->cursorForPosition(QPoint(0, view->viewport()->height())).block().blockNumber();
        for (QTextBlock block = document()->findBlockByNumber(m_firstShown); block.isValid() && block.blockNumber() <= m_lastShown;
             block = block.next()) {
            if (block.userState() != colouredOnScreen && block.length() - 1 <= longestColouredLine)
                rehighlightBlock(block);
        }
    }

    // A block's state: which comment is open at its end (1 "/*", 2 "<!--"), whether a template
    // string is, and whether the block opens something that is never closed.
    enum State : int { commentMask = 3, slashComment = 1, markupComment = 2, inTemplate = 4, unclosedOpener = 8 };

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

    void paintTokens(std::vector<std::uint8_t>& roles)
    {
        const auto start = static_cast<std::size_t>(currentBlock().position());
        const std::size_t end = start + roles.size();
        const auto size = static_cast<std::size_t>(document()->characterCount() - 1);
        // Ranges are sorted and do not overlap: the first that may reach this line, then on.
        auto token = std::lower_bound(m_tokens->begin(), m_tokens->end(), start, [](const auto& each, std::size_t at) {
            return each.range.location + each.range.length <= at;
        });
        for (; token != m_tokens->end() && token->range.location < end; ++token) {
            if (token->range.location + token->range.length > size)
                continue;   // a range past the text's end
            const std::size_t from = std::max(token->range.location, start);
            const std::size_t to = std::min(token->range.location + token->range.length, end);
            std::fill(roles.begin() + static_cast<std::ptrdiff_t>(from - start), roles.begin() + static_cast<std::ptrdiff_t>(to - start),
                      roleOf(token->kind));
        }
    }

    int paintRules(const QString& text, std::vector<std::uint8_t>& roles)
    {
        const QTextBlock block = currentBlock();
        const int previous = m_lineOnly ? 0 : std::max(previousBlockState(), 0);
        int state = 0;
        // The line with the breaks around it, so that look-arounds see what the whole text has there.
        const bool before = block.previous().isValid();
        const bool after = block.next().isValid();
        QString subject;
        subject.reserve(text.size() + 2);
        if (before)
            subject += u'\n';
        subject += text;
        if (after)
            subject += u'\n';
        const int offset = before ? 1 : 0;
        const auto paint = [&](int from, int to, Role role) {
            from = std::max(from, 0);
            to = std::min<int>(to, text.size());
            if (from < to)
                std::fill(roles.begin() + from, roles.begin() + to, role);
        };
        const Patterns& p = patterns();
        auto all = rules(language);
        all.push_back({p.variable, variable});
        for (const Rule& rule : all) {
            if (rule.pattern == p.blockComment) {
                state |= paintComments(text, previous & commentMask, paint);
                continue;
            }
            if (rule.pattern == p.singleQuoted) {
                state |= paintQuoted(text, (previous & inTemplate) != 0, paint);
                continue;
            }
            auto matches = rule.pattern.globalMatch(subject);
            while (matches.hasNext()) {
                const auto match = matches.next();
                paint(match.capturedStart() - offset, match.capturedEnd() - offset, rule.role);
            }
        }
        return state;
    }

    // The first closer from `from` on, in this block or the ones after it.
    bool closesLater(const QString& closer, const QTextBlock& block, int from) const
    {
        if (m_lineOnly)
            return false;
        for (QTextBlock each = block; each.isValid(); each = each.next(), from = 0) {
            if (each.text().indexOf(closer, from) >= 0)
                return true;
        }
        return false;
    }

    // The block that opened what is open at the start of `block` (state bits `mask`).
    static QTextBlock openerOf(const QTextBlock& block, int mask)
    {
        QTextBlock opener = block.previous();
        while (opener.previous().isValid() && opener.previous().userState() != -1 && (opener.previous().userState() & mask) != 0)
            opener = opener.previous();
        return opener;
    }

    // Recolours, after this pass, the nearest block above whose opener was never closed: a closer
    // typed below may close it now.
    void recheckUnclosedAbove()
    {
        if (m_lineOnly)
            return;
        for (QTextBlock each = currentBlock().previous(); each.isValid(); each = each.previous()) {
            if (each.userState() != -1 && (each.userState() & unclosedOpener) != 0) {
                recolourLater(each);
                return;
            }
        }
    }

    void recolourLater(const QTextBlock& block)
    {
        if (m_lineOnly)
            return;
        QTimer::singleShot(0, this, [this, number = block.blockNumber()] {
            const QTextBlock found = document()->findBlockByNumber(number);
            if (found.isValid())
                rehighlightBlock(found);
        });
    }

    template<class Paint>
    int paintComments(const QString& text, int open, const Paint& paint)
    {
        static const QString closers[] = {QString(), QStringLiteral("*/"), QStringLiteral("-->")};
        int state = 0;
        int at = 0;
        if (open != 0) {
            const int end = text.indexOf(closers[open]);
            if (end >= 0) {
                paint(0, end + closers[open].size(), comment);
                at = end + closers[open].size();
            } else if (closesLater(closers[open], currentBlock().next(), 0)) {
                paint(0, text.size(), comment);
                return open;
            } else {
                // Its closer is gone: the opener above is left open now, so it colours nothing.
                recolourLater(openerOf(currentBlock(), commentMask));
            }
        }
        bool unclosed[3] = {false, false, false};
        while (at < text.size()) {
            const int slash = text.indexOf(u"/*", at);
            const int markup = text.indexOf(u"<!--", at);
            if (slash < 0 && markup < 0)
                break;
            const int kind = slash >= 0 && (markup < 0 || slash < markup) ? slashComment : markupComment;
            const int opener = kind == slashComment ? slash : markup;
            const int inside = opener + (kind == slashComment ? 2 : 4);
            const int end = text.indexOf(closers[kind], inside);
            if (end >= 0) {
                paint(opener, end + closers[kind].size(), comment);
                at = end + closers[kind].size();
                continue;
            }
            if (!unclosed[kind] && closesLater(closers[kind], currentBlock().next(), 0)) {
                paint(opener, text.size(), comment);
                return state | kind;
            }
            unclosed[kind] = true;
            state |= unclosedOpener;
            at = opener + 1;
        }
        // A closer outside every comment may close an opener above that was left open.
        if (at < text.size() && (text.indexOf(u"*/", at) >= 0 || text.indexOf(u"-->", at) >= 0))
            recheckUnclosedAbove();
        return state;
    }

    enum class TemplateEnd { closed, openAtEnd, broken };
    // Scans a template string's body from `from`: the closing backtick's position, or how the line ends.
    static std::pair<TemplateEnd, int> scanTemplate(const QString& text, int from, bool lastBlock)
    {
        for (int at = from; at < text.size(); ++at) {
            if (text[at] == u'\\') {
                if (at + 1 >= text.size())
                    return {TemplateEnd::broken, at};   // an escaped line break matches nothing
                ++at;
            } else if (text[at] == u'`') {
                return {TemplateEnd::closed, at};
            }
        }
        return {lastBlock ? TemplateEnd::broken : TemplateEnd::openAtEnd, int(text.size())};
    }

    bool templateClosesLater(QTextBlock block) const
    {
        if (m_lineOnly)
            return false;
        for (; block.isValid(); block = block.next()) {
            const auto [end, at] = scanTemplate(block.text(), 0, !block.next().isValid());
            if (end != TemplateEnd::openAtEnd)
                return end == TemplateEnd::closed;
        }
        return false;
    }

    // Single-quoted strings (within a line) and template strings (over lines), left to right as
    // one pattern: a quote inside the one is part of it.
    template<class Paint>
    int paintQuoted(const QString& text, bool open, const Paint& paint)
    {
        static const QRegularExpression single = compiled(R"re('(?:[^'\\\n]|\\.)*')re");
        const bool lastBlock = !currentBlock().next().isValid();
        int at = 0;
        if (open) {
            const auto [end, where] = scanTemplate(text, 0, lastBlock);
            if (end == TemplateEnd::closed) {
                paint(0, where + 1, string);
                at = where + 1;
            } else if (end == TemplateEnd::openAtEnd && templateClosesLater(currentBlock().next())) {
                paint(0, text.size(), string);
                return inTemplate;
            } else {
                recolourLater(openerOf(currentBlock(), inTemplate));
            }
        }
        int state = 0;
        bool unclosed = false;
        bool stray = false;
        while (at < text.size()) {
            int quote = at;
            while (quote < text.size() && text[quote] != u'\'' && text[quote] != u'`')
                ++quote;
            if (quote >= text.size())
                break;
            if (text[quote] == u'\'') {
                const auto match = single.match(text, quote, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
                if (match.hasMatch()) {
                    paint(quote, match.capturedEnd(), string);
                    at = match.capturedEnd();
                } else {
                    at = quote + 1;
                }
                continue;
            }
            stray = true;
            const auto [end, where] = scanTemplate(text, quote + 1, lastBlock);
            if (end == TemplateEnd::closed) {
                paint(quote, where + 1, string);
                at = where + 1;
                continue;
            }
            if (end == TemplateEnd::openAtEnd && !unclosed && templateClosesLater(currentBlock().next())) {
                paint(quote, text.size(), string);
                return state | inTemplate;
            }
            unclosed = true;
            state |= unclosedOpener;
            at = quote + 1;
        }
        if (stray)
            recheckUnclosedAbove();
        return state;
    }

    std::optional<CodeTextView::Tokens> m_tokens;
    bool m_large = false;
    bool m_lineOnly = false;   // above the limit: no look beyond the line
    bool m_coloured = false;   // a line was coloured below the limit
    bool m_screenPending = false;
    int m_firstShown = -1;
    int m_lastShown = -1;
};

namespace {

// The plain text layout, except that an edit within one line of a coloured text repaints that
// line. Colouring a line drops its layout, and the plain layout answers a change to a line
// without a layout by repainting the whole view, on every keystroke.
class CodeDocumentLayout : public QPlainTextDocumentLayout {
public:
    explicit CodeDocumentLayout(QTextDocument* document) : QPlainTextDocumentLayout(document), m_blocks(document->blockCount()) {}

    // Runs `append`, which adds text at the end, with the view told of the new size only when
    // `announce` says, and repainted only when `repaint` says too: each notice lays out the
    // text's last screenful for the scroll bar, and a repaint shapes every line on screen again
    // (a broken long line is thousands of characters), each as dear as a step itself.
    template<class Append>
    void appendQuietly(const Append& append, bool announce, bool repaint)
    {
        {
            const QSignalBlocker quiet(this);
            m_appending = true;
            append();
            m_appending = false;
        }
        if (announce) {
            Q_EMIT documentSizeChanged(documentSize());
            if (repaint)
                Q_EMIT update(QRectF(0., -document()->documentMargin(), 1000000000., 1000000000.));
        }
    }

    void documentChanged(int from, int removed, int added) override
    {
        if (m_appending) {
            QPlainTextDocumentLayout::documentChanged(from, removed, added);
            m_blocks = document()->blockCount();
            return;
        }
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
    bool m_appending = false;
};

QTextDocument* codeDocument(QPlainTextEdit* editor)
{
    auto* document = new QTextDocument(editor);
    document->setDocumentLayout(new CodeDocumentLayout(document));
    return document;
}

// The block format property of a block that goes on with the line of the block before it: the
// separator between them is a break that is only shown. Block formats go with the blocks through
// undo and redo, so an undo brings back a shown break as a shown one.
constexpr int continuesLine = QTextFormat::UserProperty + 0x4b54;

bool continues(const QTextBlock& block)
{
    return block.isValid() && block.blockFormat().boolProperty(continuesLine);
}

// Where a line (no line break in it) is broken to be shown: pieces of at most `longest` units,
// each ending after a comma, semicolon, bracket or tag outside a double-quoted string where one
// falls in its second half (colours then read as in the whole line), else where a line may
// wrap, else between two characters. Found a piece at a time, each from where the one before
// ended and whether that was inside a string.
struct LineBreaking {
    qsizetype from = 0;    // where the next piece starts
    bool quoted = false;   // inside a double-quoted string there
};

// The end of the piece starting at `state.from` of a line that goes on past `state.from +
// longest` (offsets in `line`, which holds the line there), and `state` moved on to it. Only
// the units from `state.from` to `state.from + longest` are read.
qsizetype nextBreak(QStringView line, qsizetype longest, LineBreaking& state)
{
    const qsizetype from = state.from;
    const qsizetype end = from + longest;
    qsizetype at = -1;
    qsizetype punctuation = -1;
    bool inside = state.quoted;
    bool escaped = false;
    for (qsizetype index = from; index < end; ++index) {
        const QChar each = line[index];
        if (inside) {
            if (escaped)
                escaped = false;
            else if (each == u'\\')
                escaped = true;
            else if (each == u'"')
                inside = false;
        } else if (each == u'"') {
            inside = true;
        } else if ((each == u',' || each == u';' || each == u'{' || each == u'[' || each == u'>') && index + 1 - from >= longest / 2) {
            at = index + 1;
            punctuation = at;
        }
    }
    const auto previousBoundary = [&](QTextBoundaryFinder::BoundaryType type) -> qsizetype {
        // With the character after the piece, which decides whether the piece may end there.
        const QStringView window = line.mid(from, longest + 1);
        QTextBoundaryFinder finder(type, window.data(), window.size());
        finder.setPosition(longest + 1);
        const qsizetype found = finder.toPreviousBoundary();
        return found > 0 ? from + found : -1;
    };
    if (at < 0) {
        const qsizetype wrap = previousBoundary(QTextBoundaryFinder::Line);
        if (wrap - from >= longest / 2)
            at = wrap;
    }
    if (at < 0)
        at = previousBoundary(QTextBoundaryFinder::Grapheme);
    if (at <= from) {
        at = end;
        if (line[at - 1].isHighSurrogate())
            --at;
    }
    // Whether the next piece starts inside a string: not when this one ends after a comma
    // or bracket outside one.
    escaped = false;
    if (at == punctuation)
        state.quoted = false;
    for (qsizetype index = from; index < at && at != punctuation; ++index) {
        const QChar each = line[index];
        if (state.quoted) {
            if (escaped)
                escaped = false;
            else if (each == u'\\')
                escaped = true;
            else if (each == u'"')
                state.quoted = false;
        } else if (each == u'"') {
            state.quoted = true;
        }
    }
    state.from = at;
    return at;
}

// Where a whole line is broken to be shown: offsets from its start.
std::vector<qsizetype> breaksOf(QStringView line, qsizetype longest)
{
    std::vector<qsizetype> breaks;
    LineBreaking state;
    while (line.size() - state.from > longest)
        breaks.push_back(nextBreak(line, longest, state));
    return breaks;
}

bool isLineEnd(QChar each)
{
    return each == u'\n' || each == u'\r' || each == QChar::ParagraphSeparator;
}

// Where a text's lines that are too long to be shown whole are broken: offsets in the text.
std::vector<qsizetype> breaksOfLines(QStringView text, qsizetype longest)
{
    std::vector<qsizetype> breaks;
    for (qsizetype start = 0; start <= text.size();) {
        qsizetype end = start;
        while (end < text.size() && !isLineEnd(text[end]))
            ++end;
        if (end - start > longest)
            for (qsizetype at : breaksOf(text.mid(start, end - start), longest))
                breaks.push_back(start + at);
        start = end + 1;
    }
    return breaks;
}

// Offsets of a text as positions in a document it went into: a CR LF line break goes in as one
// separator.
std::vector<qsizetype> documentOffsets(QStringView text, std::vector<qsizetype> offsets)
{
    if (!text.contains(u'\r'))
        return offsets;
    qsizetype pairs = 0;
    qsizetype at = 0;
    for (qsizetype& offset : offsets) {
        for (; at < offset; ++at)
            if (text[at] == u'\r' && at + 1 < text.size() && text[at + 1] == u'\n')
                ++pairs;
        offset -= pairs;
    }
    return offsets;
}

// The editor, whose copy, cut and drag can take other characters than the selected ones.
class CodeEditor final : public MarkedTextEdit {
public:
    std::function<std::optional<QString>()> exactSelection;
    // Inserts a pasted or dropped text itself; false to leave it to Qt.
    std::function<bool(const QString&)> insertText;
    bool marked = false;   // the text shows marks

    // The clipboard's text, pasted as Qt pastes it, once it has come.
    void pasteText(const QString& text)
    {
        QMimeData data;
        data.setText(text);
        insertFromMimeData(&data);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // The clipboard of another program is read without holding the window up (see
        // Clipboard::readText), and its text goes in where the caret is when it comes.
        if (event == QKeySequence::Paste && !isReadOnly()) {
            event->accept();
            QPointer<CodeEditor> self(this);
            Clipboard::readText(this, [self](Clipboard::Pasted pasted) {
                if (!self || self->isReadOnly())
                    return;
                if (pasted.problem)
                    Clipboard::tellPasteProblem(self, *pasted.problem);
                else if (pasted.text && !pasted.text->isEmpty())
                    self->pasteText(*pasted.text);
            });
            return;
        }
        // A break that is only shown is no character: Backspace and Delete beside it take the
        // character on its other side.
        QTextCursor caret = textCursor();
        if (!marked && !caret.hasSelection() && event->modifiers() == Qt::NoModifier) {
            if (event->key() == Qt::Key_Backspace && caret.atBlockStart() && continues(caret.block())) {
                caret.movePosition(QTextCursor::PreviousCharacter);
                setTextCursor(caret);
            } else if (event->key() == Qt::Key_Delete && caret.atBlockEnd() && continues(caret.block().next())) {
                caret.movePosition(QTextCursor::NextCharacter);
                setTextCursor(caret);
            }
        }
        // A deleted character is otherwise an undo step of its own, which the rest of a mark
        // it cuts into could not join; a typed control would merge into the letters typed
        // before it, and the mark that replaces it could then not join its step: one undo
        // would take the mark and leave the control, unseen.
        // (Not a key's own control, such as Enter's or a shortcut's, which inserts no such text.)
        const QString typed = event->text();
        const bool typedControl = !typed.isEmpty() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
                               && std::none_of(typed.begin(), typed.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; })
                               && MarkedDocument::needed(typed.toStdString());
        if (typedControl || (marked && (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete))) {
            QTextCursor block(document());
            block.beginEditBlock();
            QPlainTextEdit::keyPressEvent(event);
            block.endEditBlock();
            return;
        }
        QPlainTextEdit::keyPressEvent(event);
    }

    QMimeData* createMimeDataFromSelection() const override
    {
        if (auto exact = exactSelection ? exactSelection() : std::nullopt) {
            auto* data = new QMimeData;
            data->setText(*exact);
            return data;
        }
        return QPlainTextEdit::createMimeDataFromSelection();
    }

    void insertMimeData(const QMimeData* source) override
    {
        if (!marked && !isReadOnly() && insertText && source && source->hasText() && insertText(source->text())) {
            ensureCursorVisible();
            return;
        }
        MarkedTextEdit::insertMimeData(source);
    }

    bool showsMarks() const override { return marked; }
};

QPlainTextEdit* codeEditor()
{
    auto* editor = new CodeEditor;
    editor->setDocument(codeDocument(editor));
    editor->setProperty(Clipboard::readsOwnPaste, true);   // its key reads at the caret's later place
    return editor;
}

template <class Text>
std::size_t utf8Offset(const Text& text, std::size_t at, qsizetype from, qsizetype units);

// Tells of each paint of the widget it watches.
class PaintWatch : public QObject {
public:
    PaintWatch(QObject* parent, std::function<void()> painted) : QObject(parent), m_painted(std::move(painted)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            m_painted();
        return false;
    }

private:
    std::function<void()> m_painted;
};

// Frees a document, which nothing refers to any more, on a thread of its own: freeing the
// hundreds of thousands of lines of a large body would hold the window for a long turn.
void freeOffThread(QTextDocument* document)
{
    document->disconnect();
    document->documentLayout()->disconnect();
    document->setParent(nullptr);
    // No thread owns it any more, so the pool's thread may delete it; the application waits for
    // the global pool before it ends, so no free outlives it.
    document->moveToThread(nullptr);
    QThreadPool::globalInstance()->start([document] { delete document; });
}

} // namespace

CodeTextView::CodeTextView(QWidget* parent)
    : QWidget(parent)
    , m_editor(codeEditor())
    , m_highlighter(new CodeHighlighter(m_editor->document()))
    , m_findBar(new CodeFindBar(m_editor, [this] {
        // In one piece and shared: the view copies it before its next edit.
        const std::string& whole = m_shown->str();
        return std::shared_ptr<const std::string>(m_shown, &whole);
    }))
    , m_shown(std::make_shared<GapText>())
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
    m_highlighter->shownBreaks = &m_softBreaks;

    followDocument();
    m_editor->viewport()->installEventFilter(new PaintWatch(m_editor->viewport(), [this] { m_awaitingPaint = false; }));
    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] {
        // The user's edit may have made a line too long to be shown whole, or started lines in
        // blocks that took the format of a broken line's piece: both are put right within the
        // edit's undo step. Recolouring also signals a change: only a changed text reaches the
        // owner.
        breakLongLines();
        // A paste going in pieces is handed on once it is all in.
        if (!m_edited || isPasting())
            return;
        handOn();
    });
    // A copy, a cut or a drag of a text shown with marks takes the characters they stand for.
    static_cast<CodeEditor*>(m_editor)->exactSelection = [this]() -> std::optional<QString> {
        const QTextCursor selection = m_editor->textCursor();
        if (!m_marks && m_joined)
            return QString::fromStdString(exactRange(selection.selectionStart(), selection.selectionEnd()));
        if (!m_marks)
            return std::nullopt;
        const std::size_t begin = utf8Offset(m_shown->str(), 0, 0, selection.selectionStart());
        const std::size_t end = utf8Offset(m_shown->str(), 0, 0, selection.selectionEnd());
        if (begin == std::string::npos || end == std::string::npos)
            return std::nullopt;
        return QString::fromStdString(m_marks->exactPart(begin, end));
    };
    static_cast<CodeEditor*>(m_editor)->insertText = [this](const QString& text) { return insertPasted(text); };

    // The caret's line keeps its shaped glyphs between laying out, placing the caret and
    // painting, which would otherwise shape it again for each; other lines free theirs.
    connect(m_editor, &QPlainTextEdit::cursorPositionChanged, this, [this] { keepCaretLineShaped(); });
    connect(m_editor, &QPlainTextEdit::blockCountChanged, this, [this] { keepCaretLineShaped(); });
    keepCaretLineShaped();

    auto* find = new QShortcut(QKeySequence::Find, this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(find, &QShortcut::activated, this, &CodeTextView::showFind);
}

CodeTextView::~CodeTextView()
{
    // A long text's document goes on a worker; the rest goes with the editor.
    if (m_editor->document()->characterCount() > colourLimit)
        freeOffThread(takeDocument());
}

void CodeTextView::handOn()
{
    m_edited = false;
    m_lastEdit = !m_marks && !m_controlTyped ? std::move(m_pendingEdit) : std::nullopt;
    m_pendingEdit.reset();
    if (m_marks || m_controlTyped)
        followMarks();
    static_cast<CodeEditor*>(m_editor)->marked = m_marks != nullptr;
    if (onEdited)
        onEdited();
    else if (onTextChanged)
        onTextChanged(text());
    m_lastEdit.reset();
}

void CodeTextView::followDocument()
{
    // Each edit is applied to the kept UTF-8 copy of the text where it happened, so a key costs
    // no copy nor conversion of the whole text.
    connect(m_editor->document(), &QTextDocument::contentsChange, this, [this](int from, int removed, int added) {
        if (!m_applying)
            follow(from, removed, added);
    });
    connect(m_editor->document(), &QTextDocument::undoCommandAdded, this, [this] {
        m_stepAdded = true;
        m_newStep = true;
    });
}

QTextDocument* CodeTextView::takeDocument()
{
    QTextDocument* taken = m_editor->document();
    m_shapedLines.clear();
    auto* fresh = codeDocument(m_editor);
    fresh->setDefaultFont(taken->defaultFont());
    fresh->setDocumentMargin(taken->documentMargin());
    if (m_highlighter->document() == taken) {
        // Its colours go with the document (letting go of them walks every line); a new one
        // colours the fresh document, and the old one hears nothing of the editor any more.
        m_editor->viewport()->removeEventFilter(m_highlighter);
        m_editor->verticalScrollBar()->disconnect(m_highlighter);
        auto* replacement = new CodeHighlighter(fresh);
        replacement->language = m_highlighter->language;
        replacement->shownBreaks = &m_softBreaks;
        replacement->setTokens(m_highlighter->takeTokens());
        m_highlighter = replacement;
    } else {
        m_highlighter->setParent(fresh);
    }
    // Out of the editor's hands first, so that the editor does not free it.
    taken->setParent(nullptr);
    m_editor->setDocument(fresh);
    followDocument();
    return taken;
}

namespace {

// A range of the document's text as toPlainText() gives it.
QString plainRange(QTextDocument* document, int from, int length)
{
    if (length <= 0)
        return {};
    // Block by block into room made once: a paste of a long text is hundreds of blocks.
    QString text;
    text.reserve(length);
    const int to = from + length;
    for (QTextBlock block = document->findBlock(from); block.isValid() && block.position() < to; block = block.next()) {
        const int start = std::max(from, block.position());
        const int end = std::min(to, block.position() + block.length() - 1);
        if (end > start)
            text.append(block.text().mid(start - block.position(), end - start));
        if (to > block.position() + block.length() - 1 && block.next().isValid())
            text.append(u'\n');   // its separator
    }
    for (QChar& each : text) {
        switch (each.unicode()) {
        case 0xfdd0:
        case 0xfdd1:
        case QChar::ParagraphSeparator:
        case QChar::LineSeparator: each = u'\n'; break;
        case QChar::Nbsp: each = u' '; break;
        default: break;
        }
    }
    return text;
}

// The byte offset in UTF-8 `text` of the UTF-16 offset `units`, walking from byte `at` that is
// at UTF-16 offset `from`; npos when `units` falls inside a character that takes two units.
template <class Text>
std::size_t utf8Offset(const Text& text, std::size_t at, qsizetype from, qsizetype units)
{
    while (from < units) {
        if (at >= text.size())
            return std::string::npos;
        const auto lead = static_cast<unsigned char>(text[at]);
        const int bytes = lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
        from += bytes == 4 ? 2 : 1;
        at += static_cast<std::size_t>(bytes);
    }
    return from == units ? std::min(at, text.size()) : std::string::npos;
}

} // namespace

void CodeTextView::follow(int from, int removed, int added)
{
    QTextDocument* document = m_editor->document();
    const int size = document->characterCount() - 1;
    // The counts may take in the document's final separator: clipped to the texts.
    from = std::clamp(from, 0, static_cast<int>(m_shownUnits));
    removed = std::clamp(removed, 0, static_cast<int>(m_shownUnits) - from);
    added = std::clamp(added, 0, size - from);
    // A new undo step is the user's edit; a change without one is an undo or a redo.
    const bool userEdit = m_newStep && !m_insertingBroken;
    std::optional<BrokenInsert> known = std::exchange(m_brokenInsert, std::nullopt);
    const auto takeWhole = [&] {
        // Not an edit the kept text can follow: take the whole text.
        m_newStep = false;
        m_pasteMark.reset();
        const std::string before = text();
        m_shown = std::make_shared<GapText>(document->toPlainText().toStdString());
        m_shownUnits = size;
        readBreaks();
        if (text() == before)
            return;
        m_controlTyped = m_controlTyped || (!m_marks && !m_joined && size <= colourLimit && MarkedDocument::needed(m_shown->str()));
        m_edited = true;
        m_pendingEdit.reset();   // the change is not known as one edit
        m_markedReplaced.reset();
    };
    if (static_cast<qsizetype>(size) != m_shownUnits - removed + added)
        return takeWhole();
    // The shown breaks the edit took away, and those it brought: an undo or a redo brings
    // them back with their blocks' format; a line the user starts in a broken line's piece
    // takes that format too, and is a line.
    const auto gone = std::lower_bound(m_softBreaks.begin(), m_softBreaks.end(), from);
    const auto goneEnd = std::lower_bound(gone, m_softBreaks.end(), from + removed);
    const auto breaksBefore = static_cast<std::size_t>(gone - m_softBreaks.begin());
    const auto goneCount = static_cast<std::size_t>(goneEnd - gone);
    std::vector<int> brought;
    if (m_mayBreak && !m_marks) {
        for (QTextBlock block = document->findBlock(from).next(); block.isValid() && block.position() <= from + added; block = block.next()) {
            if (!continues(block))
                continue;
            if (userEdit)
                m_wrongPieces.push_back(block.position());
            else
                brought.push_back(block.position() - 1);
        }
    }
    // A broken paste that is the whole change brings its bytes along; any other change is read
    // from the document.
    if (known && (known->from != from || known->units != added || known->breaks != brought))
        known.reset();
    const QString inserted = known ? QString() : plainRange(document, from, added);
    // Only the UTF-8 text is kept: an ASCII text's offsets are the same in both forms, any
    // other is walked to the edit.
    const GapText& shown = *m_shown;
    const bool ascii = shown.size() == static_cast<std::size_t>(m_shownUnits);
    // A paste going in pieces goes on where its last step ended: walked from there.
    const auto mark = m_pasteMark;
    const std::size_t start = ascii                             ? static_cast<std::size_t>(from)
                              : mark && mark->first <= from ? utf8Offset(shown, mark->second, mark->first, from)
                                                            : utf8Offset(shown, 0, 0, from);
    const std::size_t end = ascii || start == std::string::npos ? start + static_cast<std::size_t>(removed)
                                                                 : utf8Offset(shown, start, from, from + removed);
    // An edit that splits or joins a surrogate pair at either end changes the characters around it.
    const bool splits = !inserted.isEmpty() && (inserted.front().isLowSurrogate() || inserted.back().isHighSurrogate());
    if (start == std::string::npos || end == std::string::npos || splits)
        return takeWhole();
    std::string replacement = known ? std::move(known->shown) : inserted.toStdString();
    const std::size_t replacementBytes = replacement.size();
    // The part of a text shown with marks that the user's insertion replaced, where the change
    // takes it in (an input method's takes in its whole line).
    std::optional<MarkedText::Replaced> insertedOver;
    if (const auto insertion = static_cast<CodeEditor*>(m_editor)->insertion();
        m_marks && userEdit && insertion && insertion->first >= from && insertion->second <= from + removed) {
        const std::size_t begin = utf8Offset(shown, 0, 0, insertion->first);
        const std::size_t over = begin == std::string::npos ? begin : utf8Offset(shown, begin, insertion->first, insertion->second);
        if (over != std::string::npos)
            insertedOver = MarkedText::Replaced {begin, over};
    }
    if (removed == added && goneCount == brought.size() && std::equal(brought.begin(), brought.end(), gone)
        && shown.matches(start, end - start, replacement)) {
        // Colours only, unless the user put over a mark its own letters (which change the exact
        // text alone), or an undo or a redo took them back.
        const bool ownLetters = insertedOver && m_marks->changedByItsOwnLetters(*insertedOver);
        const bool stepped = m_marks && !userEdit && !m_edited && document->availableUndoSteps() != m_markedStep;
        if (!ownLetters && !stepped)
            return;
    }
    m_newStep = false;
    m_changedFrom = userEdit ? from : 0;
    m_changedTo = userEdit ? from + added : -1;
    // The exact text's edit: each shown break is one byte of the shown text and none of it.
    std::string exactReplacement;
    if (known) {
        exactReplacement = std::move(known->exact);
    } else if (brought.empty()) {
        exactReplacement = replacement;
    } else {
        // One walk of the UTF-8 bytes, each break's unit found from the one before.
        exactReplacement.reserve(replacement.size());
        std::size_t byte = 0;
        qsizetype unit = 0;
        for (int at : brought) {
            const std::size_t next = utf8Offset(replacement, byte, unit, at - from);
            if (next == std::string::npos)
                return takeWhole();
            exactReplacement.append(replacement, byte, next - byte);
            byte = next + 1;   // the break's own byte
            unit = at - from + 1;
        }
        exactReplacement.append(replacement, byte, std::string::npos);
    }
    const std::size_t exactStart = start - breaksBefore;
    const std::size_t exactEnd = end - breaksBefore - goneCount;
    // A text replaced whole (a paste into an empty view) is kept as the bytes that came in.
    const bool whole = start == 0 && end == shown.size();
    if (m_shown.use_count() > 1 && !whole)
        m_shown = std::make_shared<GapText>(m_shown->str());   // a search still reads the one before
    if (!m_joined && !brought.empty() && !whole)
        m_joined = std::make_shared<GapText>(m_shown->str());   // no break so far: the shown text is exact
    // Only what came in is looked at: a text without controls costs nothing more per key.
    m_controlTyped = m_controlTyped || (!m_marks && !m_joined && brought.empty() && size <= colourLimit && showsMarks(replacement));
    // An owner that follows edits reads the whole text seldom: the kept copy keeps a gap at the
    // edit, so keys typed at one place don't move the bytes after it.
    const auto apply = [this](GapText& text, std::size_t at, std::size_t length, const std::string& bytes) {
        // A paste goes in without a gap: keys typed after it open one of their own.
        if (onEdited && bytes.size() < 64 * 1024)
            text.edit(at, length, bytes);
        else
            text.replace(at, length, bytes);
    };
    const bool onlyBreaks = exactStart == exactEnd && exactReplacement.empty();
    // A text replaced whole with breaks keeps the exact bytes that came in as its own: the
    // owner reads them from there (the edit is not handed on), not from a copy.
    const bool keptWhole = whole && !brought.empty();
    if (whole) {
        m_joined = keptWhole ? std::make_shared<GapText>(std::move(exactReplacement)) : nullptr;
        m_shown = std::make_shared<GapText>(std::move(replacement));
    } else {
        apply(*m_shown, start, end - start, replacement);
        if (m_joined)
            apply(*m_joined, exactStart, exactEnd - exactStart, exactReplacement);
    }
    const auto kept = m_softBreaks.erase(gone, goneEnd);
    for (auto after = kept; after != m_softBreaks.end(); ++after)
        *after += added - removed;
    m_softBreaks.insert(kept, brought.begin(), brought.end());
    if (m_softBreaks.empty())
        m_joined.reset();
    m_shownUnits = size;
    if (isPasting())
        m_pasteMark = std::pair(static_cast<qsizetype>(from + added), start + replacementBytes);
    if (onlyBreaks)
        return;   // only shown breaks came or went
    // A second edit before the owner heard of the first: the two are not one edit.
    if (m_edited || !userEdit)
        m_markedReplaced.reset();
    else if (insertedOver)
        m_markedReplaced = std::pair {insertedOver->begin, insertedOver->end};
    else
        m_markedReplaced = std::pair {start, end};
    if (m_edited || keptWhole)
        m_pendingEdit.reset();
    else
        m_pendingEdit = TextEdit {exactStart, exactEnd - exactStart, std::move(exactReplacement)};
    m_edited = true;
}

void CodeTextView::readBreaks()
{
    m_softBreaks.clear();
    QTextDocument* document = m_editor->document();
    if (m_mayBreak && !m_marks)
        for (QTextBlock block = document->firstBlock().next(); block.isValid(); block = block.next())
            if (continues(block))
                m_softBreaks.push_back(block.position() - 1);
    if (m_softBreaks.empty()) {
        m_joined.reset();
        return;
    }
    const QString shown = document->toPlainText();
    QString joined;
    joined.reserve(shown.size());
    qsizetype done = 0;
    for (int at : m_softBreaks) {
        joined.append(QStringView(shown).mid(done, at - done));
        done = at + 1;
    }
    joined.append(QStringView(shown).mid(done));
    m_joined = std::make_shared<GapText>(joined.toStdString());
}

std::string CodeTextView::exactRange(int from, int to)
{
    const GapText& shown = *m_shown;
    const std::size_t begin = utf8Offset(shown, 0, 0, from);
    const std::size_t end = begin == std::string::npos ? begin : utf8Offset(shown, begin, from, to);
    if (begin == std::string::npos || end == std::string::npos)
        return plainRange(m_editor->document(), from, to - from).toStdString();
    if (!m_joined)
        return m_shown->str().substr(begin, end - begin);
    const auto breaksBefore = [this](int at) {
        return static_cast<std::size_t>(std::lower_bound(m_softBreaks.begin(), m_softBreaks.end(), at) - m_softBreaks.begin());
    };
    const std::size_t exactBegin = begin - breaksBefore(from);
    const std::size_t exactEnd = end - breaksBefore(to);
    return m_joined->str().substr(exactBegin, exactEnd - exactBegin);
}

namespace {

struct Held {
    bool asIs = false;
    bool ascii = false;
};

// Whether the document holds `text` as it is, its line feeds as its line breaks: none of the
// characters it takes as other breaks or hands back otherwise (a no-break space reads as a
// space), nor half a surrogate pair at either end; and whether it is all ASCII.
Held heldOf(QStringView text)
{
    if (text.isEmpty() || text.front().isLowSurrogate() || text.back().isHighSurrogate())
        return {};
    char16_t all = 0;
    for (QChar each : text) {
        switch (each.unicode()) {
        case u'\r':
        case 0xfdd0:
        case 0xfdd1:
        case QChar::ParagraphSeparator:
        case QChar::LineSeparator:
        case QChar::Nbsp: return {};
        default: all |= each.unicode();
        }
    }
    return {true, all < 0x80};
}

} // namespace

bool CodeTextView::insertBroken(const QString& text)
{
    if (m_marks || !m_editable)
        return false;
    const std::vector<qsizetype> rawBreaks = breaksOfLines(text, longestShownLine);
    if (rawBreaks.empty())
        return false;
    QTextCursor cursor = m_editor->textCursor();
    QTextBlockFormat line = cursor.blockFormat();
    line.clearProperty(continuesLine);
    QTextBlockFormat piece = line;
    piece.setProperty(continuesLine, true);
    QTextDocument* document = m_editor->document();
    const Held held = heldOf(text);
    // Above the colour limit only the lines on screen are coloured, once the edit is done: the
    // highlighter's walk of every piece as it goes in (Qt's slot, by the name it is connected
    // with) would colour none of them, and costs more than the pieces' going in. (The text's
    // exact length after the edit, or less.)
    const qsizetype exactAfter = document->characterCount() - 1 - static_cast<qsizetype>(m_softBreaks.size())
                                 - (cursor.selectionEnd() - cursor.selectionStart()) + text.size() - (held.asIs ? 0 : text.count(u'\r'));
    const bool unwalked = exactAfter > colourLimit && QObject::disconnect(document, SIGNAL(contentsChange(int, int, int)), m_highlighter,
                                                                          SLOT(_q_reformatBlocks(int, int, int)));
    m_mayBreak = true;
    m_insertingBroken = true;
    // One edit, so the document lays out only what comes on screen, and one undo step.
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    const int begin = cursor.position();
    // The text goes in at once, so that the document's own copy of it grows once; then the
    // pieces are split off, from the last one back, so that each break's place stays as it was.
    cursor.insertText(text);
    const std::vector<qsizetype> separators = documentOffsets(text, rawBreaks);
    std::vector<int> pieces(separators.size());
    QTextCursor split(document);
    for (std::size_t index = separators.size(); index-- > 0;) {
        const int at = begin + static_cast<int>(separators[index]);
        split.setPosition(at);
        split.insertBlock(piece);
        pieces[index] = at + static_cast<int>(index) + 1;
    }
    if (held.asIs) {
        // What the change will bring, made from the pasted text once, with room for the keys
        // typed after it when it fills the view.
        BrokenInsert known;
        known.from = begin;
        known.units = static_cast<int>(text.size() + static_cast<qsizetype>(rawBreaks.size()));
        const std::size_t room = GapText::roomFor(static_cast<std::size_t>(text.size()) * (held.ascii ? 1 : 3));
        if (held.ascii) {
            known.exact.reserve(static_cast<std::size_t>(text.size()) + room);
            known.exact.resize(static_cast<std::size_t>(text.size()));
            std::transform(text.begin(), text.end(), known.exact.begin(), [](QChar each) { return static_cast<char>(each.unicode()); });
        } else {
            const QByteArray utf8 = text.toUtf8();
            known.exact.reserve(static_cast<std::size_t>(utf8.size()) + room);
            known.exact.assign(utf8.constData(), static_cast<std::size_t>(utf8.size()));
        }
        known.shown.reserve(known.exact.size() + rawBreaks.size() + room);
        std::size_t byte = 0;
        qsizetype unit = 0;
        bool walked = true;
        for (qsizetype at : rawBreaks) {
            const std::size_t next = held.ascii ? static_cast<std::size_t>(at) : utf8Offset(known.exact, byte, unit, at);
            if (next == std::string::npos) {
                walked = false;
                break;
            }
            known.shown.append(known.exact, byte, next - byte).push_back('\n');
            byte = next;
            unit = at;
        }
        if (walked) {
            known.shown.append(known.exact, byte, std::string::npos);
            for (int each : pieces)
                known.breaks.push_back(each - 1);
            m_brokenInsert = std::move(known);
        }
    }
    // A line break of the text starts a line, whatever format its block took from the piece
    // it was typed into.
    for (QTextBlock block = document->findBlock(begin).next(); block.isValid() && block.position() <= cursor.position();
         block = block.next()) {
        if (continues(block) && !std::binary_search(pieces.begin(), pieces.end(), block.position())) {
            QTextCursor start(block);
            start.setBlockFormat(line);
        }
    }
    cursor.endEditBlock();
    m_insertingBroken = false;
    m_brokenInsert.reset();
    m_editor->setTextCursor(cursor);
    if (unwalked) {
        QObject::connect(document, SIGNAL(contentsChange(int, int, int)), m_highlighter, SLOT(_q_reformatBlocks(int, int, int)));
        // The new lines are left as the walk leaves a line off screen; the one the text went
        // into is coloured again (its colours were for its old text), which also tells the
        // highlighter that the text is now above the limit.
        for (QTextBlock block = document->findBlock(begin).next(); block.isValid() && block.position() <= cursor.position(); block = block.next())
            block.setUserState(0);
        m_highlighter->rehighlightBlock(document->findBlock(begin));
    }
    return true;
}

bool CodeTextView::insertPasted(const QString& text)
{
    if (m_marks || !m_editable || isPasting() || text.size() <= pieceUnits)
        return insertBroken(text);
    // Hundreds of thousands of lines in one edit hold the window for seconds: the document
    // makes each line's block, the highlighter walks each; a line of megabytes is broken into
    // thousands of pieces. They go in as a long text fills a view, the editor taking no keys
    // until the last piece is in.
    stopFilling();
    m_pasting = text;
    m_pasted = 0;
    m_pasteInString = false;
    m_pasteMark.reset();
    m_pasteCursor = m_editor->textCursor();
    m_pasteUnits = 4 * minimumStepUnits;
    m_pasteUnitCostNs = 0;
    m_pasteUnwalked = false;
    m_editor->setReadOnly(true);
    if (!m_pasteSteps) {
        m_pasteSteps = new QTimer(this);
        m_pasteSteps->setInterval(0);
        connect(m_pasteSteps, &QTimer::timeout, this, &CodeTextView::pasteStep);
    }
    m_pasteSteps->start();
    pasteStep();
    return true;
}

void CodeTextView::pasteStep()
{
    constexpr double stepBudgetNs = 5'000'000;
    QTextDocument* document = m_editor->document();
    const QStringView pasting(m_pasting);
    const qsizetype size = pasting.size();
    QElapsedTimer clock;
    clock.start();
    // Whole lines, and the pieces of a line too long to be shown whole as that line shows them:
    // a step ends at a line end or at a shown break, so that no line is laid out again with
    // each next step and no line break is split from its CR. The shown breaks of the step's
    // part, offsets in the paste; one at the step's end is a piece that goes on in the next.
    // A step's size is its units and its lines, each line (or piece) weighing as a number of
    // units: the document's cost is mostly per line for short ones, per unit for long ones.
    constexpr qsizetype lineWeight = 256;
    qsizetype end = m_pasted;
    qsizetype lines = 0;
    std::vector<qsizetype> breaks;
    LineBreaking line {m_pasted, m_pasteInString};
    while (end < size && end - m_pasted + lines * lineWeight < m_pasteUnits) {
        ++lines;
        const qsizetype window = std::min(size, end + longestShownLine + 1);
        qsizetype lineEnd = end;
        while (lineEnd < window && !isLineEnd(pasting[lineEnd]))
            ++lineEnd;
        if (lineEnd < window) {
            end = lineEnd + 1;
            if (pasting[lineEnd] == u'\r' && end < size && pasting[end] == u'\n')
                ++end;
            line = LineBreaking {end, false};
        } else if (size - end <= longestShownLine) {
            end = size;
        } else {
            end = nextBreak(pasting, longestShownLine, line);
            breaks.push_back(end);
        }
    }
    const qsizetype take = end - m_pasted;
    const bool first = m_pasted == 0;
    // Every piece joins the first one's undo step: an undo takes the whole paste away.
    QTextCursor step(document);
    if (first)
        step.beginEditBlock();
    else
        step.joinPreviousEditBlock();
    if (first) {
        // Above the colour limit only the lines on screen are coloured: the highlighter's walk
        // of every new line stays off until the paste is in (as for a broken paste).
        const qsizetype after = document->characterCount() - 1 - (m_pasteCursor.selectionEnd() - m_pasteCursor.selectionStart())
                                + m_pasting.size();
        m_pasteUnwalked = after > colourLimit && QObject::disconnect(document, SIGNAL(contentsChange(int, int, int)), m_highlighter,
                                                                     SLOT(_q_reformatBlocks(int, int, int)));
    }
    QTextBlockFormat lineFormat = m_pasteCursor.blockFormat();
    lineFormat.clearProperty(continuesLine);
    QTextBlockFormat piece = lineFormat;
    piece.setProperty(continuesLine, true);
    if (!breaks.empty())
        m_mayBreak = true;
    // The step's shown breaks, and those the change it reports reaches (a block whose format
    // the step sets is reported whole, up to the next piece of a line the paste went into),
    // are shown ones, not pieces the user's edit started lines in.
    m_insertingBroken = true;
    const int begin = m_pasteCursor.selectionStart();
    const QStringView part = pasting.mid(m_pasted, take);
    // The document's buffers grow out of the heap while they are small (see the fill's step).
    m_heapStretches.take();
    // The document copies the step's text: it needs no copy of its own.
    m_pasteCursor.insertText(QString::fromRawData(part.data(), part.size()));
    // The shown breaks inside the part split it from the last one back, so that each break's
    // place stays as it was; one at its end starts the piece the next step goes on in.
    std::vector<int> pieces;
    const bool endsInLine = !breaks.empty() && breaks.back() == end;
    if (endsInLine) {
        m_pasteCursor.insertBlock(piece);
        breaks.pop_back();
    }
    if (!breaks.empty()) {
        std::vector<qsizetype> inPart;
        inPart.reserve(breaks.size());
        for (qsizetype at : breaks)
            inPart.push_back(at - m_pasted);
        const std::vector<qsizetype> separators = documentOffsets(part, std::move(inPart));
        pieces.resize(separators.size());
        QTextCursor split(document);
        for (std::size_t index = separators.size(); index-- > 0;) {
            const int at = begin + static_cast<int>(separators[index]);
            split.setPosition(at);
            split.insertBlock(piece);
            pieces[index] = at + static_cast<int>(index) + 1;
        }
    }
    if (endsInLine)
        pieces.push_back(m_pasteCursor.block().position());
    // A line break of the paste starts a line, whatever format its block took from the piece
    // it was made in.
    for (QTextBlock block = document->findBlock(begin).next(); block.isValid() && block.position() <= m_pasteCursor.position();
         block = block.next()) {
        if (continues(block) && !std::binary_search(pieces.begin(), pieces.end(), block.position())) {
            QTextCursor start(block);
            start.setBlockFormat(lineFormat);
        }
        if (m_pasteUnwalked)
            block.setUserState(0);
    }
    step.endEditBlock();
    m_insertingBroken = false;
    m_pasted = end;
    m_pasteInString = endsInLine && line.quoted;
    const double perUnit = double(clock.nsecsElapsed()) / double(std::max<qsizetype>(take + lines * lineWeight, 1));
    m_pasteUnitCostNs = m_pasteUnitCostNs <= 0 ? perUnit : std::max(perUnit, (m_pasteUnitCostNs * 3 + perUnit) / 4);
    const auto fits = static_cast<qsizetype>(stepBudgetNs / std::max(m_pasteUnitCostNs, 1.0));
    m_pasteUnits = std::clamp<qsizetype>(fits, minimumStepUnits, std::min<qsizetype>(m_pasteUnits * 3 / 2, 1024 * 1024));
    if (m_pasted >= m_pasting.size())
        endPaste();
}

void CodeTextView::endPaste()
{
    if (!isPasting())
        return;
    m_pasteSteps->stop();
    m_pasting = QString();
    m_pasted = 0;
    m_pasteMark.reset();
    m_heapStretches.release();
    m_editor->setReadOnly(!m_editable);
    m_editor->setTextCursor(m_pasteCursor);
    m_pasteCursor = QTextCursor();
    QTextDocument* document = m_editor->document();
    if (m_pasteUnwalked) {
        m_pasteUnwalked = false;
        QObject::connect(document, SIGNAL(contentsChange(int, int, int)), m_highlighter, SLOT(_q_reformatBlocks(int, int, int)));
        // The line the paste began in is coloured again, which also tells the highlighter the
        // text is now above the limit.
        m_highlighter->rehighlightBlock(document->findBlock(m_editor->textCursor().position()));
    }
    m_editor->ensureCursorVisible();
    if (m_edited)
        handOn();
}

void CodeTextView::breakLongLines()
{
    QTextDocument* document = m_editor->document();
    const int from = std::exchange(m_changedFrom, 0);
    const int to = std::exchange(m_changedTo, -1);
    std::vector<int> wrong = std::exchange(m_wrongPieces, {});
    if (m_marks || !m_editable || (wrong.empty() && to < from))
        return;
    // The blocks of the edit longer than twice a piece, last first so that the positions
    // before each stay as they are.
    std::vector<QTextBlock> longBlocks;
    for (QTextBlock block = document->findBlock(from); block.isValid() && block.position() <= to; block = block.next())
        if (block.length() - 1 > 2 * longestShownLine)
            longBlocks.push_back(block);
    if (wrong.empty() && longBlocks.empty())
        return;
    m_applying = true;
    QTextCursor edit(document);
    edit.joinPreviousEditBlock();
    for (int position : wrong) {
        QTextCursor start(document->findBlock(position));
        QTextBlockFormat line = start.blockFormat();
        line.clearProperty(continuesLine);
        start.setBlockFormat(line);
    }
    for (auto block = longBlocks.rbegin(); block != longBlocks.rend(); ++block) {
        const std::vector<qsizetype> breaks = breaksOf(block->text(), longestShownLine);
        QTextBlockFormat piece = block->blockFormat();
        piece.setProperty(continuesLine, true);
        const int position = block->position();
        if (!m_joined)
            m_joined = std::make_shared<GapText>(m_shown->str());
        if (m_shown.use_count() > 1)
            m_shown = std::make_shared<GapText>(m_shown->str());
        m_mayBreak = true;
        for (auto at = breaks.rbegin(); at != breaks.rend(); ++at) {
            const int separator = position + static_cast<int>(*at);
            edit.setPosition(separator);
            edit.insertBlock(piece);
            const std::size_t byte = utf8Offset(*m_shown, 0, 0, separator);
            m_shown->edit(byte == std::string::npos ? m_shown->size() : byte, 0, "\n");
            m_pasteMark.reset();
            auto after = std::lower_bound(m_softBreaks.begin(), m_softBreaks.end(), separator);
            for (auto each = after; each != m_softBreaks.end(); ++each)
                ++*each;
            m_softBreaks.insert(after, separator);
            ++m_shownUnits;
        }
    }
    edit.endEditBlock();
    m_applying = false;
    m_newStep = false;
}

void CodeTextView::followMarks()
{
    QTextDocument* document = m_editor->document();
    const std::string& now = m_shown->str();
    std::size_t caret = utf8Offset(now, 0, 0, m_editor->textCursor().position());
    if (caret == std::string::npos)
        caret = now.size();
    const int step = document->availableUndoSteps();
    const bool undone = !m_stepAdded && step != m_markedStep && !m_controlTyped;
    m_stepAdded = false;
    std::optional<std::size_t> shownCaret;
    if (!m_marks) {
        // A control came into a text that had none: what the document holds is exact.
        m_marks = std::make_unique<MarkedDocument>();
        m_marks->reset(now, static_cast<std::size_t>(step));
        shownCaret = MarkedText::shownOffset(now, caret);
    } else if (undone) {
        m_marks->restored(now, static_cast<std::size_t>(step), caret);
    } else {
        const auto replaced = std::exchange(m_markedReplaced, std::nullopt);
        shownCaret = m_marks->edited(now, caret, replaced ? std::optional(MarkedText::Replaced {replaced->first, replaced->second}) : std::nullopt);
    }
    m_markedReplaced.reset();
    m_controlTyped = false;
    // An undo or redo is left as the document has it: a change within one would tangle its history.
    if (shownCaret && m_marks->shown() != now) {
        // Only the part that differs is replaced, joined to the user's own undo step.
        const std::string& marked = m_marks->shown();
        const std::size_t shorter = std::min(now.size(), marked.size());
        std::size_t prefix = 0;
        while (prefix < shorter && now[prefix] == marked[prefix])
            ++prefix;
        std::size_t suffix = 0;
        while (suffix < shorter - prefix && now[now.size() - 1 - suffix] == marked[marked.size() - 1 - suffix])
            ++suffix;
        const auto continuation = [](const std::string& text, std::size_t at) {
            return at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80;
        };
        while (prefix > 0 && (continuation(now, prefix) || continuation(marked, prefix)))
            --prefix;
        while (suffix > 0 && (continuation(now, now.size() - suffix) || continuation(marked, marked.size() - suffix)))
            --suffix;
        const auto units = [](const std::string& text, std::size_t bytes) {
            return static_cast<int>(QString::fromUtf8(text.data(), static_cast<qsizetype>(bytes)).size());
        };
        const int from = units(now, prefix);
        const int to = units(now, now.size() - suffix);
        const QString middle = QString::fromUtf8(marked.data() + prefix, static_cast<qsizetype>(marked.size() - suffix - prefix));
        m_applying = true;
        QTextCursor fix(document);
        fix.joinPreviousEditBlock();
        fix.setPosition(from);
        fix.setPosition(to, QTextCursor::KeepAnchor);
        fix.insertText(middle);
        fix.endEditBlock();
        m_applying = false;
        m_newStep = false;
        m_shown = std::make_shared<GapText>(marked);
        m_shownUnits = document->characterCount() - 1;
        QTextCursor placed = m_editor->textCursor();
        placed.setPosition(std::min(units(marked, *shownCaret), static_cast<int>(m_shownUnits)));
        m_editor->setTextCursor(placed);
        m_stepAdded = false;
    }
    if (!undone)
        m_marks->remember(static_cast<std::size_t>(document->availableUndoSteps()));
    m_markedStep = document->availableUndoSteps();
}

void CodeTextView::keepCaretLineShaped()
{
    const auto around = [](const QTextBlock& line) {
        std::vector<QTextBlock> lines;
        for (const QTextBlock& each : {line, line.previous(), line.next()})
            if (each.isValid())
                lines.push_back(each);
        return lines;
    };
    // Only typing gains from it; a read-only text may be a response of millions of lines.
    const std::vector<QTextBlock> wanted = m_editable ? around(m_editor->textCursor().block()) : std::vector<QTextBlock>();
    // A replaced text keeps the cursors but not the lines they marked.
    if (wanted.size() == m_shapedLines.size() && !wanted.empty() && wanted.front().layout()->cacheEnabled()
        && std::equal(wanted.begin(), wanted.end(), m_shapedLines.begin(), [](const QTextBlock& line, const QTextCursor& kept) { return kept.block() == line; }))
        return;
    // A split or a join leaves a line's layout in the block beside the one its cursor
    // follows: the blocks beside are let go too.
    for (const QTextCursor& kept : m_shapedLines)
        for (const QTextBlock& line : around(kept.block()))
            line.layout()->setCacheEnabled(false);
    m_shapedLines.clear();
    for (const QTextBlock& line : wanted) {
        line.layout()->setCacheEnabled(true);
        m_shapedLines.emplace_back(line);
    }
}

std::uint64_t CodeTextView::colouredBlocks() const
{
    return m_highlighter->colouredBlocks;
}

void CodeTextView::setText(const std::string& exact)
{
    // The owner hands back each edit's text: the same bytes need no conversion nor compare of
    // the document's text.
    if (m_marks ? exact == m_marks->exact() : exact == (m_joined ? m_joined->str() : m_shown->str()))
        return;
    m_markedStep = m_editor->document()->availableUndoSteps();
    // Outside text the user edits shows its invisible characters as marks; not a long one, whose
    // every key would then map the whole text.
    if (m_editable && exact.size() <= std::size_t(colourLimit) && MarkedDocument::needed(exact)) {
        if (!m_marks)
            m_marks = std::make_unique<MarkedDocument>();
        m_marks->reset(exact, static_cast<std::size_t>(m_markedStep));
    } else {
        m_marks.reset();
    }
    m_controlTyped = false;
    m_stepAdded = false;
    static_cast<CodeEditor*>(m_editor)->marked = m_marks != nullptr;
    const std::string& text = m_marks ? m_marks->shown() : exact;
    if (!m_joined && text == m_shown->str())
        return;
    endPaste();
    QString incoming = QString::fromStdString(text);
    if (!m_editable && incoming.size() > colourLimit) {
        setLongText(text, std::move(incoming));
        return;
    }
    stopFilling();
    if (!m_highlighter->document())
        m_highlighter->setDocument(m_editor->document());   // after a long text
    // Ill-formed bytes are kept as shown (U+FFFD). An editable text gets room to grow.
    const QByteArray utf8 = incoming.toUtf8();
    std::string_view shown(utf8.constData(), std::size_t(utf8.size()));
    if (shown == (m_joined ? m_joined->str() : m_shown->str()))
        return;
    // Lines too long to be laid out on each key are shown broken (not a text with marks).
    const std::vector<qsizetype> breaks = m_editable && !m_marks ? breaksOfLines(incoming, longestShownLine) : std::vector<qsizetype>();
    m_softBreaks.clear();
    m_joined.reset();
    m_mayBreak = !breaks.empty();
    QByteArray brokenUTF8;
    if (!breaks.empty()) {
        m_joined = std::make_shared<GapText>(GapText::withRoom(shown));
        QString broken;
        broken.reserve(incoming.size() + qsizetype(breaks.size()));
        qsizetype done = 0;
        for (qsizetype at : breaks) {
            broken.append(QStringView(incoming).mid(done, at - done));
            broken.append(u'\n');
            done = at;
        }
        broken.append(QStringView(incoming).mid(done));
        std::vector<qsizetype> separators;
        for (std::size_t index = 0; index < breaks.size(); ++index)
            separators.push_back(breaks[index] + qsizetype(index));
        for (qsizetype separator : documentOffsets(broken, std::move(separators)))
            m_softBreaks.push_back(int(separator));
        incoming = std::move(broken);
        brokenUTF8 = incoming.toUtf8();
        shown = std::string_view(brokenUTF8.constData(), std::size_t(brokenUTF8.size()));
    }
    m_shown = std::make_shared<GapText>(m_editable ? GapText::withRoom(shown) : GapText(std::string(shown)));
    const QTextCursor before = m_editor->textCursor();
    const int anchor = before.anchor();
    const int position = before.position();
    m_applying = true;
    m_shownUnits = incoming.size();
    // A long text shown before is freed off the window's thread, not emptied in one turn.
    if (!m_editable && m_editor->document()->characterCount() > colourLimit) {
        const QSignalBlocker quiet(m_editor);
        freeOffThread(takeDocument());
    }
    // Replaced as one edit of the document, so the undo stack holds no empty step.
    m_editor->setPlainText(incoming);
    if (!m_softBreaks.empty()) {
        // The pieces' blocks marked in one edit outside the history (which setPlainText ended),
        // so that the document lays out only what comes on screen.
        QTextDocument* document = m_editor->document();
        const bool undo = document->isUndoRedoEnabled();
        document->setUndoRedoEnabled(false);
        QTextCursor edit(document);
        edit.beginEditBlock();
        for (int separator : m_softBreaks) {
            QTextCursor piece(document->findBlock(separator + 1));
            QTextBlockFormat format = piece.blockFormat();
            format.setProperty(continuesLine, true);
            piece.setBlockFormat(format);
        }
        edit.endEditBlock();
        document->setUndoRedoEnabled(undo);
    }
    m_applying = false;
    m_newStep = false;
    m_markedStep = m_editor->document()->availableUndoSteps();
    if (m_marks)
        m_marks->remember(static_cast<std::size_t>(m_markedStep));
    if (m_editable && std::max(anchor, position) <= incoming.size()) {
        QTextCursor cursor(m_editor->document());
        cursor.setPosition(anchor);
        cursor.setPosition(position, QTextCursor::KeepAnchor);
        m_editor->setTextCursor(cursor);
    }
}

void CodeTextView::setLongText(std::string text, QString shown)
{
    if (text == m_shown->str())
        return;
    if (m_editable || shown.size() <= colourLimit) {
        setText(text);
        return;
    }
    stopFilling();
    m_shown = std::make_shared<GapText>(std::move(text));
    m_joined.reset();
    m_softBreaks.clear();
    m_mayBreak = false;
    m_shownUnits = shown.size();
    {
        // Neither the emptying nor the highlighter's leaving is an edit of the user.
        const QSignalBlocker quiet(m_editor);
        m_applying = true;
        if (m_editor->document()->characterCount() > colourLimit)
            freeOffThread(takeDocument());   // a long text before: freed off the window's thread
        else
            m_editor->setPlainText(QString());
        // Above the colour limit nothing is coloured, and a highlighter would still visit
        // every line that goes in.
        if (m_highlighter->document())
            m_highlighter->setDocument(nullptr);
        m_applying = false;
        m_newStep = false;
    }
    m_filling = std::move(shown);
    m_fed = 0;
    // The first step shares its turn with the making of the view: a small one, grown from there.
    m_stepUnits = minimumStepUnits;
    m_unitCostNs = 0;
    m_announced.invalidate();
    if (!m_steps) {
        m_steps = new QTimer(this);
        m_steps->setInterval(0);
        connect(m_steps, &QTimer::timeout, this, &CodeTextView::fillStep);
    }
    // In a window on screen the view is laid out and painted empty first, so that a line of
    // thousands of characters is not laid out once for the view's first size and again for
    // its own, all in one turn; a view not on screen takes its first part at once.
    m_fillStarted.start();
    m_awaitingPaint = m_editor->window()->isVisible();
    if (!m_awaitingPaint)
        fillStep();
    if (isFilling())
        m_steps->start();
}

void CodeTextView::fillStep()
{
    // Each step adds whole lines (shown lines are short), as many as the last steps' cost per
    // unit says fit well inside a frame, and at most half as many again as the step before: the
    // document's cost per line varies with the machine, the lines and how much is in already,
    // and a single step too many is a stall the user sees.
    constexpr double stepBudgetNs = 5'000'000;
    if (m_awaitingPaint && !m_fillStarted.hasExpired(100))
        return;
    m_awaitingPaint = false;
    const qsizetype left = m_filling.size() - m_fed;
    if (left <= 0) {
        stopFilling();
        return;
    }
    qsizetype take = std::min(left, m_stepUnits);
    if (take < left) {
        const qsizetype lineEnd = m_filling.lastIndexOf(QLatin1Char('\n'), m_fed + take - 1);
        // A line longer than a step goes in whole when it is no longer than a shown line may
        // be: a piece of a line makes the document lay that whole line out again, each time.
        const qsizetype wholeLine = lineEnd >= m_fed ? -1 : m_filling.indexOf(QLatin1Char('\n'), m_fed + take);
        if (lineEnd >= m_fed)
            take = lineEnd + 1 - m_fed;
        else if (wholeLine >= 0 && wholeLine - m_fed < longestWholeLine)
            take = wholeLine + 1 - m_fed;
        else if (m_filling.at(m_fed + take - 1).isHighSurrogate())
            --take;
    }
    QElapsedTimer clock;
    clock.start();
    QTextDocument* document = m_editor->document();
    QTextCursor end(document);
    end.movePosition(QTextCursor::End);
    // The view hears of the text's growth with the first and last steps and every tenth of a
    // second between (a new fill starts with the clock unset).
    const bool announce = take == left || !m_announced.isValid() || m_announced.hasExpired(100);
    // What goes in below the screen needs no repaint, only the scroll bar's new length.
    const QScrollBar* bar = m_editor->verticalScrollBar();
    const bool endOnScreen = bar->value() >= bar->maximum() - 1;
    // The last text's document may have been freed on another thread since the last step.
    m_heapStretches.take();
    const auto append = [&] {
        const QSignalBlocker quiet(m_editor);
        const bool undo = document->isUndoRedoEnabled();
        document->setUndoRedoEnabled(false);
        m_applying = true;
        // The document copies the step's text: it needs no copy of its own.
        end.insertText(QString::fromRawData(m_filling.constData() + m_fed, take));
        m_applying = false;
        m_newStep = false;
        document->setUndoRedoEnabled(undo);
    };
    if (auto* layout = dynamic_cast<CodeDocumentLayout*>(document->documentLayout()))
        layout->appendQuietly(append, announce, endOnScreen);
    else
        append();
    if (announce)
        m_announced.start();
    if (m_fed == 0) {
        // The first lines are what shows until the user scrolls: they keep their shaped glyphs,
        // so the repaints while the rest goes in do not shape them again.
        for (QTextBlock block = document->firstBlock(); block.isValid(); block = block.next())
            block.layout()->setCacheEnabled(true);
    }
    m_fed += take;
    // The cost per unit rises at once with a dearer step and falls back slowly, so one cheap
    // step does not make the next one long.
    const double perUnit = double(clock.nsecsElapsed()) / double(take);
    m_unitCostNs = m_unitCostNs <= 0 ? perUnit : std::max(perUnit, (m_unitCostNs * 3 + perUnit) / 4);
    const auto fits = static_cast<qsizetype>(stepBudgetNs / std::max(m_unitCostNs, 1.0));
    m_stepUnits = std::clamp<qsizetype>(fits, minimumStepUnits, std::min<qsizetype>(m_stepUnits * 3 / 2, 1024 * 1024));
    if (!isFilling())
        stopFilling();
}

void CodeTextView::stopFilling()
{
    if (m_steps)
        m_steps->stop();
    m_filling = QString();
    m_fed = 0;
    m_heapStretches.release();
}

const std::string& CodeTextView::text() const
{
    // The shown text is kept with every edit and every setText(): no copy out of the document.
    return m_marks ? m_marks->exact() : m_joined ? m_joined->str() : m_shown->str();
}

std::size_t CodeTextView::textSize() const
{
    return m_marks ? m_marks->exact().size() : m_joined ? m_joined->size() : m_shown->size();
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
    m_highlighter->setTokens(std::move(tokens));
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

CodeFindBar::CodeFindBar(QPlainTextEdit* editor, std::function<std::shared_ptr<const std::string>()> text, QWidget* parent)
    : QWidget(parent)
    , m_editor(editor)
    , m_text(std::move(text))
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

namespace {

// The text as the document holds it: line breaks of any kind one separator, no-break spaces
// found as spaces (as the document's own find does).
QString searchable(const std::string& text)
{
    QString units = QString::fromStdString(text);
    units.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    units.replace(u'\r', u'\n');
    units.replace(QChar::Nbsp, u' ');
    return units;
}

struct Found {
    qsizetype at = -1;   // the match selected, -1 for none
    int total = 0;
    int current = 0;   // its place among all, from 1
};

// As QTextDocument::find from the caret `from`, ignoring case and wrapping around, and the
// count of all matches (none overlapping).
Found search(const QString& text, const QString& needle, qsizetype from, bool backwards)
{
    Found found;
    if (backwards) {
        if (from > 0)
            found.at = text.lastIndexOf(needle, from - 1, Qt::CaseInsensitive);
        if (found.at < 0)
            found.at = text.lastIndexOf(needle, -1, Qt::CaseInsensitive);
    } else {
        found.at = text.indexOf(needle, from, Qt::CaseInsensitive);
        if (found.at < 0)
            found.at = text.indexOf(needle, 0, Qt::CaseInsensitive);
    }
    for (qsizetype at = text.indexOf(needle, 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(needle, at + needle.size(), Qt::CaseInsensitive)) {
        ++found.total;
        if (at == found.at)
            found.current = found.total;
    }
    return found;
}

} // namespace

void CodeFindBar::searchLater(const QString& needle, bool backwards)
{
    const unsigned generation = ++m_generation;
    m_searching = true;
    const QTextCursor cursor = m_editor->textCursor();
    const qsizetype from = backwards ? cursor.selectionStart() : cursor.selectionEnd();
    std::shared_ptr<const std::string> text = m_text ? m_text() : std::make_shared<const std::string>();
    // The searchable form is made once per text, on the worker.
    QString searched = m_searchedFrom == text ? m_searchable : QString();
    QPointer<CodeFindBar> self(this);
    // On the global pool, which the application waits for before it ends.
    QThreadPool::globalInstance()->start([self, generation, text = std::move(text), searched = std::move(searched), needle, from, backwards]() mutable {
        if (searched.isNull())
            searched = searchable(*text);
        const Found found = search(searched, needle, from, backwards);
        QCoreApplication* app = QCoreApplication::instance();
        if (!app)
            return;   // the application has ended meanwhile
        QMetaObject::invokeMethod(
            app,
            [self, generation, found, length = needle.size(), text = std::weak_ptr<const std::string>(text), searched = std::move(searched)] {
                if (!self)
                    return;
                self->m_searchedFrom = text.lock();
                self->m_searchable = searched;
                if (self->m_generation != generation)
                    return;   // overtaken by a later key
                self->m_searching = false;
                QTextDocument* document = self->m_editor->document();
                // A match in what a long text has still to fill in is counted, not selected.
                if (found.at >= 0 && found.at + length <= document->characterCount() - 1) {
                    QTextCursor match(document);
                    match.setPosition(int(found.at));
                    match.setPosition(int(found.at + length), QTextCursor::KeepAnchor);
                    self->m_editor->setTextCursor(match);
                }
                self->showCount(found.total, found.current);
            },
            Qt::QueuedConnection);
    });
}

bool CodeFindBar::findNext(bool backwards)
{
    const QString needle = m_field->text();
    if (needle.isEmpty()) {
        ++m_generation;
        m_searching = false;
        updateCount();
        return false;
    }
    if (m_editor->document()->characterCount() - 1 > CodeTextView::colourLimit) {
        searchLater(needle, backwards);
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
    showCount(total, current);
}

void CodeFindBar::showCount(int total, int current)
{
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
