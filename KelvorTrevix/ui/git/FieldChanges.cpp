/*
 * Shows what changed in an item, as a card with one row for each changed field, and supplies the
 * divider and page header used around such content. A card starts with a spinner; setChanges then
 * replaces its body with rows, a note or an error. A row shows a line diff if the change has
 * lines, and otherwise the old and new values as tinted pills. The diff view keeps one text block
 * per diff line, so a block's number finds its line when the tints are painted.
 */
#include <KelvorTrevix/ui/git/FieldChanges.h>

#include <KelvorTrevix/model/git/GitPanelTexts.h>
#include <KelvorTrevix/ui/git/GitText.h>
#include <KelvorTrevix/ui/git/GitToolbar.h>
#include <KelvorTrevix/ui/shared/ChangeLetter.h>
#include <KelvorTrevix/ui/shared/GitSheet.h>
#include <KelvorTrevix/ui/shared/SymbolView.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPaintEvent>
#include <QPainterPath>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextBlock>
#include <QVBoxLayout>

namespace KelvorTrevix::ui {

namespace {

using LineKind = TrevixKit::DiffLine::Kind;
using KelvorDesign::Shade;

// Works on its own copy of the colour, so the caller's stays opaque; alpha runs from 0 to 1.
QColor withAlpha(QColor colour, qreal alpha)
{
    colour.setAlphaF(alpha);
    return colour;
}

QFont monoCallout()
{
    return systemFont(12, QFont::Normal, true);
}

// A value on a tinted pill; the old one struck out.
QLabel* pill(const std::string& value, bool old)
{
    // An empty value becomes a space, so its pill keeps a visible width.
    auto* label = plainLabel(QString::fromStdString(value.empty() ? std::string(" ") : value));
    label->setObjectName(old ? QStringLiteral("field.before") : QStringLiteral("field.after"));
    QFont font = monoCallout();
    font.setStrikeOut(old);
    label->setFont(font);
    // A long value wraps over the row's width; a short one keeps its own width.
    label->setWordWrap(value.size() > 60 || value.find('\n') != std::string::npos);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setContentsMargins(4, 1, 4, 1);
    const QColor tint = withAlpha(shadeColor(old ? Shade::red : Shade::green, label->palette()), old ? 0.12 : 0.14);
    // HexArgb keeps the alpha in the colour's name; the plain form would give an opaque
    // background. The old value also gets a text colour chosen against the tint, while the new one
    // keeps the default.
    label->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 3px; %2 }")
                             .arg(tint.name(QColor::HexArgb), old ? QStringLiteral("color: %1;").arg(inkOnWash(shadeColor(Shade::red, label->palette()), tint, label->palette()).name())
                                                                  : QString()));
    return label;
}

} // namespace

DiffLinesView::DiffLinesView(const std::vector<TrevixKit::DiffLine>& lines, QWidget* parent) : QPlainTextEdit(parent), m_lines(lines)
{
    setObjectName(QStringLiteral("diff.lines"));
    setReadOnly(true);
    setFrameShape(QFrame::NoFrame);
    // Up to visibleLines the view is sized to hold all its text and needs no scroll bar; above
    // that its height is fixed and it scrolls.
    setVerticalScrollBarPolicy(lines.size() > std::size_t(visibleLines) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setFont(monoCallout());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QString text;
    text.reserve(static_cast<qsizetype>(lines.size()) * 24);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto& line = lines[i];
        // Newlines go between the lines and not after the last, which would add an empty block.
        // Block i then matches m_lines[i], as tint and paintEvent expect, provided that no line's
        // text contains a newline itself.
        if (i)
            text += QChar('\n');
        const std::string prefix = GitPageTexts::linePrefix(line.kind);
        // An empty prefix becomes a space, so the text starts in the same column on every line
        // with a prefix of up to one character. An empty line without a prefix ends up as three
        // spaces.
        text += QString::fromStdString(prefix.empty() ? std::string(" ") : prefix) + QStringLiteral(" ")
                + QString::fromStdString(line.text.empty() ? std::string(" ") : line.text);
    }
    setPlainText(text);
    // With no fill of its own, the view lets the card's background show around the tints.
    viewport()->setAutoFillBackground(false);
    tint();
}

void DiffLinesView::tint()
{
    // Only the few gap lines take a text colour; the tints of added and removed lines are
    // painted per visible line (paintEvent), so a long body costs nothing before it shows.
    const QColor dim = shadeColor(Shade::secondary, palette());
    QTextBlock block = document()->firstBlock();
    for (const auto& line : m_lines) {
        if (!block.isValid())
            break;
        if (line.isGap) {
            QTextCursor cursor(block);
            cursor.select(QTextCursor::BlockUnderCursor);
            QTextCharFormat format;
            format.setForeground(dim);
            // Merging changes the text colour alone and keeps the rest of the format. The colour
            // is stored in the document, so changeEvent runs this again when the palette changes.
            cursor.mergeCharFormat(format);
        }
        block = block.next();
    }
}

void DiffLinesView::paintEvent(QPaintEvent* event)
{
    {
        // The inner scope ends this painter before the base class opens its own on the same
        // viewport, since a widget can have one active painter at a time. The base call comes last
        // so that the text is drawn over the tints.
        QPainter painter(viewport());
        const QRect area = event->rect();
        const QColor added = withAlpha(shadeColor(Shade::green, palette()), 0.14);
        const QColor removed = withAlpha(shadeColor(Shade::red, palette()), 0.12);
        const QPointF offset = contentOffset();
        for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
            const QRectF bounds = blockBoundingGeometry(block).translated(offset);
            // Blocks run from top to bottom, so the first one below the area to repaint ends the
            // loop. A wrapped line is still one block, and its tint covers all its rows.
            if (bounds.top() > area.bottom())
                break;
            const auto index = static_cast<std::size_t>(block.blockNumber());
            if (bounds.bottom() < area.top() || index >= m_lines.size() || m_lines[index].isGap)
                continue;
            if (m_lines[index].kind == LineKind::added)
                painter.fillRect(QRectF(0, bounds.top(), viewport()->width(), bounds.height()), added);
            else if (m_lines[index].kind == LineKind::removed)
                painter.fillRect(QRectF(0, bounds.top(), viewport()->width(), bounds.height()), removed);
        }
    }
    QPlainTextEdit::paintEvent(event);
}

void DiffLinesView::changeEvent(QEvent* event)
{
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        tint();
}

void DiffLinesView::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    // Wrapping follows the width: the height it needs changes with it.
    if (width() != m_width) {
        m_width = width();
        updateGeometry();
    }
}

QSize DiffLinesView::sizeHint() const
{
    const int margins = 2 * static_cast<int>(document()->documentMargin()) + 2;
    const int lines = std::max(1, document()->blockCount());
    // A long diff takes a fixed height whatever its lines wrap to: nothing to lay out for it.
    if (lines > visibleLines)
        return {200, visibleLines * fontMetrics().lineSpacing() + margins};
    // Wrapped lines make a block taller; without a width yet, one line per block.
    int height = 0;
    // A plain text document measures its height in lines, not pixels, hence the multiplication.
    // Five blocks with one wrapped onto a second row give 6; at a line spacing of 16 that is 96,
    // plus 10 for margins when the document margin is 4, so 106.
    if (width() > 0 && document()->documentLayout())
        height = static_cast<int>(document()->size().height() * fontMetrics().lineSpacing());
    if (height <= 0)
        height = lines * fontMetrics().lineSpacing();
    return {200, height + margins};
}

FieldChangeRow::FieldChangeRow(const TrevixKit::FieldChange& change, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("field.change"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 6, 0, 6);
    row->setSpacing(12);
    auto* label = plainLabel(QString::fromStdString(change.label));
    label->setObjectName(QStringLiteral("field.label"));
    label->setFont(calloutFont());
    label->setWordWrap(true);
    label->setFixedWidth(170);
    setShade(label, Shade::secondary);
    row->addWidget(label, 0, Qt::AlignTop);
    auto* values = new QVBoxLayout;
    values->setSpacing(3);
    // A line diff takes precedence over the before and after values. A change with neither lines
    // nor values to show leaves just the field's name.
    if (!change.lines.empty()) {
        values->addWidget(new DiffLinesView(change.lines));
    } else if (GitPageTexts::showsValues(change)) {
        const auto add = [values](QLabel* label) {
            // An aligned widget gets its preferred width and no more, which suits a short pill. A
            // wrapping one is added without alignment so that it can use the full width.
            if (label->wordWrap())
                values->addWidget(label);
            else
                values->addWidget(label, 0, Qt::AlignLeft);
        };
        if (change.before)
            add(pill(*change.before, true));
        if (change.after)
            add(pill(*change.after, false));
    }
    values->addStretch(1);
    row->addLayout(values, 1);
}

ItemChangesCard::ItemChangesCard(std::optional<TrevixKit::GitChange::Kind> letter, const std::string& symbol, const QString& name,
                                 const QString& place, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("item.changes"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(12, 8, 12, 8);
    header->setSpacing(8);
    if (letter)
        header->addWidget(new ChangeLetter(*letter));
    header->addWidget(new SymbolView(symbol, 16, Shade::accent));
    auto* title = plainLabel(name);
    QFont semibold = font();
    semibold.setWeight(QFont::DemiBold);
    title->setFont(semibold);
    header->addWidget(title);
    auto* where = plainLabel(place);
    where->setObjectName(QStringLiteral("item.place"));
    where->setFont(captionFont());
    setShade(where, Shade::secondary);
    where->setMinimumWidth(0);
    where->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Cut at the head: the end of the place names the item's folder.
    where->setText(where->fontMetrics().elidedText(place, Qt::ElideLeft, 400));
    where->setToolTip(place);
    header->addWidget(where, 1);
    column->addLayout(header);
    column->addWidget(gitDivider());
    m_body = new QVBoxLayout;
    m_body->setContentsMargins(12, 0, 12, 0);
    m_body->setSpacing(0);
    column->addLayout(m_body);
    // Starts in the loading state; m_body has to exist by now because setChanges fills it.
    setChanges(std::nullopt);
}

void ItemChangesCard::setChanges(const std::optional<std::vector<TrevixKit::FieldChange>>& changes, bool failed)
{
    // The old content is deleted at once, not deferred, so this must not be called from a handler
    // of a widget inside the body. The widget is read from its item before the item itself goes.
    while (auto* item = m_body->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const auto note = [this](const QString& text) {
        auto* label = plainLabel(text);
        label->setObjectName(QStringLiteral("item.note"));
        label->setFont(calloutFont());
        label->setWordWrap(true);
        label->setContentsMargins(0, 6, 0, 6);
        setShade(label, Shade::secondary);
        m_body->addWidget(label);
    };
    // A failure is tested first and wins over any changes passed along. After it, no value means
    // still loading, while an empty list means the comparison is done and found no field to show.
    if (failed) {
        note(GitText::tr("Couldn’t read this version."));
    } else if (!changes) {
        auto* spinner = new Spinner;
        spinner->setObjectName(QStringLiteral("item.loading"));
        auto* holder = new QWidget;
        auto* row = new QHBoxLayout(holder);
        row->setContentsMargins(0, 6, 0, 6);
        row->addWidget(spinner);
        row->addStretch(1);
        m_body->addWidget(holder);
    } else if (changes->empty()) {
        note(GitText::tr("No field changed: only how the file is written."));
    } else {
        bool first = true;
        for (const auto& change : *changes) {
            if (!first) {
                m_body->addWidget(gitDivider());
            }
            first = false;
            m_body->addWidget(new FieldChangeRow(change));
        }
    }
}

void ItemChangesCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Half a pixel in, the 1 pixel border falls wholly inside the widget.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    painter.fillPath(path, textBackgroundColor(palette()));
    painter.setPen(QPen(separatorColor(palette()), 1));
    painter.drawPath(path);
}

// The rule has no parent yet; adding it to a layout gives it an owner. It reads its colour from
// the palette at each paint, so it follows a change of theme.
QWidget* gitDivider()
{
    struct Rule final : QWidget {
        Rule() { setFixedHeight(1); setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed); }
        void paintEvent(QPaintEvent*) override
        {
            QPainter painter(this);
            painter.fillRect(rect(), separatorColor(palette()));
        }
    };
    return new Rule;
}

// Returned without a parent as well, for the caller to place. Title and message both wrap, so long
// texts grow downwards instead of widening the page.
QWidget* gitPageHeader(const QString& title, const QString& message)
{
    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("git.pageHeader"));
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* heading = plainLabel(title);
    heading->setObjectName(QStringLiteral("page.title"));
    heading->setFont(systemFont(15, QFont::DemiBold));
    heading->setWordWrap(true);
    column->addWidget(heading);
    auto* sentence = plainLabel(message);
    sentence->setObjectName(QStringLiteral("page.message"));
    sentence->setWordWrap(true);
    setShade(sentence, Shade::secondary);
    column->addWidget(sentence);
    return header;
}

} // namespace KelvorTrevix::ui
