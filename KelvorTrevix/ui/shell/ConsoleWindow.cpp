#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/ui/foundation/Clipboard.h>
#include <KelvorTrevix/ui/foundation/Icons.h>
#include <KelvorTrevix/ui/foundation/Observe.h>
#include <KelvorTrevix/ui/shared/EmptyNote.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>
#include <KelvorTrevix/ui/shell/ConsoleWindow.h>

#include <QAbstractTextDocumentLayout>
#include <QDateTime>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QPaintEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStaticText>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTextLayout>
#include <QTextOption>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <map>
#include <unordered_map>

namespace KelvorTrevix::ui {
namespace {

using TrevixKit::ConsoleLine;

constexpr int rowPadding = 3;
constexpr int sidePadding = 10;
constexpr int gap = 8;
constexpr int symbolWidth = 14;
constexpr int frameMs = 16;

// The locale's time with seconds, without the date.
const QString& consoleTimeFormat()
{
    static const QString format = [] {
        QString text = QLocale().timeFormat(QLocale::ShortFormat);
        if (!text.contains(QLatin1Char('s'))) {
            const qsizetype minutes = text.lastIndexOf(QStringLiteral("mm"));
            if (minutes >= 0)
                text.insert(minutes + 2, QStringLiteral(":ss"));
        }
        return text;
    }();
    return format;
}

QString consoleTime(std::chrono::system_clock::time_point date)
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count();
    return QLocale().toString(QDateTime::fromMSecsSinceEpoch(ms).time(), consoleTimeFormat());
}

// A row: the time in the tertiary colour, the level's symbol in its colour in a 14-wide frame,
// and the message wrapped over as many lines as it needs. Heights are kept per line and width,
// so a new row measures only itself.
class ConsoleLineDelegate : public QStyledItemDelegate {
public:
    ConsoleLineDelegate(QListView* view, const ConsoleListModel* lines)
        : QStyledItemDelegate(view)
        , m_view(view)
        , m_lines(lines)
        , m_font(systemFont(12, QFont::Normal, true))
        , m_metrics(m_font)
    {
        m_timeWidth = m_metrics.horizontalAdvance(consoleTime(std::chrono::system_clock::now()));
    }

    const QFont& font() const { return m_font; }

    QRect messageRect(const QRect& row) const
    {
        const int left = row.left() + sidePadding + m_timeWidth + gap + symbolWidth + gap;
        return QRect(left, row.top() + rowPadding, std::max(10, row.right() - sidePadding - left), row.height() - 2 * rowPadding);
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        const int width = m_view->viewport()->width();
        const int height = heightOf(m_lines->line(index.row()), messageWidth());
        return QSize(width, height + 2 * rowPadding);
    }

    // The width messages wrap at in the list as it is now.
    int messageWidth() const { return messageRect(QRect(0, 0, m_view->viewport()->width(), 0)).width(); }
    // The message fits on one line at that width.
    bool isOneLine(const ConsoleLine& line, int width) const { return heightOf(line, width) == m_metrics.height(); }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem base = option;
        initStyleOption(&base, index);
        base.text.clear();
        base.icon = QIcon();
        // The selection and hover backgrounds of the platform's list.
        m_view->style()->drawPrimitive(QStyle::PE_PanelItemViewItem, &base, painter, m_view);

        const ConsoleLine& line = m_lines->line(index.row());
        const QRect row = option.rect;
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette& palette = option.palette;
        const QRect message = messageRect(row);
        const Texts& texts = textsOf(line, message.width());
        painter->save();
        painter->setFont(m_font);
        const int top = row.top() + rowPadding;

        QColor timeColour = selected ? palette.color(QPalette::HighlightedText) : shadeColor(KelvorDesign::Shade::tertiary, palette);
        painter->setPen(timeColour);
        painter->drawStaticText(QPoint(row.left() + sidePadding, top), texts.time);

        const ConsoleLevelLook look = consoleLevelLook(line.level);
        const int symbolSize = std::min(symbolWidth, m_metrics.height());
        const QRect symbol(row.left() + sidePadding + m_timeWidth + gap, row.top() + rowPadding + (m_metrics.height() - symbolSize) / 2,
                           symbolWidth, symbolSize);
        painter->drawPixmap(symbol.topLeft() + QPoint((symbolWidth - symbolSize) / 2, 0),
                            tinted(look.symbol, shadeColor(look.shade, palette), symbolSize, painter->device()->devicePixelRatioF()));

        painter->setPen(selected ? palette.color(QPalette::HighlightedText) : palette.color(QPalette::Text));
        painter->setClipRect(message, Qt::IntersectClip);
        painter->drawStaticText(message.topLeft(), texts.message);
        painter->restore();
    }

    // Only the message can be selected: a read-only text over the message's place.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        auto* editor = new QPlainTextEdit(parent);
        editor->setObjectName(QStringLiteral("console.message"));
        editor->setReadOnly(true);
        editor->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        editor->setFrameShape(QFrame::NoFrame);
        editor->setFont(m_font);
        editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        editor->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        editor->document()->setDocumentMargin(0);
        editor->setPlainText(QString::fromStdString(m_lines->line(index.row()).message));
        editor->selectAll();
        return editor;
    }
    void setEditorData(QWidget*, const QModelIndex&) const override {}
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        editor->setGeometry(messageRect(option.rect));
    }

private:
    // A row's time and message laid out once, so that a repaint (every row moves when a full
    // console takes a line) only draws glyphs.
    struct Texts {
        QStaticText time;
        QStaticText message;
        int width = -1;
    };

    const Texts& textsOf(const ConsoleLine& line, int messageWidth) const
    {
        // Only the rows on screen are painted: the texts of rows scrolled away or gone are
        // dropped together now and then, and the few shown are laid out again.
        if (m_texts.size() > textsKept && !m_texts.contains(line.id))
            m_texts.clear();
        auto [found, added] = m_texts.try_emplace(line.id);
        Texts& texts = found->second;
        if (added) {
            texts.time = plainText(consoleTime(line.date));
            // A laid-out text breaks lines only at the Unicode separator, as the row measures.
            texts.message = plainText(QString::fromStdString(line.message).replace(QLatin1Char('\n'), QChar::LineSeparator));
            QTextOption wrapping(Qt::AlignLeft | Qt::AlignTop);
            // Lines break between words, and inside a word only when it is longer than the line.
            wrapping.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            texts.message.setTextOption(wrapping);
        }
        if (texts.width != messageWidth) {
            texts.width = messageWidth;
            texts.message.setTextWidth(messageWidth);
        }
        return texts;
    }

    QStaticText plainText(const QString& text) const
    {
        QStaticText made;
        made.setTextFormat(Qt::PlainText);
        made.setText(text);
        return made;
    }

    int heightOf(const ConsoleLine& line, int messageWidth) const
    {
        auto& cached = m_heights[line.id];
        if (cached.first != messageWidth) {
            cached.first = messageWidth;
            cached.second = messageHeight(QString::fromStdString(line.message), messageWidth);
        }
        const int height = cached.second;
        if (m_heights.size() > 3 * AppModel::consoleLimit)
            prune();
        return height;
    }

    int messageHeight(const QString& message, int width) const
    {
        if (fitsForSure(message, width))
            return m_metrics.height();
        if (!message.contains(QLatin1Char('\n')) && m_metrics.horizontalAdvance(message) <= width)
            return m_metrics.height();
        // Laid out as the row paints it: QFontMetrics' flags can't ask for breaks between words
        // that fall back to anywhere inside a word longer than the line.
        QTextLayout layout(QString(message).replace(QLatin1Char('\n'), QChar::LineSeparator), m_font);
        QTextOption wrapping(Qt::AlignLeft | Qt::AlignTop);
        wrapping.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(wrapping);
        qreal height = 0;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            line.setPosition(QPointF(0, height));
            height += line.height();
        }
        layout.endLayout();
        return std::max(m_metrics.height(), int(std::ceil(height)));
    }

    // Whether a message of Latin letters, digits and signs is clearly narrower than `width`,
    // from its characters' advances alone: shaping every new line to measure it costs more than
    // drawing the few on screen. Other scripts, controls and near misses are measured in full.
    bool fitsForSure(const QString& message, int width) const
    {
        const qreal slack = m_metrics.averageCharWidth();
        qreal total = 0;
        for (const QChar c : message) {
            const char16_t code = c.unicode();
            if (code < 0x20 || code >= latinAdvances || (code >= 0x7f && code < 0xa0))
                return false;
            qreal& advance = m_latinAdvances[code];
            if (advance < 0)
                advance = QFontMetricsF(m_font).horizontalAdvance(c);
            total += advance;
            if (total + slack > width)
                return false;
        }
        return true;
    }

    // Forgets the heights of lines that left the console.
    void prune() const
    {
        std::unordered_map<KelvorPlatform::UUID, std::pair<int, int>> kept;
        for (const auto& line : m_lines->rows().rows()) {
            const auto found = m_heights.find(line.id);
            if (found != m_heights.end())
                kept.insert(*found);
        }
        m_heights = std::move(kept);
    }

    QPixmap tinted(const std::string& symbol, const QColor& colour, int size, qreal ratio) const
    {
        const QString key = QString::fromStdString(symbol) + colour.name(QColor::HexArgb) + QString::number(size)
                            + QString::number(ratio);
        auto found = m_symbols.find(key);
        if (found != m_symbols.end())
            return found->second;
        QPixmap pixmap = Icons::icon(symbol).pixmap(QSize(size, size), ratio);
        if (!pixmap.isNull()) {
            QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
            QPainter tint(&image);
            tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
            tint.fillRect(image.rect(), colour);
            tint.end();
            pixmap = QPixmap::fromImage(image);
        }
        return m_symbols.emplace(key, pixmap).first->second;
    }

    QListView* m_view;
    const ConsoleListModel* m_lines;
    QFont m_font;
    QFontMetrics m_metrics;
    int m_timeWidth = 0;
    mutable std::unordered_map<KelvorPlatform::UUID, std::pair<int, int>> m_heights;   // width, height
    mutable std::map<QString, QPixmap> m_symbols;
    static constexpr std::size_t textsKept = 400;
    // Up to Latin Extended-B, before the combining marks: no shaping joins or moves these.
    static constexpr char16_t latinAdvances = 0x250;
    mutable std::array<qreal, latinAdvances> m_latinAdvances = [] {
        std::array<qreal, latinAdvances> unknown;
        unknown.fill(-1);
        return unknown;
    }();
    mutable std::unordered_map<KelvorPlatform::UUID, Texts> m_texts;
};

} // namespace

ConsoleListModel::ConsoleListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

int ConsoleListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.rows().size());
}

const ConsoleLine& ConsoleListModel::line(int row) const
{
    return m_rows.rows()[static_cast<std::size_t>(row)];
}

QVariant ConsoleListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const ConsoleLine& row = line(index.row());
    switch (role) {
    case Qt::DisplayRole:
        // Shown as written: the delegate draws it as plain text.
        return QString::fromStdString(row.message);
    case Qt::AccessibleTextRole:
        return consoleTime(row.date) + QStringLiteral(" ") + QString::fromStdString(row.message);
    case messageRole:
        return QString::fromStdString(row.message);
    case levelRole:
        return QString::fromUtf8(ConsoleLine::rawValue(row.level).data(),
                                 static_cast<qsizetype>(ConsoleLine::rawValue(row.level).size()));
    case timeRole:
        return consoleTime(row.date);
    default:
        return {};
    }
}

Qt::ItemFlags ConsoleListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // "Editable" only opens the read-only text in which a message can be selected.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemNeverHasChildren;
}

int ConsoleListModel::sync(const std::deque<ConsoleLine>& console)
{
    int firstInserted = -1;
    for (const auto& edit : m_rows.sync(console)) {
        const int first = static_cast<int>(edit.first);
        const int last = first + static_cast<int>(edit.count) - 1;
        if (edit.kind == ConsoleRows::Edit::Kind::remove) {
            beginRemoveRows({}, first, last);
            m_rows.apply(edit);
            endRemoveRows();
            // Rows removed before rows inserted earlier in this sync move them up.
            if (firstInserted > first)
                firstInserted = std::max(first, firstInserted - static_cast<int>(edit.count));
        } else {
            beginInsertRows({}, first, last);
            m_rows.apply(edit);
            endInsertRows();
            firstInserted = firstInserted < 0 ? first : std::min(firstInserted, first);
        }
    }
    return firstInserted < 0 ? rowCount() : std::min(firstInserted, rowCount());
}

void ConsoleListModel::setFilter(const std::deque<ConsoleLine>& console, std::string filter)
{
    beginResetModel();
    m_rows.rebuild(console, std::move(filter));
    endResetModel();
}

ConsoleWindow::ConsoleWindow(AppModel& model, QWidget* parent)
    : SurfaceWidget(parent)
    , m_model(model)
{
    const ConsoleTexts texts = consoleTexts();
    setObjectName(QStringLiteral("console"));
    setWindowTitle(QString::fromStdString(texts.windowTitle));
    setMinimumSize(520, 260);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(10, 10, 10, 10);
    m_filter = new QLineEdit(this);
    m_filter->setObjectName(QStringLiteral("console.filter"));
    m_filter->setPlaceholderText(QString::fromStdString(texts.filter));
    m_filter->setClearButtonEnabled(true);
    m_filter->setMaximumWidth(260);
    bar->addWidget(m_filter, 1);
    bar->addStretch(1);
    m_clear = new QPushButton(QString::fromStdString(texts.clear), this);
    m_clear->setObjectName(QStringLiteral("console.clear"));
    bar->addWidget(m_clear);
    layout->addLayout(bar);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setFixedHeight(1);
    QPalette line = divider->palette();
    line.setColor(QPalette::WindowText, separatorColor(line));
    divider->setPalette(line);
    layout->addWidget(divider);

    auto* area = new QGridLayout;
    area->setContentsMargins(0, 0, 0, 0);
    m_lines = new ConsoleListModel(this);
    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("console.list"));
    m_list->setModel(m_lines);
    m_list->setItemDelegate(new ConsoleLineDelegate(m_list, m_lines));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked);
    m_list->setUniformItemSizes(false);
    // Its rows wrap: a new width lays them out again (the list does so just after the resize
    // ends), or a row that wraps now would keep its one line's height and be drawn over the next.
    m_list->setWordWrap(true);
    // The window's surface shows through the list. The list draws that surface itself, so the
    // window never paints under it and a frame held back keeps the rows last drawn.
    m_list->setAutoFillBackground(false);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    m_list->installEventFilter(this);
    m_list->viewport()->installEventFilter(this);
    area->addWidget(m_list, 0, 0);
    m_empty = new EmptyNote("terminal", QString::fromStdString(texts.emptyTitle), QString::fromStdString(texts.emptyMessage), this);
    m_empty->setObjectName(QStringLiteral("console.empty"));
    area->addWidget(m_empty, 0, 0);
    layout->addLayout(area, 1);

    connect(m_filter, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_lines->setFilter(m_model.console.get(), text.toStdString());
        fitRows();
        m_empty->setVisible(m_lines->rowCount() == 0);
    });
    // Every line goes, those the filter hides too; the filter stays.
    connect(m_clear, &QPushButton::clicked, this, [this] { m_model.console.set({}); });
    observe(this, model.console.changed, [this] { refresh(); });

    m_frame = new QTimer(this);
    m_frame->setSingleShot(true);
    connect(m_frame, &QTimer::timeout, this, [this] { m_list->viewport()->setUpdatesEnabled(true); });

    m_lines->setFilter(model.console.get(), {});
    fitRows();
    m_count = model.console->size();
    m_empty->setVisible(m_lines->rowCount() == 0);
}

void ConsoleWindow::fitRows(int from)
{
    // While every message fits on one line the rows are one height, and the list lays them out
    // from the first one's instead of asking each row at every new line. Rows of one line stay
    // so when others come or go: then only the new rows are measured.
    const auto* delegate = static_cast<const ConsoleLineDelegate*>(m_list->itemDelegate());
    const int width = delegate->messageWidth();
    if (width != m_fitWidth || !m_list->uniformItemSizes())
        from = 0;
    m_fitWidth = width;
    bool oneLine = true;
    for (int row = from; row < m_lines->rowCount() && oneLine; ++row)
        oneLine = delegate->isOneLine(m_lines->line(row), width);
    m_list->setUniformItemSizes(oneLine);
}

bool ConsoleWindow::framePending() const
{
    return m_frame->isActive();
}

void ConsoleWindow::holdToFrame()
{
    if (m_frame->isActive() || !m_painted.isValid())
        return;
    const qint64 since = m_painted.elapsed();
    if (since >= frameMs)
        return;
    // Updates come back on at the frame, which repaints the whole list once.
    m_list->viewport()->setUpdatesEnabled(false);
    m_frame->start(static_cast<int>(frameMs - since));
}

void ConsoleWindow::refresh()
{
    holdToFrame();
    const auto& console = m_model.console.get();
    fitRows(m_lines->sync(console));
    m_empty->setVisible(m_lines->rowCount() == 0);
    // New lines bring the last matching one into view; a trim at the limit keeps the count.
    if (console.size() != m_count) {
        m_count = console.size();
        if (m_lines->rowCount() > 0)
            m_list->scrollToBottom();
    }
}

bool ConsoleWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
        copySelection();
        return true;
    }
    // A new width can wrap a message: the rows are measured again before the list lays out.
    if (watched == m_list->viewport() && event->type() == QEvent::Resize)
        fitRows();
    if (watched == m_list->viewport() && event->type() == QEvent::Paint) {
        m_painted.restart();
        QPainter surface(m_list->viewport());
        surface.fillRect(static_cast<QPaintEvent*>(event)->rect(), themeColor(KelvorDesign::KelvorTheme::surface, palette()));
    }
    return SurfaceWidget::eventFilter(watched, event);
}

void ConsoleWindow::copySelection()
{
    QModelIndexList selected = m_list->selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return;
    std::sort(selected.begin(), selected.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    std::string text;
    for (const QModelIndex& index : selected) {
        if (!text.empty())
            text += '\n';
        text += m_lines->line(index.row()).message;
    }
    // Console lines can hold tokens: clipboard histories leave them out.
    Clipboard::copyText(text, true);
}

} // namespace KelvorTrevix::ui
