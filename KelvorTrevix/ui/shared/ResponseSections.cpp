/*
 * Builds the panes that show a response's headers, cookies and test results. Each pane puts what
 * it is given into an item model when it is made; delegates draw the header values, which wrap at
 * any character, and the test rows, which have several parts. A header table measures its rows
 * again when its width changes, and measuring and painting share one cache of line starts. The
 * test rows can be refilled later: a filter change goes through setFilter() to fill().
 * testBadgeBox() places a badge for both painting and paintedTexts(), which keeps the two in
 * agreement.
 */
#include <KelvorTrevix/ui/shared/ResponseSections.h>
#include <KelvorTrevix/ui/shared/KeyValueEditor.h>

#include <KelvorTrevix/model/shared/OutsideText.h>
#include <KelvorTrevix/ui/foundation/Clipboard.h>
#include <KelvorTrevix/ui/foundation/Icons.h>
#include <KelvorTrevix/ui/foundation/QtString.h>
#include <KelvorTrevix/ui/shared/EmptyNote.h>
#include <KelvorTrevix/ui/shared/PaintedTexts.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>

#include <QAbstractTableModel>
#include <QApplication>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QDateTime>
#include <QHeaderView>
#include <QTimer>
#include <QKeyEvent>
#include <QListView>
#include <QLocale>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>
#include <chrono>
#include <unordered_map>
#include <vector>

namespace KelvorTrevix::ui {

namespace {

// A header list as rows; DisplayRole is plain text in a view that never reads rich text.
class HeaderListModel : public QAbstractTableModel {
public:
    // The list is taken over here and nothing changes it later; WrapAnywhereDelegate relies on
    // that when it keeps line breaks by row number.
    HeaderListModel(std::vector<TrevixKit::HTTPHeader> headers, QObject* parent)
        : QAbstractTableModel(parent), m_headers(std::move(headers))
    {
    }
    // A cell has no children, so a valid parent gets no rows.
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(m_headers.size()); }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 2; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= int(m_headers.size()))
            return {};
        const auto& header = m_headers[std::size_t(index.row())];
        if (role == Qt::DisplayRole)
            return qString(visibleText(index.column() == 0 ? header.name : header.value));
        if (role == Qt::ToolTipRole)
            return toolTip(index.column() == 0 ? header.name : header.value);
        if (role == Qt::EditRole)   // what Copy copies: the exact characters
            return qString(index.column() == 0 ? header.name : header.value);
        if (role == Qt::FontRole) {
            // Names at medium weight; the monospaced face has no medium, so the next one up
            // shows it.
            QFont font = systemFont(12, index.column() == 0 ? QFont::DemiBold : QFont::Normal, true);
            return font;
        }
        // At the top, so that a name stays beside the first line of a value that wraps over many.
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignTop));
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal)
            return {};
        if (role == Qt::DisplayRole)
            return section == 0 ? QCoreApplication::translate("ResponseSections", "Key") : QCoreApplication::translate("ResponseSections", "Value");
        return {};
    }

private:
    // The cell shows the whole text already: a tooltip lays out one line of it, so a long one
    // (a cookie jar, a token) shows its beginning.
    static QString toolTip(const std::string& text)
    {
        // Counted in UTF-8 bytes, not in characters.
        constexpr std::size_t longest = 1000;
        if (text.size() <= longest)
            return qString(visibleText(text));
        std::size_t end = longest;
        // Bytes of the form 10xxxxxx continue a character. With a three-byte character at 998 to
        // 1000, the byte at 1000 continues it, so the end steps back to 998 and the whole
        // character is left out.
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            --end;   // not inside a character
        return qString(visibleText(text.substr(0, end))) + QStringLiteral("…");
    }

    std::vector<TrevixKit::HTTPHeader> m_headers;
};

// Header values are often one long token with nowhere to break a line (a cookie, a signed URL,
// a JWT): the value wraps wherever it must and is never cut short. A value of many lines (a
// cookie jar of 100 KB) is broken into lines here, once per width, and only the lines in sight
// are drawn: Qt's layout of the whole text on every measure and paint holds the window.
class WrapAnywhereDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The style draws the cell without its text, and the text goes on top: short ones through Qt's
    // own wrapping, long ones line by line from the starts linesOf() keeps.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem item(option);
        initStyleOption(&item, index);
        const QString text = item.text;
        // Without this the style would draw the text as well, on its own lines under the ones
        // drawn below.
        item.text.clear();
        const QWidget* widget = item.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
        // The selected text's colour differs between an active, an inactive and a disabled window,
        // so the group follows the item's state.
        const QPalette::ColorGroup group = !(item.state & QStyle::State_Enabled) ? QPalette::Disabled
                                           : (item.state & QStyle::State_Active)  ? QPalette::Active
                                                                                  : QPalette::Inactive;
        painter->save();
        painter->setClipRect(item.rect, Qt::IntersectClip);   // a row not measured yet keeps its text to itself
        painter->setFont(item.font);
        // A value is drawn in the secondary colour; a selected one in the selection's text colour.
        painter->setPen(item.state & QStyle::State_Selected ? item.palette.color(group, QPalette::HighlightedText)
                                                           : shadeColor(KelvorDesign::Shade::secondary, item.palette));
        const QRect area = room(item);
        // sizeHint() makes the same choice at the same length; if the two differed, a row's height
        // would be measured with one way of breaking lines and painted with another.
        if (text.size() < longText) {
            painter->drawText(area, int(item.displayAlignment) | wrapping, text);
        } else {
            const QFontMetrics metrics(item.font);
            const std::vector<qsizetype>& starts = linesOf(index, text, item.font, area.width());
            // The part of the text's area that is being repainted, which for a tall row can be a
            // small piece of it.
            const QRect seen = painter->clipBoundingRect().toAlignedRect().intersected(area);
            const int spacing = metrics.lineSpacing();
            const auto first = std::size_t(std::max(0, (seen.top() - area.top()) / std::max(spacing, 1)));
            for (std::size_t line = first; line < starts.size(); ++line) {
                const int top = area.top() + int(line) * spacing;
                if (top > seen.bottom())
                    break;
                // A line runs up to the start of the next one, and the last line to the end of the
                // text.
                const qsizetype end = line + 1 < starts.size() ? starts[line + 1] : text.size();
                // Drawing at a point places the baseline there, so the ascent is added to the
                // line's top.
                painter->drawText(QPoint(area.left(), top + metrics.ascent()), text.mid(starts[line], end - starts[line]));
            }
        }
        painter->restore();
    }

    // The height is the wrapped text's height plus the padding the style puts around a single
    // line. The width stays that of one line, as wrapping depends on the column's width and not on
    // this hint.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem item(option);
        initStyleOption(&item, index);
        const QFontMetrics metrics(item.font);
        const QRect text = room(item);
        if (item.text.size() >= longText) {
            // One line's height as the style gives it, without measuring the text.
            QStyleOptionViewItem probe(item);
            // Any one-line text will do: its height is wanted, and a single letter costs nothing
            // to lay out.
            probe.text = QStringLiteral("X");
            const QStyle* style = item.widget ? item.widget->style() : QApplication::style();
            const QSize oneLine = style->sizeFromContents(QStyle::CT_ItemViewItem, &probe, QSize(), item.widget);
            const auto lines = int(linesOf(index, item.text, item.font, text.width()).size());
            return {oneLine.width(), std::max(oneLine.height(), lines * metrics.lineSpacing() + oneLine.height() - metrics.height())};
        }
        const QSize oneLine = QStyledItemDelegate::sizeHint(option, index);
        // The rectangle is over a million pixels high so that the height doesn't limit the
        // measure, and at least 1 wide because a column can be narrower than its margins.
        const QRect needed = metrics.boundingRect(QRect(0, 0, std::max(text.width(), 1), 1 << 20), wrapping, item.text);
        return {oneLine.width(), std::max(oneLine.height(), needed.height() + oneLine.height() - metrics.height())};
    }

private:
    static constexpr int wrapping = Qt::TextWordWrap | Qt::TextWrapAnywhere;
    // From this many UTF-16 units on, a value is broken into lines here.
    static constexpr qsizetype longText = 2000;

    // The line starts of one row, with the width, text length and font they were worked out for; a
    // change in one of these makes them stale.
    struct Broken {
        int width = 0;
        qsizetype size = 0;
        QFont font;
        std::vector<qsizetype> starts;
    };

    static QRect room(const QStyleOptionViewItem& item)
    {
        const QStyle* style = item.widget ? item.widget->style() : QApplication::style();
        // The inset Qt's styles give an item's text, so values line up with text drawn by the
        // default delegate. Measuring and painting both take their width from here.
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, item.widget) + 1;
        return item.rect.adjusted(margin, 0, -margin, 0);
    }

    // Where each line of the text starts at this width: after the last space that fits, or
    // wherever the line is full when there is none; a character and its marks stay together.
    const std::vector<qsizetype>& linesOf(const QModelIndex& index, const QString& text, const QFont& font, int width) const
    {
        // The first call for a row makes an empty entry here; having no starts, it can't pass for
        // a finished one below.
        Broken& broken = m_broken[index.row()];
        // Comparing the length instead of the text is enough because the text of a row doesn't
        // change in this model, and it spares going through 100 KB at each paint.
        if (broken.width == width && broken.size == text.size() && broken.font == font && !broken.starts.empty())
            return broken.starts;
        // The first line starts at 0, so even an empty text has one line.
        broken = {width, text.size(), font, {0}};
        const QFontMetricsF metrics(font);
        // Widths of the ASCII characters met so far, -1 for one not measured yet. Long tokens are
        // mostly ASCII, so nearly all the measuring becomes a lookup.
        std::array<qreal, 128> ascii;
        ascii.fill(-1);
        const qreal room = std::max(width, 1);
        qreal x = 0;             // the line's width so far
        qsizetype lineStart = 0;
        qsizetype afterSpace = -1;   // where the line may break after a space
        qreal widthAtSpace = 0;
        for (qsizetype at = 0; at < text.size();) {
            // The step is a whole character: a surrogate pair counts as two units, and the marks
            // that follow are added. An e followed by a combining accent has length 2 and is
            // measured as one piece.
            qsizetype length = text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate() ? 2 : 1;
            while (at + length < text.size() && text[at + length].isMark())
                ++length;
            qreal advance;
            const char16_t unit = text[at].unicode();
            if (length == 1 && unit < 128) {
                if (ascii[unit] < 0)
                    ascii[unit] = metrics.horizontalAdvance(QChar(unit));
                advance = ascii[unit];
            } else {
                advance = metrics.horizontalAdvance(text.mid(at, length));
            }
            // Breaks at the last space first. With room for 10 units and characters 1 wide, "abc
            // defghijk" overflows at the j, index 10. The line then starts at 4, after the space,
            // and x goes from 10 to 6, the width of the letters carried over to it.
            if (x + advance > room && afterSpace > lineStart) {
                lineStart = afterSpace;
                x -= widthAtSpace;
                broken.starts.push_back(lineStart);
                afterSpace = -1;
            }
            // Tested again, as there may have been no space or the carried part may still be too
            // wide with this character. A character wider than the whole room stays alone on its
            // line: at equals lineStart there, and breaking again would add an empty line.
            if (x + advance > room && at > lineStart) {
                lineStart = at;
                x = 0;
                broken.starts.push_back(lineStart);
                afterSpace = -1;
            }
            x += advance;
            at += length;
            if (unit == u' ') {
                // The space belongs to the line it ends, so the break comes after it. widthAtSpace
                // includes the space, which makes the subtraction above leave exactly the part
                // that follows it.
                afterSpace = at;
                widthAtSpace = x;
            }
        }
        return broken.starts;
    }

    // Mutable because Qt's paint() and sizeHint() are const. The key is the row alone, so one
    // delegate may serve one column of one model; HeaderTable gives it the value column.
    mutable std::unordered_map<int, Broken> m_broken;
};

// A cookie list as seven text columns. The cells are formatted once, in the constructor, so a date
// keeps the form it had when the table was made.
class CookieModel : public QAbstractTableModel {
public:
    CookieModel(std::vector<TrevixKit::CookieInfo> cookies, QObject* parent)
        : QAbstractTableModel(parent), m_cookies(std::move(cookies))
    {
        // Handed to cookieCells(), which takes the way dates are written from its caller. The date
        // comes out in local time and in the short form of the default locale.
        const auto formatDate = [](std::chrono::system_clock::time_point when) {
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count();
            const QDateTime date = QDateTime::fromMSecsSinceEpoch(ms);
            return QLocale().toString(date, QLocale::ShortFormat).toStdString();
        };
        for (const auto& cookie : m_cookies) {
            auto cells = ResponsePaneText::cookieCells(cookie, formatDate);
            // A cookie without an expiry date ends with the session, so the fifth cell, under
            // "Expires", says so.
            if (!cookie.expires)
                cells[4] = QCoreApplication::translate("ResponseSections", "Session").toStdString();
            m_cells.push_back(cells);
        }
    }
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(m_cells.size()); }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 7; }
    // Both roles give the same text, so the tooltip shows in full what a narrow column cuts.
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
            return {};
        const std::string& cell = m_cells[std::size_t(index.row())][std::size_t(index.column())];
        // The last two cells hold "true" or another value as plain words; they are turned into
        // translated words here, while the others are shown as they came.
        const QString text = index.column() >= 5 ? (cell == "true" ? QCoreApplication::translate("ResponseSections", "true") : QCoreApplication::translate("ResponseSections", "false")) : qString(visibleText(cell));
        return text;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        // Marked for translation here and translated when asked for. The order must follow that of
        // the cells, and section runs from 0 to 6 as columnCount() gives it.
        static const char* const titles[] = {QT_TRANSLATE_NOOP("ResponseSections", "Name"),
                                             QT_TRANSLATE_NOOP("ResponseSections", "Value"),
                                             QT_TRANSLATE_NOOP("ResponseSections", "Domain"),
                                             QT_TRANSLATE_NOOP("ResponseSections", "Path"),
                                             QT_TRANSLATE_NOOP("ResponseSections", "Expires"),
                                             QT_TRANSLATE_NOOP("ResponseSections", "HttpOnly"),
                                             QT_TRANSLATE_NOOP("ResponseSections", "Secure")};
        return QCoreApplication::translate("ResponseSections", titles[section]);
    }

private:
    std::vector<TrevixKit::CookieInfo> m_cookies;
    // One entry for a cookie, in the cookies' order; rowCount() and data() read these.
    std::vector<std::array<std::string, 7>> m_cells;
};

// Both the painting and the measuring of a badge take the font from here, so the box fits the text
// drawn in it.
QFont testBadgeFont()
{
    QFont font = captionFont();
    font.setBold(true);
    return font;
}

// Where a result row drawn in `row` puts its badge.
QRect testBadgeBox(const QRect& row, const QFont& bodyFont, const QString& badge)
{
    // The same inset as in TestRowDelegate::paint(), where the name is placed; the two must change
    // together.
    const QRect area = row.adjusted(16, 4, -16, -4);
    const QFontMetrics body(bodyFont);
    const QFontMetrics badgeMetrics(testBadgeFont());
    // Puts the badge's text on the name's baseline. With ascents of 12 and 10 the box starts 0
    // below the area's top and its text 2 below that, so both baselines lie at 12. The text gets 6
    // of room on either side and 2 above and below.
    return {area.left(), area.top() + (body.ascent() - badgeMetrics.ascent()) - 2, badgeMetrics.horizontalAdvance(badge) + 12,
            badgeMetrics.height() + 4};
}

// The badge's fill from the shade the model gave its row (none: a skipped test's grey).
QColor testBadgeFill(const QVariant& shade, const QPalette& colours)
{
    if (!shade.isValid())
        return QColor(142, 142, 147);
    return shadeColor(static_cast<KelvorDesign::Shade>(shade.toInt()), colours);
}

KelvorDesign::Color designColor(const QColor& colour)
{
    // Drops the alpha byte, as the colour is built from red, green and blue: 0xFFFF3B30 becomes
    // 0xFF3B30.
    return KelvorDesign::Color::hex(colour.rgb() & 0xFFFFFF);
}

// The results list says where it drew each badge, so the checks over every screen measure it.
class TestResultsList : public QListView, public PaintedTexts {
public:
    using QListView::QListView;

    std::vector<KelvorDesign::PlacedText> paintedTexts() const override
    {
        std::vector<KelvorDesign::PlacedText> texts;
        // Tells the size and weight of the font really in use, which can differ from those asked
        // for.
        const QFontInfo info(testBadgeFont());
        for (int row = 0; row < model()->rowCount(); ++row) {
            const QModelIndex index = model()->index(row, 0);
            if (index.data(TestResultsView::kindRole).toInt() != TestResultsView::resultRow)
                continue;
            const QRect rect = visualRect(index);
            // Rows scrolled out of sight have a rectangle too, so they are left out here.
            if (!rect.intersects(viewport()->rect()))
                continue;
            const QString badge = index.data(TestResultsView::badgeRole).toString();
            // The row's rectangle and the list's font are what the delegate gets as its option, so
            // this is the box it paints.
            const QRect box = testBadgeBox(rect, font(), badge);
            const std::string text = badge.toStdString();
            texts.push_back({text, text, QFontMetricsF(testBadgeFont()).horizontalAdvance(badge), double(box.width()), {},
                             KelvorDesign::TextBox{box.x(), box.y(), box.width(), box.height(), double(info.pixelSize()), info.bold()}});
        }
        return texts;
    }
};

// A result row: the badge, the name over its message, and the message number at the end; an
// error row in red; a section title in semibold.
class TestRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The heights have to match the places paint() uses. With a body font 16 high and a caption
    // font 13 high, a result takes 24 and one with a message 39: less the inset of 4 above and
    // below, that leaves 31 for 16, a gap of 2, and 13.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int kind = index.data(TestResultsView::kindRole).toInt();
        const QFontMetrics body(option.font);
        const QFontMetrics caption(captionFont());
        int height = body.height() + 4;
        if (kind == TestResultsView::resultRow && !index.data(TestResultsView::messageRole).toString().isEmpty())
            height += 2 + caption.height();
        // The title is drawn at the bottom of its row, so this extra space shows above it and sets
        // the section apart.
        if (kind == TestResultsView::sectionRow)
            height += 6;
        return QSize(200, height + 4);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QPalette& colours = option.palette;
        const QRect area = option.rect.adjusted(16, 4, -16, -4);
        const int kind = index.data(TestResultsView::kindRole).toInt();
        const QString text = index.data(Qt::DisplayRole).toString();
        const QFontMetrics body(option.font);
        if (kind == TestResultsView::errorRow) {
            const QColor red = shadeColor(KelvorDesign::Shade::red, colours);
            // The icon is 14 wide and the text starts at 20, which leaves a gap of 6; the elided
            // width below gives up the same 20.
            Icons::icon("exclamationmark.octagon.fill").paint(painter, QRect(area.left(), area.top(), 14, body.height()));
            painter->setPen(red);
            painter->setFont(option.font);
            painter->drawText(area.adjusted(20, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                              body.elidedText(text, Qt::ElideRight, area.width() - 20));
        } else if (kind == TestResultsView::sectionRow) {
            QFont font = option.font;
            font.setWeight(QFont::DemiBold);
            painter->setFont(font);
            painter->setPen(shadeColor(KelvorDesign::Shade::secondary, colours));
            painter->drawText(area, Qt::AlignLeft | Qt::AlignBottom, text);
        } else {
            const QString badge = index.data(TestResultsView::badgeRole).toString();
            const QFont badgeFont = testBadgeFont();
            const QRect badgeBox = testBadgeBox(option.rect, option.font, badge);
            const QColor fill = testBadgeFill(index.data(TestResultsView::badgeShadeRole), colours);
            painter->setPen(Qt::NoPen);
            painter->setBrush(fill);
            painter->drawRoundedRect(badgeBox, 4, 4);
            // White fades on the dark palette's light green and red: the ink that reads on the fill.
            painter->setPen(qColor(KelvorDesign::inkOn(designColor(fill))));
            painter->setFont(badgeFont);
            painter->drawText(badgeBox, Qt::AlignCenter, badge);

            const QString number = index.data(TestResultsView::numberRole).toString();
            const QFontMetrics caption(captionFont());
            // The 8 is the gap between the name and the number; a row without a number gives that
            // room to the name.
            const int numberWidth = number.isEmpty() ? 0 : caption.horizontalAdvance(number) + 8;
            const int left = badgeBox.right() + 10;
            // In a row too narrow for badge and number the difference is negative, and the name
            // gets no width.
            const int width = std::max(0, area.right() - left - numberWidth);
            painter->setFont(option.font);
            painter->setPen(colours.color(QPalette::Text));
            painter->drawText(QRect(left, area.top(), width, body.height()), Qt::AlignLeft | Qt::AlignTop,
                              body.elidedText(text, Qt::ElideRight, width));
            const QString message = index.data(TestResultsView::messageRole).toString();
            // Set even when there is no message: the number below is drawn with the same font and
            // colour.
            painter->setFont(captionFont());
            painter->setPen(shadeColor(KelvorDesign::Shade::secondary, colours));
            if (!message.isEmpty())
                painter->drawText(QRect(left, area.top() + body.height() + 2, width, caption.height()), Qt::AlignLeft | Qt::AlignTop,
                                  caption.elidedText(message, Qt::ElideRight, width));
            if (!number.isEmpty())
                painter->drawText(QRect(area.right() - numberWidth, area.top(), numberWidth, body.height()),
                                  Qt::AlignRight | Qt::AlignVCenter, number);
        }
        painter->restore();
    }
};

// Lists show the pane's own background through them.
void clearBackground(QAbstractScrollArea* view)
{
    view->viewport()->setAutoFillBackground(false);
    view->setAutoFillBackground(false);
    QPalette colours = view->palette();
    // A view fills itself with the palette's Base colour, so it is made transparent besides
    // switching off the automatic filling.
    colours.setColor(QPalette::Base, Qt::transparent);
    view->setPalette(colours);
}

} // namespace

HeaderTable::HeaderTable(std::vector<TrevixKit::HTTPHeader> headers, QWidget* parent) : QTableView(parent)
{
    setObjectName(QStringLiteral("response.headerTable"));
    // The table is the model's parent and deletes it with itself.
    setModel(new HeaderListModel(std::move(headers), this));
    setShowGrid(false);
    clearBackground(this);
    setSortingEnabled(false);
    // With word wrap on, the table measures a row against the column's width, which the delegate
    // needs to count its lines.
    setWordWrap(true);
    // Values alone need breaking inside a word; the names keep the default delegate.
    setItemDelegateForColumn(1, new WrapAnywhereDelegate(this));
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalHeader()->hide();
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setSectionResizeMode(0, QHeaderView::Interactive);
    // The value column takes the width the names leave, so there is nothing to scroll sideways to.
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setSectionsClickable(false);
    // The same title band as the key/value editors'.
    styleHeaderBand(horizontalHeader(), true);
    // The value column's width settles after the band is styled: its rows are measured again.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section) {
        // When the name column changes, the stretched value column changes as well and sends its
        // own signal, so that one is enough.
        if (section != 1)
            return;
        // Waits for the event loop, so the rows are measured after the header has finished its
        // layout and not in the middle of it. With the table as context, the call is dropped if
        // the table is deleted first.
        QTimer::singleShot(0, this, [this] {
            const int rows = std::min(model()->rowCount(), 500);
            for (int row = 0; row < rows; ++row)
                resizeRowToContents(row);
        });
    });
    resizeColumnToContents(0);
    // Measured after the model is set. A widest name of 200 gets a column of 216; one of 400 stops
    // at 320, so that long names leave room for the values.
    setColumnWidth(0, std::min(columnWidth(0) + 16, 320));
    // As tall as its rows while there is room, scrolling beyond.
    setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
}

void HeaderTable::resizeEvent(QResizeEvent* event)
{
    // Comes first so that the columns have their new widths when the rows are measured below.
    QTableView::resizeEvent(event);
    // Long values wrap in the value column; measuring every row is bounded to the first ones.
    const int rows = std::min(model()->rowCount(), 500);
    // Rows from the 501st on keep the height they have, and paint() clips their text to it.
    for (int row = 0; row < rows; ++row)
        resizeRowToContents(row);
}

void HeaderTable::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        QStringList lines;
        std::vector<int> rows;
        // A row with both cells selected appears twice, and the order is that of the selection:
        // rows 2 and 0 give 2, 2, 0, 0. Sorting and removing repeats leaves 0, 2, so the lines
        // come out in the table's order.
        for (const QModelIndex& index : selectionModel()->selectedIndexes())
            rows.push_back(index.row());
        std::sort(rows.begin(), rows.end());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        // The whole header is copied even when one of its cells is selected, as name, colon and
        // value.
        for (int row : rows)
            lines << model()->index(row, 0).data(Qt::EditRole).toString() + QStringLiteral(": ") + model()->index(row, 1).data(Qt::EditRole).toString();
        Clipboard::copyText(lines.join(QLatin1Char('\n')).toStdString(), false);
        // Qt's own handling of the copy key would put the current cell's shown text on the
        // clipboard over these lines.
        return;
    }
    QTableView::keyPressEvent(event);
}

HeadersPane::HeadersPane(const TrevixKit::HTTPResponse& response, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("response.headers"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(14);
    // The tables take the lists by value, so the response needn't outlive the pane.
    m_received = new HeaderTable(response.headers, this);
    column->addWidget(m_received);

    auto* toggle = new QToolButton(this);
    toggle->setObjectName(QStringLiteral("response.sentHeaders"));
    toggle->setCheckable(true);
    toggle->setAutoRaise(true);
    toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toggle->setArrowType(Qt::RightArrow);
    toggle->setText(QCoreApplication::translate("ResponseSections", "Request headers as sent (%1)").arg(qsizetype(response.sentHeaders.size())));
    QFont font = toggle->font();
    font.setWeight(QFont::DemiBold);
    toggle->setFont(font);
    column->addWidget(toggle, 0, Qt::AlignLeft);
    m_toggle = toggle;

    m_sent = new HeaderTable(response.sentHeaders, this);
    // Replaces the name the table gave itself in its constructor, so the two tables can be told
    // apart.
    m_sent->setObjectName(QStringLiteral("response.sentHeaderTable"));
    // Starts closed, in step with the unchecked button and its right arrow; toggled() changes the
    // arrow and the table together from then on.
    m_sent->hide();
    column->addWidget(m_sent);
    // Takes the spare height, so the tables stay at the top of the pane.
    column->addStretch(1);
    connect(toggle, &QToolButton::toggled, this, [this, toggle](bool open) {
        toggle->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        m_sent->setVisible(open);
    });
}

CookiesTable::CookiesTable(std::vector<TrevixKit::CookieInfo> cookies, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("response.cookies"));
    auto* column = new QVBoxLayout(this);
    if (cookies.empty()) {
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(new EmptyNote("list.bullet.rectangle", QCoreApplication::translate("ResponseSections", "No cookies"), QCoreApplication::translate("ResponseSections", "The response didn’t set any cookies."), this));
        // No table is made for an empty list; the note fills the pane.
        return;
    }
    m_table = new QTableView(this);
    m_table->setModel(new CookieModel(std::move(cookies), m_table));
    m_table->setSortingEnabled(false);
    clearBackground(m_table);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setFrameShape(QFrame::NoFrame);
    // As the headers beside it: inset from the pane's edges, a title band, no grid.
    column->setContentsMargins(16, 16, 16, 16);
    m_table->setShowGrid(false);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_table->horizontalHeader()->setSectionsClickable(false);
    styleHeaderBand(m_table->horizontalHeader(), true);
    m_table->resizeColumnsToContents();
    // Leaves out the last column, which stretches. The first six get 16 more than their contents
    // and at most 320, so a long value doesn't push the others away.
    for (int section = 0; section + 1 < m_table->model()->columnCount(); ++section)
        m_table->setColumnWidth(section, std::min(m_table->columnWidth(section) + 16, 320));
    column->addWidget(m_table);
}

TestResultsView::TestResultsView(std::vector<TrevixKit::TestResult> tests, std::vector<std::string> errors, QString emptyMessage,
                                 QWidget* parent)
    : QWidget(parent), m_tests(std::move(tests)), m_errors(std::move(errors))
{
    setObjectName(QStringLiteral("response.tests"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (m_tests.empty() && m_errors.empty()) {
        column->addWidget(new EmptyNote("checkmark.seal", QCoreApplication::translate("ResponseSections", "No tests"), emptyMessage, this));
        // Without tests and errors there are no filter buttons, list or model; filterButton() and
        // fill() check for that.
        return;
    }
    auto* pickerRow = new QHBoxLayout;
    pickerRow->setContentsMargins(16, 8, 16, 8);
    pickerRow->setSpacing(0);
    // A button group is exclusive by default, so checking one filter unchecks the one before.
    auto* group = new QButtonGroup(this);
    // filterButton() looks a button up by its filter's numeric value, so allTestFilters has to
    // list the filters in the order of their values.
    for (auto filter : ResponsePaneText::allTestFilters) {
        QString title;
        switch (filter) {
        case ResponsePaneText::TestFilter::all:
            title = QCoreApplication::translate("ResponseSections", "All");
            break;
        case ResponsePaneText::TestFilter::passed:
            title = QCoreApplication::translate("ResponseSections", "Passed");
            break;
        case ResponsePaneText::TestFilter::skipped:
            title = QCoreApplication::translate("ResponseSections", "Skipped");
            break;
        case ResponsePaneText::TestFilter::failed:
            title = QCoreApplication::translate("ResponseSections", "Failed");
            break;
        }
        auto* button = new QToolButton(this);
        button->setText(title);
        button->setCheckable(true);
        button->setChecked(filter == m_filter);
        button->setObjectName(QStringLiteral("tests.filter.") + QLatin1String(ResponsePaneText::rawValue(filter)));
        group->addButton(button);
        pickerRow->addWidget(button);
        m_filterButtons.push_back(button);
        // clicked() comes from the user and not from setChecked(), so setFilter() can check the
        // button without being called again.
        connect(button, &QToolButton::clicked, this, [this, filter] { setFilter(filter); });
    }
    pickerRow->addStretch(1);
    column->addLayout(pickerRow);

    m_list = new TestResultsList(this);
    m_list->setObjectName(QStringLiteral("tests.list"));
    m_list->setFrameShape(QFrame::NoFrame);
    clearBackground(m_list);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The rows differ in height with their kind and message, so the list has to ask for the size
    // of each.
    m_list->setUniformItemSizes(false);
    m_list->setItemDelegate(new TestRowDelegate(m_list));
    m_model = new QStandardItemModel(m_list);
    m_list->setModel(m_model);
    column->addWidget(m_list, 1);
    // Comes last, as it needs the model, which is filled for the first time here.
    fill();
}

QAbstractButton* TestResultsView::filterButton(ResponsePaneText::TestFilter filter) const
{
    return m_filterButtons.empty() ? nullptr : m_filterButtons.at(static_cast<std::size_t>(filter));
}

void TestResultsView::setFilter(ResponsePaneText::TestFilter filter)
{
    // Done before the comparison, so a call from code also leaves the right button checked.
    if (auto* button = filterButton(filter))
        button->setChecked(true);
    if (filter == m_filter)
        return;
    m_filter = filter;
    fill();
}

// Rebuilds the rows from the stored results: errors first, then the sections the filter leaves.
// The roles set here are what TestRowDelegate and paintedTexts() read.
void TestResultsView::fill()
{
    if (!m_model)
        return;
    m_model->clear();
    // Errors belong to no filter, so they stay in the list whichever one is chosen.
    for (const auto& error : m_errors) {
        auto* item = new QStandardItem(qString(error));
        item->setData(errorRow, kindRole);
        item->setToolTip(plainToolTip(qString(error)));
        m_model->appendRow(item);
    }
    for (const auto& section : ResponsePaneText::testSections(m_tests, m_filter)) {
        // Results of a section without listen follow with no title row above them.
        if (section.listen) {
            auto* header = new QStandardItem(qString(section.title));
            header->setData(sectionRow, kindRole);
            m_model->appendRow(header);
        }
        for (const auto& result : section.results) {
            auto* item = new QStandardItem(qString(result.name));
            item->setData(resultRow, kindRole);
            item->setData(qString(ResponsePaneText::badgeText(result)), badgeRole);
            // Without a shade the role stays unset, which testBadgeFill() turns into its grey.
            if (const auto shade = ResponsePaneText::badgeShade(result))
                item->setData(static_cast<int>(*shade), badgeShadeRole);
            // A role left unset reads back as an empty string: the delegate then plans one line of
            // text instead of two, and for the number reserves no width.
            if (result.message)
                item->setData(qString(*result.message), messageRole);
            if (result.messageNumber)
                item->setData(QCoreApplication::translate("ResponseSections", "message %1").arg(*result.messageNumber), numberRole);
            // The row cuts a long name or message to its width, so the tooltip holds both in full,
            // on separate lines.
            item->setToolTip(plainToolTip(result.message ? qString(result.name + "\n" + *result.message) : qString(result.name)));
            m_model->appendRow(item);
        }
    }
}

} // namespace KelvorTrevix::ui
