// Checks over every registered scene, light and dark, in English and in Italian: each scene is
// built, laid out and drawn, then its widgets are walked. A text wider than its room, a check
// box or a symbol on a filled button that does not stand out from what it is drawn on, and a
// colour of the other appearance are each named with the scene, the widget and its text.
#include "../support/GuiTesting.h"

#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/request/RequestTab.h>
#include <KelvorTrevix/model/shared/OutsideText.h>
#include <KelvorTrevix/model/shell/TipPrompt.h>
#include <KelvorTrevix/ui/foundation/Foundation.h>
#include <KelvorTrevix/ui/foundation/IconTint.h>
#include <KelvorTrevix/ui/foundation/Icons.h>
#include <KelvorTrevix/ui/foundation/screens/Screens.h>
#include <KelvorTrevix/ui/foundation/screens/Stage.h>
#include <KelvorTrevix/ui/git/GitSheets.h>
#include <KelvorTrevix/ui/request/RequestEditorView.h>
#include <KelvorTrevix/ui/shared/AppMark.h>
#include <KelvorTrevix/ui/shared/CountBadge.h>
#include <KelvorTrevix/ui/shared/PaintedTexts.h>
#include <KelvorTrevix/ui/shared/SectionTabBar.h>
#include <KelvorTrevix/ui/shared/SymbolView.h>
#include <KelvorTrevix/ui/shared/TabStrip.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>
#include <design/KelvorTheme.h>
#include <design/Readable.h>
#include <design/ScrollBars.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QAbstractSpinBox>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QDialog>
#include <QHeaderView>
#include <QImage>
#include <QItemSelectionModel>
#include <QSignalBlocker>
#include <QPaintEngine>
#include <QPainter>
#include <QTextItem>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionSlider>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QTableView>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <tuple>
#include <typeinfo>

using namespace KelvorTrevix;
using namespace KelvorTrevix::ui;
using KelvorDesign::Color;

namespace {

struct Finding {
    std::string scene, widget, text, why;
};

struct Findings {
    int inspected = 0;
    std::vector<std::string> broken;
    std::vector<Finding> texts, marks, colours;
    std::vector<Finding> contrast, selections, symbols, surfaces, sizes, edges;
    std::vector<Finding> disabled, painted, bars, cuts;
    std::vector<Finding> outside;   // children past their pane, drop-down texts and menu headers cut
    // What a widget of this program draws by itself (texts and symbols, whether or not it
    // says where), and the fills of widgets that name their state by colour.
    std::vector<Finding> drawn;
    struct StateFill {
        std::string scene, widget, state;
        bool dark = false;
        Color fill;
    };
    std::vector<StateFill> stateFills;
    // Disabled buttons whose titles stand out more than the others disabled in their window.
    std::vector<Finding> disabledApart;
    std::vector<Finding> wholeTabs;
    // Lists that allow no selection yet draw their current row apart from the others.
    std::vector<Finding> markedRows;
    // Switched-off rows whose texts stand out as much as the live rows' beside them.
    std::vector<Finding> switchedOff;
    // Texts whose glyphs reach past the top or the bottom of what they are drawn in.
    std::vector<Finding> cutTopOrBottom;
};

// The style options the widgets paint with (their makers are protected).
struct CheckBoxOption : QCheckBox {
    static QStyleOptionButton of(const QCheckBox* box)
    {
        QStyleOptionButton option;
        (box->*(&CheckBoxOption::initStyleOption))(&option);
        return option;
    }
};
struct RadioOption : QRadioButton {
    static QStyleOptionButton of(const QRadioButton* radio)
    {
        QStyleOptionButton option;
        (radio->*(&RadioOption::initStyleOption))(&option);
        return option;
    }
};
struct PushOption : QPushButton {
    static QStyleOptionButton of(const QPushButton* button)
    {
        QStyleOptionButton option;
        (button->*(&PushOption::initStyleOption))(&option);
        return option;
    }
};
struct ComboOption : QComboBox {
    static QStyleOptionComboBox of(const QComboBox* combo)
    {
        QStyleOptionComboBox option;
        (combo->*(&ComboOption::initStyleOption))(&option);
        return option;
    }
};
struct TabHint : QTabBar {
    static QSize of(const QTabBar* bar, int index) { return (bar->*(&TabHint::tabSizeHint))(index); }
};
struct ItemOption : QAbstractItemView {
    static QStyleOptionViewItem of(const QAbstractItemView* view)
    {
        QStyleOptionViewItem option;
        (view->*(&ItemOption::initViewItemOption))(&option);
        return option;
    }
};

// A paint device that keeps where a widget's own painting put texts and images, without
// drawing: the widget paints into it as it paints on screen, so what it draws is found whether
// or not it says so itself.
class DrawingRecorder : public QPaintDevice {
public:
    struct Text {
        QRectF box;
        QFont font;
        QString text;
        QRectF ink;                    // its glyphs' own bounds, descenders and underscores included
        std::optional<QRectF> clip;    // the clip the painter drew it under
    };
    explicit DrawingRecorder(QSize size)
        : m_size(size)
    {
    }
    ~DrawingRecorder() override = default;
    QPaintEngine* paintEngine() const override { return &m_engine; }
    const std::vector<Text>& texts() const { return m_engine.texts; }
    const std::vector<QRectF>& images() const { return m_engine.images; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return m_size.width();
        case PdmHeight: return m_size.height();
        case PdmWidthMM: return m_size.width() * 254 / 960;
        case PdmHeightMM: return m_size.height() * 254 / 960;
        case PdmNumColors: return 0;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    class Engine : public QPaintEngine {
    public:
        Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        Type type() const override { return QPaintEngine::User; }
        void updateState(const QPaintEngineState& state) override
        {
            if (state.state() & QPaintEngine::DirtyTransform)
                m_transform = state.transform();
        }
        void drawPixmap(const QRectF& rect, const QPixmap&, const QRectF&) override { images.push_back(m_transform.mapRect(rect)); }
        void drawImage(const QRectF& rect, const QImage&, const QRectF&, Qt::ImageConversionFlags) override
        {
            images.push_back(m_transform.mapRect(rect));
        }
        void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
        void drawTextItem(const QPointF& point, const QTextItem& item) override
        {
            const QRectF box(point.x(), point.y() - item.ascent(), item.width(), item.ascent() + item.descent());
            const QRectF ink = QFontMetricsF(item.font()).tightBoundingRect(item.text()).translated(point);
            std::optional<QRectF> clip;
            if (const QPainter* drawing = painter(); drawing && drawing->hasClipping())
                clip = drawing->deviceTransform().mapRect(drawing->clipBoundingRect());
            texts.push_back({m_transform.mapRect(box), item.font(), item.text(), m_transform.mapRect(ink), clip});
        }
        void drawPath(const QPainterPath&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
        void drawRects(const QRectF*, int) override {}
        void drawRects(const QRect*, int) override {}
        void drawLines(const QLineF*, int) override {}
        void drawLines(const QLine*, int) override {}
        void drawEllipse(const QRectF&) override {}
        void drawEllipse(const QRect&) override {}
        void drawPoints(const QPointF*, int) override {}
        void drawPoints(const QPoint*, int) override {}

        std::vector<Text> texts;
        std::vector<QRectF> images;

    private:
        QTransform m_transform;
    };
    QSize m_size;
    mutable Engine m_engine;
};

// A widget of this program's own classes, whose painting the toolkit's rules know nothing of.
bool isOwnClass(const QWidget* widget)
{
    return std::string_view(typeid(*widget).name()).find("KelvorTrevix") != std::string_view::npos;
}

Color colourOf(QRgb pixel)
{
    return Color::hex(pixel & 0xFFFFFF);
}

std::vector<Color> pixelsIn(const QImage& image, const QRect& rect, int step = 1)
{
    std::vector<Color> pixels;
    const QRect inside = rect.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); y += step) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = inside.left(); x <= inside.right(); x += step)
            pixels.push_back(colourOf(line[x]));
    }
    return pixels;
}

// The pixels of a band `width` wide around the rectangle: what it is drawn on.
std::vector<Color> pixelsAround(const QImage& image, const QRect& rect, int width)
{
    std::vector<Color> pixels;
    const QRect outer = rect.adjusted(-width, -width, width, width).intersected(image.rect());
    for (int y = outer.top(); y <= outer.bottom(); ++y) {
        for (int x = outer.left(); x <= outer.right(); ++x) {
            if (!rect.contains(x, y))
                pixels.push_back(colourOf(image.pixel(x, y)));
        }
    }
    return pixels;
}

std::string describe(const QWidget* widget)
{
    std::string name = widget->metaObject()->className();
    if (!widget->objectName().isEmpty())
        name += " " + widget->objectName().toStdString();
    else if (!widget->accessibleName().isEmpty())
        name += " \"" + widget->accessibleName().toStdString() + "\"";
    return name;
}

QString shownText(const QWidget* widget)
{
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    return widget->toolTip();
}

// Drops the mnemonic marks a button's title may hold.
QString withoutMnemonic(QString text)
{
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return text;
}

bool isRichText(const QLabel* label)
{
    return label->textFormat() == Qt::RichText || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
}

// The size a label's text takes on one line per line break, without wrapping.
QSizeF labelTextSize(const QLabel* label)
{
    if (isRichText(label)) {
        QTextDocument document;
        document.setDefaultFont(label->font());
        document.setDocumentMargin(0);
        document.setHtml(label->text());
        return {document.idealWidth(), document.size().height()};
    }
    const QFontMetricsF metrics(label->font());
    const QStringList lines = label->text().split(QLatin1Char('\n'));
    qreal width = 0;
    for (const QString& line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    return {width, metrics.height() + (lines.size() - 1) * metrics.lineSpacing()};
}

class Inspector {
public:
    Inspector(const Scene& scene, Findings& findings)
        : m_scene(scene)
        , m_findings(findings)
    {
        const bool dark = scene.appearance == Appearance::dark;
        const auto light = themeAndStage(Appearance::light), darkColours = themeAndStage(Appearance::dark);
        m_foreign = dark ? KelvorDesign::foreignColours(darkColours, light) : KelvorDesign::foreignColours(light, darkColours);
        // In the picture only the theme's own colours are looked for: plain greys turn up in
        // any appearance as steps of a gradient.
        const auto here = dark ? KelvorDesign::Appearance::dark : KelvorDesign::Appearance::light;
        const auto there = dark ? KelvorDesign::Appearance::light : KelvorDesign::Appearance::dark;
        for (const Color& colour : KelvorDesign::foreignColours(KelvorDesign::themeColours(here), KelvorDesign::themeColours(there))) {
            const auto own = KelvorDesign::counterpart(colour, there, here);
            m_counterparts.emplace_back(colour.rgb(), own ? own->rgb() : 0x1000000u);
            m_watched.insert(colour.rgb());
            if (own)
                m_watched.insert(own->rgb());
        }
    }

    void inspect(QWidget* top)
    {
        const QImage image = top->grab().toImage().convertToFormat(QImage::Format_RGB32);
        m_scale = image.devicePixelRatio();
        m_recordings.clear();
        QList<QWidget*> widgets = top->findChildren<QWidget*>();
        widgets.prepend(top);
        // A menu a scene shows open in its window hides what lies under it.
        m_menus.clear();
        for (QWidget* widget : widgets) {
            if (auto* menu = qobject_cast<QMenu*>(widget); menu && menu->isVisibleTo(top) && menu->window() == top)
                m_menus.push_back(menu);
        }
        for (QWidget* widget : widgets) {
            // A main content scrolled wholly out of sight has no visible region: judged all the same.
            if (widget->isVisibleTo(top) && widget->window() == top)
                checkInSight(top, widget);
            if (!widget->isVisibleTo(top) || widget->visibleRegion().isEmpty())
                continue;
            checkText(top, widget);
            // A sheet's widgets are its parent window's children too: judged in the sheet's picture.
            if (widget->window() != top)
                continue;
            checkMarks(top, widget, image);
            checkColours(top, widget, image);
            checkTextContrast(top, widget, image);
            checkPaintedTexts(top, widget, image);
            checkDrawn(top, widget, image);
            checkStateFill(top, widget, image);
            checkBar(widget);
            checkChosenTabWhole(widget);
            checkCut(top, widget);
            checkSelection(top, widget, image);
            checkSymbol(top, widget, image);
            checkEdge(top, widget, image);
            checkInsidePane(top, widget);
            checkNoRowMarked(widget);
            checkWholeTopToBottom(top, widget);
        }
        checkSurfaces(top, widgets, image);
        m_disabledLooks.clear();
        for (QWidget* widget : widgets) {
            if (widget->window() == top && widget->isVisibleTo(top) && !widget->visibleRegion().isEmpty())
                checkDisabledLook(top, widget);
        }
        checkDisabledAlike();
    }

    // The size the scene asked for, against the one its window took.
    void checkSize(QWidget* window)
    {
        if (!m_scene.size.isValid())
            return;
        if (const auto fault = KelvorDesign::sizeFault(m_scene.size.width(), m_scene.size.height(), window->width(), window->height()))
            add(m_findings.sizes, window, {}, *fault);
    }

private:
    static std::vector<Color> themeAndStage(Appearance appearance)
    {
        auto colours = KelvorDesign::themeColours(appearance == Appearance::dark ? KelvorDesign::Appearance::dark
                                                                                 : KelvorDesign::Appearance::light);
        const QPalette palette = stagePalette(appearance);
        for (auto role : {QPalette::Window, QPalette::WindowText, QPalette::Base, QPalette::AlternateBase, QPalette::Text,
                          QPalette::Button, QPalette::ButtonText, QPalette::PlaceholderText})
            colours.push_back(colourOf(palette.color(role).rgb()));
        return colours;
    }

    void add(std::vector<Finding>& list, const QWidget* widget, const QString& text, const std::string& why)
    {
        list.push_back({m_scene.name, describe(widget), text.left(80).toStdString(), why});
    }

    void judge(const QWidget* widget, const KelvorDesign::PlacedText& placed, const std::string& what = {})
    {
        if (const auto fault = KelvorDesign::textFault(placed))
            add(m_findings.texts, widget, QString::fromStdString(placed.text), what + *fault);
    }

    // A widget with a text that reaches past the edge of a widget around it is cut there
    // (a scrolled view's content is not: it scrolls into view).
    void checkClipped(QWidget* top, QWidget* widget, const QString& text)
    {
        QRect shown = widget->rect();
        QPoint offset;
        const QWidget* child = widget;
        for (const QWidget* parent = widget->parentWidget(); parent && child != top; child = parent, parent = parent->parentWidget()) {
            if (const auto* scroll = qobject_cast<const QAbstractScrollArea*>(parent->parentWidget()); scroll && scroll->viewport() == parent)
                return;
            offset += child->pos();
            const QRect inParent = shown.translated(offset).intersected(parent->rect()).translated(-offset);
            if (inParent.width() < shown.width() - 1 || inParent.height() < shown.height() - 1) {
                add(m_findings.texts, widget, text,
                    "clipped at the edge of " + describe(parent) + ": " + std::to_string(inParent.width()) + "x"
                        + std::to_string(inParent.height()) + " of " + std::to_string(widget->width()) + "x"
                        + std::to_string(widget->height()) + " px on show");
                return;
            }
            shown = inParent;
        }
    }

    void checkText(QWidget* top, QWidget* widget)
    {
        if (auto* badge = dynamic_cast<CountBadge*>(widget))
            checkClipped(top, widget, badge->text());
        else if (qobject_cast<QLabel*>(widget) || qobject_cast<QAbstractButton*>(widget))
            checkClipped(top, widget, shownText(widget));
        if (const auto* painter = dynamic_cast<const PaintedTexts*>(widget)) {
            for (const auto& placed : painter->paintedTexts())
                judge(widget, placed);
        }
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            const QString text = label->text();
            if (text.trimmed().isEmpty() || !label->pixmap().isNull())
                return;
            const std::string plain = text.toStdString();
            if (label->wordWrap()) {
                const int needed = label->heightForWidth(label->width());
                judge(widget, {plain, plain, double(needed), double(label->height()), {}},
                      "height at " + std::to_string(label->width()) + " px wide: ");
                return;
            }
            // The text as the label shows it now: a label that elides on purpose has already
            // put in its "…" (its tooltip keeps the whole), and its size hint may be the whole.
            const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
            const QSizeF needed = labelTextSize(label);
            judge(widget, {plain, plain, needed.width(), double(room.width() - std::max(0, label->indent())), {}});
            judge(widget, {plain, plain, needed.height(), double(room.height()), {}}, "height: ");
            return;
        }
        if (auto* box = qobject_cast<QCheckBox*>(widget)) {
            checkButtonText(box, CheckBoxOption::of(box), QStyle::SE_CheckBoxContents);
            return;
        }
        if (auto* radio = qobject_cast<QRadioButton*>(widget)) {
            checkButtonText(radio, RadioOption::of(radio), QStyle::SE_RadioButtonContents);
            return;
        }
        if (auto* button = qobject_cast<QPushButton*>(widget)) {
            checkButtonText(button, PushOption::of(button), QStyle::SE_PushButtonContents);
            return;
        }
        if (auto* tool = qobject_cast<QToolButton*>(widget)) {
            if (tool->text().isEmpty() || tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
                return;
            const std::string plain = withoutMnemonic(tool->text()).toStdString();
            judge(widget, {plain, plain, double(tool->sizeHint().width()), double(tool->width()), {}});
            return;
        }
        if (auto* tabs = qobject_cast<QTabBar*>(widget)) {
            const QFontMetricsF metrics(tabs->font());
            const int space = tabs->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, tabs);
            for (int index = 0; index < tabs->count(); ++index) {
                const QString text = withoutMnemonic(tabs->tabText(index));
                if (text.isEmpty() || !tabs->isTabVisible(index))
                    continue;
                double needed = metrics.horizontalAdvance(text) + space;
                if (!tabs->tabIcon(index).isNull())
                    needed += tabs->iconSize().width() + 4;
                const double room = tabs->tabRect(index).width();
                const std::string plain = text.toStdString();
                // A tab bar that elides shows "…" in a tab too narrow for its title.
                const std::string shown = needed > room + 1 && tabs->elideMode() != Qt::ElideNone ? plain + "…" : plain;
                judge(widget, {plain, shown, needed, room, tabs->tabToolTip(index).toStdString()});
            }
        }
    }

    void checkButtonText(QAbstractButton* button, const QStyleOptionButton& option, QStyle::SubElement contents)
    {
        const QString text = withoutMnemonic(button->text());
        if (text.isEmpty())
            return;
        const QRect room = button->style()->subElementRect(contents, &option, button);
        double needed = QFontMetricsF(button->font()).horizontalAdvance(text);
        if (!button->icon().isNull())
            needed += button->iconSize().width() + 4;
        const std::string plain = text.toStdString();
        judge(button, {plain, plain, needed, double(room.width()), {}});
    }

    QRect inImage(QWidget* top, QWidget* widget, const QRect& rect) const
    {
        const QRect placed(widget->mapTo(top, rect.topLeft()), rect.size());
        return QRect((QPointF(placed.topLeft()) * m_scale).toPoint(), (QSizeF(placed.size()) * m_scale).toSize());
    }

    void judgeMark(QWidget* top, QWidget* widget, const QRect& mark, const QImage& image, const QString& text,
                   const std::string& what, std::optional<Color> background = std::nullopt)
    {
        const QRect place = inImage(top, widget, mark);
        if (!background)
            background = KelvorDesign::dominantColour(pixelsAround(image, place, 3));
        if (!background)
            return;
        if (const auto fault = KelvorDesign::markFault(pixelsIn(image, place), *background))
            add(m_findings.marks, widget, text, what + ": " + *fault);
    }

    void checkMarks(QWidget* top, QWidget* widget, const QImage& image)
    {
        if (auto* box = qobject_cast<QCheckBox*>(widget)) {
            const auto option = CheckBoxOption::of(box);
            judgeMark(top, box, box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box), image, box->text(),
                      box->isChecked() ? "ticked box" : "unticked box");
        } else if (auto* radio = qobject_cast<QRadioButton*>(widget)) {
            const auto option = RadioOption::of(radio);
            judgeMark(top, radio, radio->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, radio), image,
                      radio->text(), radio->isChecked() ? "chosen radio button" : "radio button");
        } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
            checkFilledIcon(top, button, image);
        } else if (auto* view = qobject_cast<QAbstractItemView*>(widget)) {
            checkItemBoxes(top, view, image);
        }
    }

    // A symbol on a button filled with a colour of its own (not the window's) must stand out
    // from the fill.
    void checkFilledIcon(QWidget* top, QPushButton* button, const QImage& image)
    {
        if (button->icon().isNull() || button->iconSize().isEmpty())
            return;
        const QRect whole = inImage(top, button, button->rect());
        const auto fill = KelvorDesign::dominantColour(pixelsIn(image, whole.adjusted(3, 3, -3, -3)));
        const auto around = KelvorDesign::dominantColour(pixelsAround(image, whole, 2));
        if (!fill || !around || KelvorDesign::contrastRatio(*fill, *around) < 1.5)
            return;
        // Where the label puts the symbol: before the title, the two centred together.
        const auto option = PushOption::of(button);
        const QRect contents = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        const QSize icon = button->iconSize();
        const QString text = withoutMnemonic(button->text());
        const int textWidth = text.isEmpty() ? 0 : button->fontMetrics().horizontalAdvance(text) + 4;
        const QRect symbol(contents.x() + (contents.width() - icon.width() - textWidth) / 2,
                           contents.y() + (contents.height() - icon.height()) / 2, icon.width(), icon.height());
        judgeMark(top, button, symbol, image, button->text(), "symbol on a filled button", fill);
    }

    void checkItemBoxes(QWidget* top, QAbstractItemView* view, const QImage& image)
    {
        const QAbstractItemModel* model = view->model();
        if (!model)
            return;
        const QRect shown = view->viewport()->rect();
        for (int row = 0; row < model->rowCount(); ++row) {
            for (int column = 0; column < model->columnCount(); ++column) {
                const QModelIndex index = model->index(row, column);
                const QVariant state = model->data(index, Qt::CheckStateRole);
                if (!state.isValid() || !(model->flags(index) & Qt::ItemIsUserCheckable))
                    continue;
                QStyleOptionViewItem option = ItemOption::of(view);
                option.rect = view->visualRect(index);
                if (!shown.contains(option.rect))
                    continue;
                option.features |= QStyleOptionViewItem::HasCheckIndicator;
                option.checkState = state.value<Qt::CheckState>();
                const QRect box = view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view);
                judgeMark(top, view->viewport(), box, image, model->data(index, Qt::DisplayRole).toString(),
                          option.checkState == Qt::Checked ? "ticked box in a row" : "unticked box in a row");
            }
        }
    }

    void checkColours(QWidget* top, QWidget* widget, const QImage& image)
    {
        // A palette that reads as the other appearance: every theme colour the widget draws
        // comes from it (a see-through style sheet used to do this). Named where it starts.
        const auto wanted = m_scene.appearance == Appearance::dark ? KelvorDesign::Appearance::dark : KelvorDesign::Appearance::light;
        const QWidget* parent = widget->parentWidget();
        // An opaque fill of its own (the accent of a prominent button) may read either way: what
        // is drawn on it is drawn for that fill. A see-through one shows the scene's window.
        const bool seeThrough = widget->palette().color(QPalette::Window).alpha() < 255;
        if (seeThrough && appearanceOf(widget->palette()) != wanted
            && (widget == top || !parent || appearanceOf(parent->palette()) == wanted))
            add(m_findings.colours, widget, shownText(widget),
                std::string("its palette reads as the ") + (wanted == KelvorDesign::Appearance::dark ? "light" : "dark")
                    + " appearance (window " + widget->palette().color(QPalette::Window).name(QColor::HexArgb).toStdString() + ")");
        // A colour taken from the other appearance's palette, named where it is first set.
        static const std::pair<QPalette::ColorRole, const char*> roles[] = {
            {QPalette::Window, "Window"}, {QPalette::WindowText, "WindowText"}, {QPalette::Base, "Base"},
            {QPalette::Text, "Text"},     {QPalette::Button, "Button"},         {QPalette::ButtonText, "ButtonText"},
        };
        for (const auto& [role, name] : roles) {
            const QColor colour = widget->palette().color(QPalette::Active, role);
            if (colour.alpha() == 0 || !isForeign(colourOf(colour.rgb())))
                continue;
            if (parent && !widget->isWindow() && parent->palette().color(QPalette::Active, role) == colour)
                continue;
            add(m_findings.colours, widget, shownText(widget),
                std::string("its ") + name + " is " + KelvorDesign::hexName(colourOf(colour.rgb())) + ", of the other appearance");
        }
        // The app's mark keeps its own colours in both appearances.
        if (dynamic_cast<const AppMark*>(widget))
            return;
        // A label's text takes its palette's colours, looked at above; its anti-aliased edges
        // pass through colours that may match a foreign one by chance.
        if (qobject_cast<const QLabel*>(widget))
            return;
        // Drawn pixels of the other appearance's theme, outside the widget's own children.
        const QRect place = inImage(top, widget, widget->rect()).intersected(image.rect());
        std::vector<QRect> children;
        for (QWidget* child : widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (child->isVisibleTo(top) && !child->isWindow())
                children.push_back(inImage(top, child, child->rect()));
        }
        std::map<QRgb, int> counts;
        for (int y = place.top(); y <= place.bottom(); ++y) {
            for (int x = place.left(); x <= place.right(); ++x) {
                const QRgb pixel = image.pixel(x, y) & 0xFFFFFF;
                if (!m_watched.count(pixel))
                    continue;
                if (std::any_of(children.begin(), children.end(), [x, y](const QRect& child) { return child.contains(x, y); }))
                    continue;
                ++counts[pixel];
            }
        }
        // A symbol or a fill in a foreign colour is many pixels of it. Text in the scene's own
        // colour has edges that blend into a few that happen to match: it also has more of
        // the colour it is drawn in.
        for (const auto& [foreign, own] : m_counterparts) {
            const int count = counts[foreign];
            if (count >= 8 && count > counts[own])
                add(m_findings.colours, widget, shownText(widget),
                    std::to_string(count) + " pixels of " + KelvorDesign::hexName(Color::hex(foreign)) + ", of the other appearance");
        }
    }

    // The part of a widget's rectangle that shows, in the picture.
    // The part of the widget's rectangle a person sees: inside its parents, and not under a menu
    // shown open above it (what is there is the menu's own drawing).
    QRect shownPart(QWidget* top, QWidget* widget, const QRect& rect) const
    {
        const QRect place = inImage(top, widget, rect.intersected(widget->visibleRegion().boundingRect()));
        QRegion shown(place);
        for (QMenu* menu : m_menus) {
            if (menu != widget && !menu->isAncestorOf(widget))
                shown -= inImage(top, menu, menu->rect());
        }
        return shown.boundingRect();
    }

    void judgeText(QWidget* top, QWidget* widget, const QRect& box, const QString& text, const QImage& image)
    {
        const QRect place = shownPart(top, widget, box);
        if (place.width() < 2 || place.height() < 2)
            return;
        const QFontInfo info(widget->font());
        KelvorDesign::DrawnText drawn{pixelsIn(image, place), double(info.pixelSize()), info.bold(), !widget->isEnabled()};
        if (const auto fault = KelvorDesign::textContrastFault(drawn))
            add(m_findings.contrast, widget, text, (widget->isEnabled() ? "" : "disabled, ") + *fault);
    }

    void checkTextContrast(QWidget* top, QWidget* widget, const QImage& image)
    {
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            if (!label->text().trimmed().isEmpty() && label->pixmap().isNull())
                judgeText(top, label, label->contentsRect(), label->text(), image);
        } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
            if (button->text().isEmpty())
                return;
            const auto option = PushOption::of(button);
            QRect box = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
            // The symbol before the title is judged as a symbol, not as the title's ink.
            if (!button->icon().isNull())
                box.setLeft(box.left() + (box.width() - button->iconSize().width() - 4 - button->fontMetrics().horizontalAdvance(withoutMnemonic(button->text()))) / 2
                            + button->iconSize().width() + 2);
            judgeText(top, button, box, button->text(), image);
        } else if (auto* box = qobject_cast<QCheckBox*>(widget)) {
            const auto option = CheckBoxOption::of(box);
            if (!box->text().isEmpty())
                judgeText(top, box, box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box), box->text(), image);
        } else if (auto* tool = qobject_cast<QToolButton*>(widget)) {
            if (!tool->text().isEmpty() && tool->toolButtonStyle() == Qt::ToolButtonTextOnly)
                judgeText(top, tool, tool->rect().adjusted(2, 2, -2, -2), tool->text(), image);
        } else if (auto* field = qobject_cast<QLineEdit*>(widget)) {
            if (!field->text().isEmpty() && field->echoMode() == QLineEdit::Normal)
                judgeText(top, field, field->rect().adjusted(3, 3, -3, -3), field->text(), image);
        } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            if (combo->currentText().isEmpty() || combo->isEditable())
                return;
            QStyleOptionComboBox option;
            option.initFrom(combo);
            const QRect box = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
            judgeText(top, combo, box.adjusted(combo->itemIcon(combo->currentIndex()).isNull() ? 0 : combo->iconSize().width() + 4, 0, 0, 0),
                      combo->currentText(), image);
        }
    }

    // The part of `box` (in the widget's coordinates) a person can bring into sight: inside
    // every parent up to the window, except where a scrolled view has a scroll bar to reach the rest.
    static QRect reachablePart(QWidget* top, QWidget* widget, QRect box)
    {
        QPoint offset;
        const QWidget* child = widget;
        for (const QWidget* parent = widget->parentWidget(); parent && child != top; child = parent, parent = parent->parentWidget()) {
            offset += child->pos();
            QRect room = parent->rect().translated(-offset);
            if (const auto* scroll = qobject_cast<const QAbstractScrollArea*>(parent->parentWidget()); scroll && scroll->viewport() == parent) {
                // A view that scrolls that way brings the rest into sight; one whose bar is
                // off cuts it.
                const auto reaches = [](Qt::ScrollBarPolicy policy, const QScrollBar* bar) {
                    return policy != Qt::ScrollBarAlwaysOff && bar && bar->maximum() > bar->minimum();
                };
                // Scrolled into sight, it sits inside the view, which its parents hold.
                if (reaches(scroll->horizontalScrollBarPolicy(), scroll->horizontalScrollBar())) {
                    if (box.right() > room.right())
                        box.moveRight(room.right());
                    if (box.left() < room.left())
                        box.moveLeft(room.left());
                }
                if (reaches(scroll->verticalScrollBarPolicy(), scroll->verticalScrollBar())) {
                    if (box.bottom() > room.bottom())
                        box.moveBottom(room.bottom());
                    if (box.top() < room.top())
                        box.moveTop(room.top());
                }
            }
            box = box.intersected(room);
            if (box.isEmpty())
                return box;
        }
        return box;
    }

    // A text a parent or the window's edge hides in part, where no "…" says so.
    void checkCut(QWidget* top, QWidget* widget)
    {
        QRect box;
        QString text;
        // The lines of text inside a control: their own height, centred as they are drawn.
        const auto lineIn = [](const QWidget* control, const QRect& rect, int width) {
            return QStyle::alignedRect(control->layoutDirection(), Qt::AlignCenter,
                                       QSize(std::min(width, rect.width()), std::min(control->fontMetrics().height(), rect.height())), rect);
        };
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            if (label->text().trimmed().isEmpty() || !label->pixmap().isNull())
                return;
            text = label->text();
            const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
            // The text's own box, placed as the label aligns it: a label taller or wider than
            // its text is cut only where the text is.
            QSize needed;
            if (label->wordWrap())
                needed = QSize(room.width(), label->heightForWidth(label->width()) - (label->height() - room.height()));
            else
                needed = labelTextSize(label).toSize() + QSize(1, 0);
            box = QStyle::alignedRect(label->layoutDirection(), label->alignment(), needed.boundedTo(room.size()), room);
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            const auto* tool = qobject_cast<QToolButton*>(widget);
            if (button->text().isEmpty() || (tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly))
                return;
            text = withoutMnemonic(button->text());
            int width = button->fontMetrics().horizontalAdvance(text);
            if (!button->icon().isNull())
                width += button->iconSize().width() + 4;
            // A check box's or radio button's title follows its mark at the start.
            if (qobject_cast<QCheckBox*>(widget) || qobject_cast<QRadioButton*>(widget))
                box = QRect(0, lineIn(button, button->rect(), button->width()).top(), button->width(), std::min(button->fontMetrics().height(), button->height()));
            else
                box = lineIn(button, button->rect(), width);
        } else if (auto* field = qobject_cast<QLineEdit*>(widget)) {
            text = field->text().isEmpty() ? field->placeholderText() : field->text();
            if (text.isEmpty() || qobject_cast<QComboBox*>(field->parentWidget()) || qobject_cast<QAbstractSpinBox*>(field->parentWidget()))
                return;
            box = lineIn(field, field->rect(), field->width());
        } else if (auto* view = qobject_cast<QAbstractItemView*>(widget); view && view->model() && view->model()->rowCount() > 0) {
            // The rows' texts of a list cut by what holds it.
            text = view->model()->index(0, 0).data(Qt::DisplayRole).toString();
            box = view->rect();
        } else {
            return;
        }
        if (box.isEmpty())
            return;
        const QRect seen = reachablePart(top, widget, box);
        if (const auto fault = KelvorDesign::cutFault({text.toStdString(), box.width(), box.height(), seen.width(), seen.height()}))
            add(m_findings.cuts, widget, text, *fault);
    }

    // A bar of tabs shows whole in its window, and its chosen tab in full.
    void checkBar(QWidget* widget)
    {
        std::optional<QRect> chosen;   // in the bar's coordinates
        QWidget* chosenWidget = nullptr;
        if (auto* sections = dynamic_cast<SectionTabBar*>(widget)) {
            if (sections->selection())
                chosenWidget = sections->button(*sections->selection());
        } else if (auto* strip = dynamic_cast<TabStrip*>(widget)) {
            for (TabButton* button : strip->buttons())
                if (button->isSelected())
                    chosenWidget = button;
        } else if (auto* tabs = qobject_cast<QTabBar*>(widget)) {
            if (tabs->currentIndex() >= 0)
                chosen = tabs->tabRect(tabs->currentIndex());
        } else {
            return;
        }
        const QRect shown = widget->visibleRegion().boundingRect();
        if (const auto fault = KelvorDesign::barFault(widget->width(), shown.width()))
            add(m_findings.bars, widget, {}, *fault);
        if (chosenWidget && chosenWidget->isVisible()) {
            const int seen = chosenWidget->visibleRegion().boundingRect().width();
            if (const auto fault = KelvorDesign::chosenTabFault(seen, chosenWidget->width()))
                add(m_findings.bars, widget, chosenWidget->accessibleName().isEmpty() ? shownText(chosenWidget) : chosenWidget->accessibleName(), *fault);
        } else if (chosen) {
            const int seen = chosen->intersected(shown).width();
            if (const auto fault = KelvorDesign::chosenTabFault(seen, chosen->width()))
                add(m_findings.bars, widget, {}, *fault);
        }
    }

    // The chosen tab of a bar reads whole and shows whole, however narrow the bar.
    void checkChosenTabWhole(QWidget* widget)
    {
        std::optional<KelvorDesign::PlacedText> title;
        int shown = 0, whole = 0;
        if (auto* sections = dynamic_cast<SectionTabBar*>(widget)) {
            auto* tab = sections->selection() ? dynamic_cast<SectionTab*>(sections->button(*sections->selection())) : nullptr;
            if (!tab || !tab->isVisible())
                return;
            title = tab->paintedTexts().front();
            shown = tab->visibleRegion().boundingRect().width();
            whole = tab->width();
        } else if (auto* strip = dynamic_cast<TabStrip*>(widget)) {
            // A tab's title has a most width of its own, past which it ends in "…" by design.
            for (TabButton* button : strip->buttons()) {
                if (!button->isSelected() || !button->isVisible())
                    continue;
                const std::string name = button->accessibleName().toStdString();
                title = KelvorDesign::PlacedText {name, name};
                shown = button->visibleRegion().boundingRect().width();
                whole = button->width();
            }
        } else if (auto* tabs = qobject_cast<QTabBar*>(widget); tabs && tabs->currentIndex() >= 0) {
            const int index = tabs->currentIndex();
            const QRect rect = tabs->tabRect(index);
            const std::string text = withoutMnemonic(tabs->tabText(index)).toStdString();
            title = KelvorDesign::PlacedText {text, text, double(TabHint::of(tabs, index).width()), double(rect.width())};
            shown = rect.intersected(widget->visibleRegion().boundingRect()).width();
            whole = rect.width();
        }
        if (!title)
            return;
        if (const auto fault = KelvorDesign::chosenTabWholeFault(*title, shown, whole))
            add(m_findings.wholeTabs, widget, QString::fromStdString(title->text), *fault);
    }

    // Texts a view paints itself (a badge, a chip, a count) against what it painted under them.
    void checkPaintedTexts(QWidget* top, QWidget* widget, const QImage& image)
    {
        const auto* painter = dynamic_cast<const PaintedTexts*>(widget);
        if (!painter)
            return;
        // A scrolled view places its texts in its viewport.
        QWidget* surface = widget;
        if (auto* scroll = qobject_cast<QAbstractScrollArea*>(widget))
            surface = scroll->viewport();
        for (const auto& placed : painter->paintedTexts()) {
            if (!placed.box)
                continue;
            QRect box(placed.box->x, placed.box->y, placed.box->width, placed.box->height);
            // Inside the rounded corners of a capsule or a circle, where only its fill and the
            // text are drawn.
            if (box.width() >= 10 && box.height() >= 10)
                box.adjust(3, 3, -3, -3);
            const QRect place = shownPart(top, surface, box);
            if (place.width() < 2 || place.height() < 2)
                continue;
            const KelvorDesign::DrawnText drawn{pixelsIn(image, place), placed.box->pixelSize, placed.box->bold, !widget->isEnabled()};
            if (const auto fault = KelvorDesign::textContrastFault(drawn))
                add(m_findings.painted, widget, QString::fromStdString(placed.shown), *fault);
        }
    }

    // Every text and symbol a widget of this program paints itself, measured where it drew it:
    // found by painting the widget once more into a recorder, so no widget has to say what it
    // draws. Texts need the contrast of text, symbols that of a mark. Widgets whose titles the
    // other rules measure (labels, push buttons, boxes, fields) are left to them. The rows of a
    // list or a table are what its item delegate paints in its viewport: measured there, for
    // every list, whoever's delegate draws them.
    void checkDrawn(QWidget* top, QWidget* widget, const QImage& image)
    {
        const auto* scroll = qobject_cast<const QAbstractScrollArea*>(widget->parentWidget());
        const bool viewport = scroll && scroll->viewport() == widget;
        const auto* rows = viewport ? qobject_cast<const QAbstractItemView*>(scroll) : nullptr;
        if (!rows && viewport)
            return;
        if (!rows
            && (!isOwnClass(widget) || qobject_cast<QLabel*>(widget) || qobject_cast<QPushButton*>(widget) || qobject_cast<QCheckBox*>(widget)
                || qobject_cast<QRadioButton*>(widget) || qobject_cast<QToolButton*>(widget) || qobject_cast<QLineEdit*>(widget)
                || qobject_cast<QComboBox*>(widget) || qobject_cast<QAbstractScrollArea*>(widget) || qobject_cast<QMenu*>(widget)))
            return;
        // Named by the list, not by its viewport; children (a row's open field) are not painted here.
        const QWidget* named = rows ? static_cast<const QWidget*>(rows) : widget;
        // Only the part in sight is painted: a view that lays out what it paints (a long diff)
        // does no more than on screen.
        // The region's corner is placed at its own point, so what is recorded is in the widget's
        // coordinates.
        const DrawingRecorder& recorder = recording(widget);
        const QRect inside = widget->rect();
        SwitchedOffInks inks;
        for (const auto& drawn : recorder.texts()) {
            const QRect box = drawn.box.toAlignedRect().intersected(inside);
            const QRect place = shownPart(top, widget, box);
            if (drawn.text.trimmed().isEmpty() || place.width() < 2 || place.height() < 2)
                continue;
            // A switched-off row of a table (its box unticked) is inactive: its texts need less
            // contrast, and must look off. An unticked choice in a list is no such row.
            const bool table = qobject_cast<const QTableView*>(rows) != nullptr;
            const QModelIndex index = table ? rows->indexAt(box.center()) : QModelIndex();
            const bool off = index.isValid() && index.data(Qt::CheckStateRole).toInt() == Qt::Unchecked;
            const QFontInfo info(drawn.font);
            const auto pixels = pixelsIn(image, place);
            const KelvorDesign::DrawnText text{pixels, double(info.pixelSize()), info.bold(), !widget->isEnabled() || off};
            if (const auto fault = KelvorDesign::textContrastFault(text))
                add(m_findings.drawn, named, drawn.text, std::string(rows ? "drawn in a row: " : "drawn text: ") + (off ? "switched off, " : "") + *fault);
            if (index.isValid() && index.data(Qt::CheckStateRole).isValid() && !index.data(Qt::DisplayRole).toString().isEmpty())
                inks.add(index.column(), off, drawn.text, pixels);
        }
        inks.judge([&](const QString& text, const std::string& fault) { add(m_findings.switchedOff, named, text, fault); });
        // A table's column titles sit on faces the desktop style paints as cached pictures:
        // their texts are measured, those faces are no symbols.
        if (qobject_cast<const QHeaderView*>(rows))
            return;
        for (const QRectF& drawn : recorder.images()) {
            const QRect place = shownPart(top, widget, drawn.toAlignedRect().intersected(inside));
            if (place.width() < 2 || place.height() < 2)
                continue;
            const auto pixels = pixelsIn(image, place);
            const auto background = KelvorDesign::dominantColour(pixels);
            if (!background || KelvorDesign::strongestContrast(pixels, *background) < 1.05)
                continue;
            if (const auto fault = KelvorDesign::markFault(pixels, *background))
                add(m_findings.drawn, named, shownText(named), (rows ? "symbol in a row: " : "drawn symbol: ") + *fault);
        }
    }

    // What the widget's own painting drew (not its children's), painted once more into a
    // recorder: only the part in sight, so a view that lays out what it paints (a long diff)
    // does no more than on screen. The region's corner is placed at its own point, so what is
    // recorded is in the widget's coordinates. Kept for the rules that ask again.
    const DrawingRecorder& recording(QWidget* widget)
    {
        auto& kept = m_recordings[widget];
        if (!kept) {
            const QRegion inSight = widget->visibleRegion();
            kept = std::make_unique<DrawingRecorder>(widget->size());
            widget->render(kept.get(), inSight.boundingRect().topLeft(), inSight, {});
        }
        return *kept;
    }

    // The texts of a table's rows that have a box to tick, by column, live and switched off:
    // each off text's ink (what stands out most from the background of its box) against the
    // strongest live ink of its column.
    struct SwitchedOffInks {
        struct Ink {
            QString text;
            Color background, ink;
            double contrast = 1;
        };
        std::map<int, std::vector<Ink>> live, off;
        void add(int column, bool switchedOff, const QString& text, const std::vector<Color>& pixels)
        {
            const auto background = KelvorDesign::dominantColour(pixels);
            if (!background)
                return;
            Ink found {text, *background, *background, 1};
            for (const Color& pixel : pixels) {
                if (const double contrast = KelvorDesign::contrastRatio(pixel, *background); contrast > found.contrast) {
                    found.contrast = contrast;
                    found.ink = pixel;
                }
            }
            if (found.contrast > 1.05)
                (switchedOff ? off : live)[column].push_back(found);
        }
        template <typename Report>
        void judge(Report report) const
        {
            for (const auto& [column, inks] : off) {
                const auto liveInks = live.find(column);
                if (liveInks == live.end())
                    continue;
                const auto strongest = std::max_element(liveInks->second.begin(), liveInks->second.end(),
                                                        [](const Ink& a, const Ink& b) { return a.contrast < b.contrast; });
                for (const Ink& ink : inks) {
                    if (const auto fault = KelvorDesign::switchedOffFault(strongest->ink, ink.ink, ink.background))
                        report(ink.text, "beside \"" + strongest->text.left(40).toStdString() + "\": " + *fault);
                }
            }
        }
    };

    // Every text a widget paints, its own or the toolkit's, shows its glyphs whole top to bottom:
    // none reaches past the rectangle the painter clips it to, or past the widget. A text of a
    // scrolled view's content that lies across the view's edge is scrolled, not cut.
    void checkWholeTopToBottom(QWidget* top, QWidget* widget)
    {
        if (widget->window() != top || widget->size().isEmpty())
            return;
        const auto* scroll = qobject_cast<const QAbstractScrollArea*>(widget->parentWidget());
        const bool viewport = scroll && scroll->viewport() == widget;
        const QRectF inside = widget->rect();
        const QRect inSight = widget->visibleRegion().boundingRect();
        constexpr double rounding = 0.5;   // a part of a pixel is smoothing, not a cut
        for (const auto& drawn : recording(widget).texts()) {
            if (drawn.text.trimmed().isEmpty() || drawn.ink.isEmpty() || !drawn.box.toAlignedRect().intersects(inSight))
                continue;
            if (viewport && (drawn.box.top() < inside.top() || drawn.box.bottom() > inside.bottom()))
                continue;
            QRectF room = inside;
            if (drawn.clip)
                room = room.intersected(*drawn.clip);
            // A text view clips its lines to its document's part in sight: a line across that edge
            // is scrolled too.
            if (viewport && (drawn.box.top() < room.top() || drawn.box.bottom() > room.bottom()))
                continue;
            if (room.isEmpty() || drawn.ink.right() <= room.left() || drawn.ink.left() >= room.right())
                continue;   // clipped away across, where other rules judge it
            const double above = room.top() - drawn.ink.top();
            const double below = drawn.ink.bottom() - room.bottom();
            if (above <= rounding && below <= rounding)
                continue;
            const std::string where = below > rounding ? "bottom" : "top";
            add(m_findings.cutTopOrBottom, widget, drawn.text,
                "its glyphs reach " + QString::number(std::max(above, below), 'f', 1).toStdString() + " px past the " + where
                    + " of the " + std::to_string(int(room.height())) + " px it is drawn in");
        }
    }

    // A list that allows no selection draws its current row as it draws the others: a frame or
    // a fill on the first row of a list given the focus reads as a choice that cannot be made.
    // The row is drawn with its index current and again with none current; a difference is a mark.
    void checkNoRowMarked(QWidget* widget)
    {
        auto* view = qobject_cast<QAbstractItemView*>(widget);
        if (!view || qobject_cast<QHeaderView*>(view) || view->selectionMode() != QAbstractItemView::NoSelection || !view->selectionModel())
            return;
        const QPersistentModelIndex current = view->currentIndex();
        if (!current.isValid())
            return;
        const QRect row = view->visualRect(current).intersected(view->viewport()->rect());
        if (row.isEmpty())
            return;
        const QImage marked = view->viewport()->grab(row).toImage();
        // Quietly: what the window does when the current row changes is not this rule's to start.
        const QSignalBlocker quiet(view->selectionModel());
        view->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        const QImage plain = view->viewport()->grab(row).toImage();
        view->selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
        if (marked != plain)
            add(m_findings.markedRows, view, current.data().toString(),
                std::string("its current row is drawn apart from the others") + (view->hasFocus() ? " while it has the focus" : ""));
    }

    // A widget that names its state by its fill's colour alone says which state it shows (the
    // property "colourState"): its fill is kept, to be set beside the fills of its other states.
    void checkStateFill(QWidget* top, QWidget* widget, const QImage& image)
    {
        const QString state = widget->property("colourState").toString();
        if (state.isEmpty())
            return;
        const QRect place = shownPart(top, widget, widget->rect()).intersected(image.rect());
        std::vector<QRect> children;
        for (QWidget* child : widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (child->isVisibleTo(top) && !child->isWindow())
                children.push_back(inImage(top, child, child->rect()));
        }
        std::vector<Color> own;
        for (int y = place.top(); y <= place.bottom(); ++y) {
            for (int x = place.left(); x <= place.right(); ++x) {
                if (std::none_of(children.begin(), children.end(), [x, y](const QRect& child) { return child.contains(x, y); }))
                    own.push_back(colourOf(image.pixel(x, y)));
            }
        }
        if (const auto fill = KelvorDesign::dominantColour(own))
            m_findings.stateFills.push_back({m_scene.name, describe(widget), state.toStdString(),
                                             m_scene.appearance == Appearance::dark, *fill});
    }

    // A checked button among exclusive choices against each unchecked one of its group.
    void checkSelection(QWidget* top, QWidget* widget, const QImage& image)
    {
        auto* chosen = qobject_cast<QAbstractButton*>(widget);
        if (!chosen || !chosen->isChecked() || !chosen->group() || qobject_cast<QCheckBox*>(widget) || qobject_cast<QRadioButton*>(widget))
            return;
        const auto fillOf = [&](QAbstractButton* button) {
            return KelvorDesign::dominantColour(pixelsIn(image, shownPart(top, button, button->rect().adjusted(2, 2, -2, -2))));
        };
        const auto chosenFill = fillOf(chosen);
        if (!chosenFill)
            return;
        const Color accent = KelvorDesign::KelvorTheme::accent.resolved(
            m_scene.appearance == Appearance::dark ? KelvorDesign::Appearance::dark : KelvorDesign::Appearance::light);
        for (QAbstractButton* other : chosen->group()->buttons()) {
            if (other == chosen || other->isChecked() || !other->isVisibleTo(top) || other->visibleRegion().isEmpty())
                continue;
            const auto otherFill = fillOf(other);
            if (!otherFill)
                continue;
            if (const auto fault = KelvorDesign::selectionFault(*chosenFill, *otherFill, accent)) {
                add(m_findings.selections, chosen, chosen->text(), "beside \"" + other->text().toStdString() + "\": " + *fault);
                return;
            }
        }
    }

    // A symbol drawn by itself (a symbol view, the app's mark, an image in a label, a tool
    // button's icon) stands out from what it is drawn on, wherever that is.
    void checkSymbol(QWidget* top, QWidget* widget, const QImage& image)
    {
        QRect mark;
        std::string what;
        if (dynamic_cast<SymbolView*>(widget) || dynamic_cast<AppMark*>(widget)) {
            mark = widget->rect();
            what = "symbol";
        } else if (auto* label = qobject_cast<QLabel*>(widget); label && !label->pixmap().isNull()) {
            const QSize size = label->pixmap().deviceIndependentSize().toSize().boundedTo(label->contentsRect().size());
            mark = QStyle::alignedRect(label->layoutDirection(), label->alignment(), size, label->contentsRect());
            what = "image";
        } else if (auto* tool = qobject_cast<QToolButton*>(widget);
                   tool && !tool->icon().isNull() && tool->toolButtonStyle() == Qt::ToolButtonIconOnly && tool->isEnabled()
                   && qstrcmp(tool->metaObject()->className(), "QLineEditIconButton") != 0) {   // a clear button fades in with text
            mark = QStyle::alignedRect(tool->layoutDirection(), Qt::AlignCenter, tool->iconSize().boundedTo(tool->size()), tool->rect());
            what = "symbol on a tool button";
        } else {
            return;
        }
        const QRect place = shownPart(top, widget, mark);
        if (place.width() < 2 || place.height() < 2)
            return;
        // What the symbol sits on: its own widget's fill where it has one, else the band around.
        auto background = KelvorDesign::dominantColour(pixelsAround(image, place, 3));
        if (!background)
            return;
        if (const auto fault = KelvorDesign::markFault(pixelsIn(image, place), *background))
            add(m_findings.symbols, widget, shownText(widget), what + ": " + *fault);
    }

    // A text field's edge, or its fill, shows against what it sits on.
    void checkEdge(QWidget* top, QWidget* widget, const QImage& image)
    {
        auto* field = qobject_cast<QLineEdit*>(widget);
        if (!field || !field->hasFrame() || !field->isEnabled() || field->visibleRegion().boundingRect() != field->rect())
            return;
        // Inside a combo box or a spin box the outer control draws the edge.
        if (qobject_cast<QComboBox*>(field->parentWidget()) || qobject_cast<QAbstractSpinBox*>(field->parentWidget()))
            return;
        const QRect place = inImage(top, field, field->rect());
        const auto around = KelvorDesign::dominantColour(pixelsAround(image, place, 3));
        if (!around)
            return;
        std::vector<Color> ring = pixelsAround(image, place.adjusted(2, 2, -2, -2), 2);
        if (const auto fault = KelvorDesign::edgeFault(ring, *around))
            add(m_findings.edges, field, field->placeholderText(), *fault);
    }

    // How a push button's face and title are drawn now, in the window's picture.
    std::optional<KelvorDesign::ControlLook> lookOf(QWidget* top, QPushButton* button)
    {
        const QRect place = shownPart(top, button, button->rect());
        if (place.width() < 8 || place.height() < 8)
            return std::nullopt;
        const QImage picture = top->grab(QRect((QPointF(place.topLeft()) / m_scale).toPoint(), (QSizeF(place.size()) / m_scale).toSize()))
                                   .toImage()
                                   .convertToFormat(QImage::Format_RGB32);
        const auto fill = KelvorDesign::dominantColour(pixelsIn(picture, picture.rect().adjusted(3, 3, -3, -3)));
        if (!fill)
            return std::nullopt;
        // The title's ink: what stands out most from the face.
        Color ink = *fill;
        double strongest = 1.0;
        for (const Color& pixel : pixelsIn(picture, picture.rect().adjusted(3, 3, -3, -3))) {
            if (const double contrast = KelvorDesign::contrastRatio(pixel, *fill); contrast > strongest) {
                strongest = contrast;
                ink = pixel;
            }
        }
        return KelvorDesign::ControlLook{*fill, ink};
    }

    // A disabled push button against itself enabled: its title fades and a coloured face goes.
    void checkDisabledLook(QWidget* top, QWidget* widget)
    {
        auto* button = qobject_cast<QPushButton*>(widget);
        if (!button || button->isEnabled() || button->text().isEmpty() || button->isEnabledTo(button->parentWidget())
            || (button->parentWidget() && !button->parentWidget()->isEnabled()))
            return;
        const auto disabled = lookOf(top, button);
        button->setEnabled(true);
        const auto enabled = lookOf(top, button);
        button->setEnabled(false);
        if (!disabled || !enabled)
            return;
        m_disabledLooks.emplace_back(button, *disabled);
        if (const auto fault = KelvorDesign::disabledLookFault(*enabled, *disabled))
            add(m_findings.disabled, button, button->text(), *fault);
    }

    // Each disabled button's title against the faintest other disabled one's in its window, on
    // the window's surface: a title that stands out clearly more reads as one to press.
    void checkDisabledAlike()
    {
        const Color surface = KelvorDesign::KelvorTheme::surface.resolved(
            m_scene.appearance == Appearance::dark ? KelvorDesign::Appearance::dark : KelvorDesign::Appearance::light);
        for (const auto& [button, look] : m_disabledLooks) {
            std::optional<Color> faintest;
            for (const auto& [other, otherLook] : m_disabledLooks) {
                if (other != button && (!faintest || KelvorDesign::contrastRatio(otherLook.ink, surface) < KelvorDesign::contrastRatio(*faintest, surface)))
                    faintest = otherLook.ink;
            }
            if (!faintest)
                continue;
            if (const auto fault = KelvorDesign::disabledAlikeFault(look.ink, *faintest, surface))
                add(m_findings.disabledApart, button, button->text(), *fault);
        }
    }

    // A pane's main content (a view marks it with the property "mainContent") is in sight.
    void checkInSight(QWidget* top, QWidget* widget)
    {
        if (!widget->property("mainContent").toBool())
            return;
        const QRect shown = widget->visibleRegion().boundingRect();
        constexpr int wanted = 60;   // a few lines of a message
        if (const auto fault = KelvorDesign::inSightFault(shown.height(), widget->height(), wanted))
            add(m_findings.sizes, widget, {}, "main content: " + *fault);
        Q_UNUSED(top);
    }

    // Whether a view scrolls its content that way, bringing a part past its viewport into sight.
    static bool scrollsTo(const QAbstractScrollArea* scroll, Qt::Orientation orientation)
    {
        const bool across = orientation == Qt::Horizontal;
        const QScrollBar* bar = across ? scroll->horizontalScrollBar() : scroll->verticalScrollBar();
        const auto policy = across ? scroll->horizontalScrollBarPolicy() : scroll->verticalScrollBarPolicy();
        return policy != Qt::ScrollBarAlwaysOff && bar && bar->maximum() > bar->minimum();
    }

    // No child reaches past what holds it where nothing brings it into sight: the viewport of a
    // pane that does not scroll that way, or any other parent. A drop-down shows its whole text
    // or ends it in "…" with the whole as its tooltip, and a menu's header shows whole.
    void checkInsidePane(QWidget* top, QWidget* widget)
    {
        QWidget* parent = widget->parentWidget();
        // A menu a scene shows open lies over the window, as it does on the desktop.
        if (widget != top && parent && !widget->isWindow() && !qobject_cast<QMenu*>(widget)) {
            constexpr int far = 1 << 24;
            QRect room = parent->rect();
            const auto* scroll = qobject_cast<const QAbstractScrollArea*>(parent->parentWidget());
            // A bar of tabs scrolls its tabs by its own means; its own rules judge it.
            const auto inBar = [](const QWidget* inside) {
                for (; inside; inside = inside->parentWidget()) {
                    if (dynamic_cast<const TabStrip*>(inside) || dynamic_cast<const SectionTabBar*>(inside))
                        return true;
                }
                return false;
            };
            if (scroll && scroll->viewport() == parent && inBar(scroll))
                room.setCoords(-far, room.top(), far, room.bottom());
            else if (scroll && scroll->viewport() == parent) {
                if (scrollsTo(scroll, Qt::Horizontal))
                    room.setCoords(-far, room.top(), far, room.bottom());
                if (scrollsTo(scroll, Qt::Vertical))
                    room.setCoords(room.left(), -far, room.right(), far);
            }
            const QRect placed = widget->geometry();
            const KelvorDesign::PlacedChild child{placed.left(), placed.top(), placed.left() + placed.width(), placed.top() + placed.height(),
                                                  room.left(), room.top(), room.left() + room.width(), room.top() + room.height()};
            if (const auto fault = KelvorDesign::overflowFault(child))
                add(m_findings.outside, widget, shownText(widget), *fault + " of " + describe(parent));
        }
        if (auto* combo = qobject_cast<QComboBox*>(widget); combo && !combo->isEditable() && !combo->currentText().isEmpty()) {
            const auto option = ComboOption::of(combo);
            const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
            const QString text = combo->currentText();
            // The text as the drop-down draws it: after its icon, a pixel in from each side.
            double room = field.width() - 2;
            if (!option.currentIcon.isNull())
                room -= option.iconSize.width() + 4;
            const QFontMetrics metrics(combo->font());
            const QString shown = metrics.elidedText(text, Qt::ElideRight, std::max(0, int(room)));
            const std::string plain = text.toStdString();
            if (const auto fault = KelvorDesign::textFault({plain, shown.toStdString(), double(metrics.horizontalAdvance(text)), room,
                                                            combo->toolTip().toStdString()}))
                add(m_findings.outside, combo, text, "drop-down: " + *fault);
        }
        // A field too short for its text, left alone, shows the text's start: its end hidden
        // reads as a cut, its start hidden as another text.
        if (auto* field = qobject_cast<QLineEdit*>(widget); field && !field->hasFocus() && field->echoMode() == QLineEdit::Normal
            && !qobject_cast<QComboBox*>(field->parentWidget()) && !qobject_cast<QAbstractSpinBox*>(field->parentWidget())) {
            const QFontMetrics metrics(field->font());
            if (field->cursorPosition() > 0 && metrics.horizontalAdvance(field->text().left(field->cursorPosition())) > field->width() - 8)
                add(m_findings.outside, field, field->text(), "a field not in use shows the end of its text, its start hidden");
        }
        if (auto* menu = qobject_cast<QMenu*>(widget); menu && std::find(m_menus.begin(), m_menus.end(), menu) != m_menus.end()) {
            // A header is drawn a margin in from the item's start, and its rule a margin after
            // it to a margin before the end: a header with less room meets its rule.
            const int margin = KelvorDesign::menuHeaderMargin;
            const QFontMetrics metrics(menu->font());
            for (QAction* action : menu->actions()) {
                if (!action->isSeparator() || action->text().isEmpty() || !action->isVisible())
                    continue;
                const std::string plain = action->text().toStdString();
                const double needed = metrics.horizontalAdvance(action->text()) + 3 * margin + 1;
                if (const auto fault = KelvorDesign::textFault({plain, plain, needed, double(menu->actionGeometry(action).width()), {}}))
                    add(m_findings.outside, menu, action->text(), "menu header: " + *fault);
            }
        }
        Q_UNUSED(top);
    }

    // The backgrounds of the large parts of a window: the theme's surface, or clearly another
    // role (a text field, a list), never a second grey beside it.
    void checkSurfaces(QWidget* top, const QList<QWidget*>& widgets, const QImage& image)
    {
        const auto appearance = m_scene.appearance == Appearance::dark ? KelvorDesign::Appearance::dark : KelvorDesign::Appearance::light;
        const int large = top->width() * top->height() / 40;
        std::set<QRgb> seen;
        for (QWidget* widget : widgets) {
            // A field drawn without a frame (a page's title to rename in place) reads as text on
            // the surface: a background of its own, however small, is a slab beside it.
            const auto* field = qobject_cast<QLineEdit*>(widget);
            const auto viewOf = [](const QWidget* viewport) {
                const auto* view = viewport ? qobject_cast<const QAbstractItemView*>(viewport->parentWidget()) : nullptr;
                return view && view->viewport() == viewport ? view : nullptr;
            };
            // Only one that fills its own background: one that shows a box drawn around it (a
            // field's rounded edge) lies in that box. A cell's editor shows the field colour
            // while it is typed into, and a drop-down's or a spin box's field has the edge of its
            // control: roles of their own.
            const bool frameless = field && !field->hasFrame() && field->palette().color(QPalette::Base).alpha() > 0
                && !viewOf(field->parentWidget()) && !qobject_cast<QComboBox*>(field->parentWidget())
                && !qobject_cast<QAbstractSpinBox*>(field->parentWidget());
            if (!widget->isVisibleTo(top) || (widget->width() * widget->height() < large && !frameless))
                continue;
            // A button's face, a scroll bar's trough and a table's column titles are controls,
            // not surfaces.
            if (qobject_cast<QAbstractButton*>(widget) || qobject_cast<QScrollBar*>(widget)
                || (widget->parentWidget() && qobject_cast<QHeaderView*>(widget->parentWidget())))
                continue;
            // A menu is a popup on a surface of its own (a scene draws it inside its window).
            if (qobject_cast<QMenu*>(widget))
                continue;
            // Text to edit sits on the field colour, a role of its own.
            if (qobject_cast<QTextEdit*>(widget) || qobject_cast<QPlainTextEdit*>(widget) || (field && !frameless))
                continue;
            if (auto* editor = widget->parentWidget(); editor && (qobject_cast<QTextEdit*>(editor->parentWidget()) || qobject_cast<QPlainTextEdit*>(editor->parentWidget())))
                continue;
            // Its own background: what shows between its children (every other pixel each way).
            const QRect place = shownPart(top, widget, widget->rect()).intersected(image.rect());
            std::vector<QRect> children;
            for (QWidget* child : widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (child->isVisibleTo(top) && !child->isWindow())
                    children.push_back(inImage(top, child, child->rect()));
            }
            std::vector<Color> own;
            for (int y = place.top(); y <= place.bottom(); y += 2) {
                const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
                for (int x = place.left(); x <= place.right(); x += 2) {
                    if (std::none_of(children.begin(), children.end(), [x, y](const QRect& child) { return child.contains(x, y); }))
                        own.push_back(colourOf(line[x]));
                }
            }
            // A thin margin is no background a person sees.
            if (own.size() < 400)
                continue;
            // Text sits on the field colour, a role of its own; a list, a table or a frameless
            // field sits on the surface it is part of.
            const auto* view = viewOf(widget);
            const bool onSurface = frameless || view;
            const auto background = KelvorDesign::dominantColour(own);
            if (!background || !seen.insert(background->rgb() | (onSurface ? 0x1000000u : 0u)).second)
                continue;
            std::vector<Color> roles;
            if (!onSurface)
                roles = {colourOf(QApplication::palette().color(QPalette::Base).rgb()),
                         colourOf(QApplication::palette().color(QPalette::AlternateBase).rgb())};
            if (const auto fault = KelvorDesign::surfaceFault(*background, appearance, roles))
                add(m_findings.surfaces, view ? view : widget, shownText(widget), *fault);
        }
    }

    bool isForeign(Color colour) const
    {
        return std::any_of(m_foreign.begin(), m_foreign.end(), [colour](Color other) { return other.rgb() == colour.rgb(); });
    }

    const Scene& m_scene;
    Findings& m_findings;
    std::vector<Color> m_foreign;
    std::set<QRgb> m_watched;
    std::vector<std::pair<QRgb, QRgb>> m_counterparts;   // a foreign colour and the scene's own for it
    qreal m_scale = 1.0;
    std::vector<QMenu*> m_menus;
    std::vector<std::pair<QPushButton*, KelvorDesign::ControlLook>> m_disabledLooks;   // in the window inspected
    std::map<QWidget*, std::unique_ptr<DrawingRecorder>> m_recordings;
};

// ---- Scroll bars: the thumb is the mark a person looks for ----

struct ScrollBarOption : QScrollBar {
    using QScrollBar::initStyleOption;
};

struct ScrollThumbs {
    std::vector<Finding> faults;
    std::set<std::string> judged;   // "<light|dark> <language>": the palettes and languages seen
};

ScrollThumbs& scrollThumbs()
{
    static ScrollThumbs all;
    return all;
}

// Every scroll bar the window shows with a thumb: the commonest colour inside the thumb against
// the commonest colour of the trough beside it, as the bar drew them.
void checkScrollThumbs(const Scene& scene, QWidget* top)
{
    for (QScrollBar* bar : top->findChildren<QScrollBar*>()) {
        if (bar->window() != top || !bar->isVisibleTo(top) || bar->visibleRegion().isEmpty() || bar->minimum() == bar->maximum())
            continue;
        QStyleOptionSlider option;
        static_cast<const ScrollBarOption*>(bar)->initStyleOption(&option);
        const QImage image = bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const qreal scale = image.devicePixelRatio();
        const auto rectOf = [&](QStyle::SubControl part) {
            const QRect rect = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, bar);
            return QRect((QPointF(rect.topLeft()) * scale).toPoint(), (QSizeF(rect.size()) * scale).toSize()).intersected(image.rect());
        };
        const QRect slider = rectOf(QStyle::SC_ScrollBarSlider);
        std::vector<Color> trough;
        for (auto page : {QStyle::SC_ScrollBarAddPage, QStyle::SC_ScrollBarSubPage}) {
            const auto pixels = pixelsIn(image, rectOf(page).adjusted(0, 0, -1, -1));
            trough.insert(trough.end(), pixels.begin(), pixels.end());
        }
        // The middle of the thumb, clear of its rounded ends and smoothed sides.
        const QPoint middle = slider.center();
        const int across = std::max(1, (option.orientation == Qt::Vertical ? slider.width() : slider.height()) / 4);
        const QRect core = option.orientation == Qt::Vertical ? QRect(middle.x() - across / 2, slider.top() + 4, across, slider.height() - 8)
                                                              : QRect(slider.left() + 4, middle.y() - across / 2, slider.width() - 8, across);
        const auto thumb = KelvorDesign::dominantColour(pixelsIn(image, core));
        const auto troughColour = KelvorDesign::dominantColour(trough);
        if (!thumb || !troughColour)
            continue;
        auto& found = scrollThumbs();
        found.judged.insert(std::string(scene.appearance == Appearance::dark ? "dark " : "light ")
                            + (QLocale().language() == QLocale::Italian ? "it" : "en"));
        const Color ink = colourOf(bar->palette().color(QPalette::WindowText).rgb());
        if (const auto fault = KelvorDesign::scrollThumbFault(*thumb, *troughColour, ink))
            found.faults.push_back({scene.name, describe(bar), {}, *fault});
    }
}

// ---- Sheets: a sheet or an alert stands apart from the window under it ----

struct SheetEdges {
    std::vector<Finding> faults;
    std::set<std::string> judged;   // "<light|dark> <language>"
};

SheetEdges& sheetEdges()
{
    static SheetEdges all;
    return all;
}

// The sheet's outermost ring of pixels against its surface just inside: the edge a person sees
// between the sheet and whatever is around it, whichever window that is.
void checkSheetEdge(const Scene& scene, QWidget* sheet)
{
    const QImage image = sheet->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (image.width() < 20 || image.height() < 20)
        return;
    const QRect whole = image.rect();
    std::vector<Color> ring;
    for (int x = 0; x < whole.width(); x += 2) {
        ring.push_back(colourOf(image.pixel(x, 0)));
        ring.push_back(colourOf(image.pixel(x, whole.height() - 1)));
    }
    for (int y = 0; y < whole.height(); y += 2) {
        ring.push_back(colourOf(image.pixel(0, y)));
        ring.push_back(colourOf(image.pixel(whole.width() - 1, y)));
    }
    // Its surface: the commonest colour a few pixels in from the ring.
    const auto inside = KelvorDesign::dominantColour(pixelsAround(image, whole.adjusted(6, 6, -6, -6), 3));
    if (!inside)
        return;
    // The ring is the edge only where most of it differs from the surface: a stray control
    // touching one side is no edge.
    const auto edge = KelvorDesign::dominantColour(ring);
    auto& found = sheetEdges();
    found.judged.insert(std::string(scene.appearance == Appearance::dark ? "dark " : "light ")
                        + (QLocale().language() == QLocale::Italian ? "it" : "en"));
    if (const auto fault = KelvorDesign::edgeFault({*edge}, *inside))
        found.faults.push_back({scene.name, describe(sheet), sheet->windowTitle().toStdString(), *fault});
}

// ---- Italian: no English left where the catalogue has the window's words ----

struct EnglishLeft {
    std::vector<Finding> faults;
    int judged = 0;   // texts looked at in the Italian renders
};

EnglishLeft& englishLeft()
{
    static EnglishLeft all;
    return all;
}

// In an Italian render, a shown text (a label's, a button's, one a view paints) that is itself an
// English text of the models' catalogue with an Italian translation there came past it: a fixture
// that wrote the English, or a view that showed a model's word untranslated.
void checkEnglishLeft(const Scene& scene, QWidget* top)
{
    if (QLocale().language() != QLocale::Italian)
        return;
    auto& found = englishLeft();
    // Names that stay as they are in every language: the tip service's own.
    static const std::set<QString> properNames = {QString::fromUtf8(TipPrompt::serviceName.data(), TipPrompt::serviceName.size())};
    const auto judge = [&](const QWidget* widget, QString text) {
        text = text.trimmed();
        if (text.isEmpty() || properNames.count(text))
            return;
        ++found.judged;
        const QByteArray english = text.toUtf8();
        const QString italian = QCoreApplication::translate("KelvorTrevix", english.constData());
        if (italian != text)
            found.faults.push_back({scene.name, describe(widget), text.toStdString(), "in Italian it reads \"" + italian.toStdString() + "\""});
    };
    QList<QWidget*> widgets = top->findChildren<QWidget*>();
    widgets.prepend(top);
    for (QWidget* widget : widgets) {
        if (widget->window() != top || !widget->isVisibleTo(top))
            continue;
        if (const auto* label = qobject_cast<QLabel*>(widget))
            judge(widget, label->text());
        else if (const auto* button = qobject_cast<QAbstractButton*>(widget))
            judge(widget, withoutMnemonic(button->text()));
        if (const auto* painter = dynamic_cast<const PaintedTexts*>(widget))
            for (const auto& placed : painter->paintedTexts())
                judge(widget, QString::fromStdString(placed.shown));
    }
}

// Builds the scene and runs the rules over its window and the sheets and alerts open on it.
void inspect(const Scene& scene, Findings& found)
{
    try {
        inspectScene(scene, [&](QWidget* window) {
            Inspector inspector(scene, found);
            inspector.checkSize(window);
            inspector.inspect(window);
            checkScrollThumbs(scene, window);
            checkEnglishLeft(scene, window);
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (top != window && top->isVisible() && qobject_cast<QDialog*>(top) && top->parentWidget()
                    && top->parentWidget()->window() == window) {
                    inspector.inspect(top);
                    checkScrollThumbs(scene, top);
                    checkSheetEdge(scene, top);
                    checkEnglishLeft(scene, top);
                }
            }
        });
        ++found.inspected;
    } catch (const std::exception& problem) {
        found.broken.push_back(problem.what());
    }
}

// Every scene once for all the rules: building them all takes a while.
const Findings& findings()
{
    static const Findings all = [] {
        Findings found;
        for (const auto& [area, scene] : scenes())
            inspect(scene, found);
        // Again in Italian, whose texts are longer: named "<scene> (it)".
        installTranslations(QLocale(QLocale::Italian, QLocale::Italy));
        for (auto [area, scene] : scenes()) {
            scene.name += " (it)";
            inspect(scene, found);
        }
        installTranslations(QLocale(QLocale::English));
        return found;
    }();
    return all;
}

std::string report(const std::vector<Finding>& list)
{
    std::ostringstream out;
    for (const auto& finding : list)
        out << "\n  " << finding.scene << ": " << finding.widget << " \"" << finding.text << "\": " << finding.why;
    return out.str();
}

// Faults the rules find that are not mended yet, by scene and widget. A finding not listed
// fails its rule; a listed one no longer found fails too, so the lists only shrink.
const std::set<std::string> knownFaintTexts = {};

const std::set<std::string> knownSecondSurfaces = {};

const std::set<std::string> knownFaintSymbols = {};

// The narrow gRPC stream editor is held at 514 px by its hint row.
const std::set<std::string> knownWrongSizes = {
};

// The findings not among the known faults, and the known faults no longer found.
std::string unexpected(const std::vector<Finding>& list, const std::set<std::string>& known)
{
    std::vector<Finding> fresh;
    std::set<std::string> found;
    for (const auto& finding : list) {
        const std::string key = finding.scene + ": " + finding.widget;
        found.insert(key);
        if (!known.count(key))
            fresh.push_back(finding);
    }
    std::string out = fresh.empty() ? "" : std::to_string(fresh.size()) + " new:" + report(fresh);
    for (const auto& key : known) {
        if (!found.count(key))
            out += "\n  mended, take it off the list: " + key;
    }
    return out;
}

class ScreensReadable : public Testing::GuiTest {
protected:
    void SetUp() override
    {
        const auto& all = findings();
        ASSERT_GT(all.inspected, 0);
        EXPECT_TRUE(all.broken.empty()) << all.broken.front();
    }
};

} // namespace

TEST_F(ScreensReadable, NoTextIsWiderThanItsRoom)
{
    const auto& list = findings().texts;
    EXPECT_TRUE(list.empty()) << list.size() << " texts cut:" << report(list);
}

TEST_F(ScreensReadable, CheckBoxesAndSymbolsOnFilledButtonsStandOut)
{
    const auto& list = findings().marks;
    EXPECT_TRUE(list.empty()) << list.size() << " marks that cannot be seen:" << report(list);
}

TEST_F(ScreensReadable, NoColourComesFromTheOtherAppearance)
{
    const auto& list = findings().colours;
    EXPECT_TRUE(list.empty()) << list.size() << " colours of the other appearance:" << report(list);
}

TEST_F(ScreensReadable, EveryTextStandsOutFromWhatItIsDrawnOn)
{
    const std::string problems = unexpected(findings().contrast, knownFaintTexts);
    EXPECT_TRUE(problems.empty()) << "texts too faint:" << problems;
}

TEST_F(ScreensReadable, AChosenSegmentStandsApartFromTheOthers)
{
    const auto& list = findings().selections;
    EXPECT_TRUE(list.empty()) << list.size() << " choices that cannot be told apart:" << report(list);
}

TEST_F(ScreensReadable, EverySymbolStandsOutFromWhatItIsDrawnOn)
{
    const std::string problems = unexpected(findings().symbols, knownFaintSymbols);
    EXPECT_TRUE(problems.empty()) << "symbols that cannot be seen:" << problems;
}

TEST_F(ScreensReadable, AWindowHasOneSurface)
{
    const std::string problems = unexpected(findings().surfaces, knownSecondSurfaces);
    EXPECT_TRUE(problems.empty()) << "second surfaces:" << problems;
}

TEST_F(ScreensReadable, AViewTakesTheSizeItIsShownAtAndKeepsItsContentInSight)
{
    const std::string problems = unexpected(findings().sizes, knownWrongSizes);
    EXPECT_TRUE(problems.empty()) << "views of the wrong size:" << problems;
}

TEST_F(ScreensReadable, TextFieldsShowTheirEdges)
{
    const auto& list = findings().edges;
    EXPECT_TRUE(list.empty()) << list.size() << " fields without an edge:" << report(list);
}

TEST_F(ScreensReadable, ADisabledControlReadsAsDisabled)
{
    const auto& list = findings().disabled;
    EXPECT_TRUE(list.empty()) << list.size() << " disabled controls that read as enabled:" << report(list);
}

TEST_F(ScreensReadable, TextAViewPaintsItselfStandsOut)
{
    const auto& list = findings().painted;
    EXPECT_TRUE(list.empty()) << list.size() << " painted texts too faint:" << report(list);
}

TEST_F(ScreensReadable, NoBarIsWiderThanItsWindow)
{
    const auto& list = findings().bars;
    EXPECT_TRUE(list.empty()) << list.size() << " bars out of reach:" << report(list);
}

TEST_F(ScreensReadable, ACutTextEndsInAnEllipsis)
{
    const auto& list = findings().cuts;
    EXPECT_TRUE(list.empty()) << list.size() << " texts hidden in part without \u2026:" << report(list);
}

TEST_F(ScreensReadable, AChildStaysInsideItsPane)
{
    const auto& list = findings().outside;
    EXPECT_TRUE(list.empty()) << list.size() << " children past their pane, drop-downs and menu headers cut:" << report(list);
}

TEST_F(ScreensReadable, EveryPaintedTextIsMeasured)
{
    const auto& list = findings().drawn;
    EXPECT_TRUE(list.empty()) << list.size() << " texts and symbols a view draws too faintly:" << report(list);
}

TEST_F(ScreensReadable, DisabledButtonsLookAlike)
{
    const auto& list = findings().disabledApart;
    EXPECT_TRUE(list.empty()) << list.size() << " disabled buttons brighter than the others disabled beside them:" << report(list);
}

// Two states a view tells apart by its fill's colour alone, each seen in some scene of the same
// appearance: their fills lie visibly apart.
TEST_F(ScreensReadable, StatesApartByColourLookApart)
{
    using StateFill = Findings::StateFill;
    std::map<std::tuple<std::string, bool, std::string>, StateFill> first;   // a view's class, dark, its state
    for (const auto& seen : findings().stateFills)
        first.try_emplace({seen.widget, seen.dark, seen.state}, seen);
    std::vector<Finding> alike;
    for (auto one = first.begin(); one != first.end(); ++one) {
        for (auto other = std::next(one); other != first.end(); ++other) {
            const auto& [a, b] = std::pair<const StateFill&, const StateFill&>(one->second, other->second);
            if (a.widget != b.widget || a.dark != b.dark)
                continue;
            if (const auto fault = KelvorDesign::statesApartFault(a.fill, b.fill))
                alike.push_back({a.scene + " / " + b.scene, a.widget, a.state + " / " + b.state, *fault});
        }
    }
    std::set<std::string> states;
    for (const auto& [key, seen] : first)
        states.insert(seen.widget + " " + seen.state);
    EXPECT_GE(states.size(), 2u) << "no view shows two of its states by colour in the scenes";
    EXPECT_TRUE(alike.empty()) << alike.size() << " states that look alike:" << report(alike);
}

TEST_F(ScreensReadable, AListThatAllowsNoChoiceMarksNoRow)
{
    const auto& list = findings().markedRows;
    EXPECT_TRUE(list.empty()) << list.size() << " lists that allow no choice and mark a row:" << report(list);
}

TEST_F(ScreensReadable, SwitchedOffLooksOff)
{
    const auto& list = findings().switchedOff;
    EXPECT_TRUE(list.empty()) << list.size() << " switched-off rows that read as live:" << report(list);
}

TEST_F(ScreensReadable, TextIsWholeTopToBottom)
{
    const auto& list = findings().cutTopOrBottom;
    EXPECT_TRUE(list.empty()) << list.size() << " texts cut at the top or the bottom:" << report(list);
}

TEST_F(ScreensReadable, TheChosenTabIsWhole)
{
    const auto& list = findings().wholeTabs;
    EXPECT_TRUE(list.empty()) << list.size() << " chosen tabs cut:" << report(list);
}

// A scroll bar's thumb stands out from its trough and is the darker of the two in light, the
// lighter in dark, in both palettes and both languages.
TEST_F(ScreensReadable, AScrollThumbStandsOut)
{
    const auto& found = scrollThumbs();
    for (const char* seen : {"light en", "dark en", "light it", "dark it"})
        EXPECT_TRUE(found.judged.count(seen)) << "no scene shows a scroll bar with a thumb: " << seen;
    EXPECT_TRUE(found.faults.empty()) << found.faults.size() << " thumbs that can't be found:" << report(found.faults);
}

// A sheet or an alert draws an edge that stands out from its own surface, so it reads as lying
// over its window, in both palettes and both languages.
TEST_F(ScreensReadable, ASheetStandsApartFromItsWindow)
{
    const auto& found = sheetEdges();
    for (const char* seen : {"light en", "dark en", "light it", "dark it"})
        EXPECT_TRUE(found.judged.count(seen)) << "no scene shows a sheet: " << seen;
    EXPECT_TRUE(found.faults.empty()) << found.faults.size() << " sheets without an edge:" << report(found.faults);
}

// The Italian renders show the catalogue's words, not the English they translate.
TEST_F(ScreensReadable, NoEnglishIsLeftInItalian)
{
    const auto& found = englishLeft();
    EXPECT_GT(found.judged, 1000) << "the Italian renders showed hardly any text";
    EXPECT_TRUE(found.faults.empty()) << found.faults.size() << " English texts in Italian renders:" << report(found.faults);
}

// States no scene shows, held to the same rules.
class ReadableViews : public Testing::GuiTest {};

// Widgets of this program that paint a text or a symbol and say nothing of it (in the program's
// namespace, as the program's own widgets are).
namespace KelvorTrevix::ui {
namespace {

class DrawsAText : public QWidget {
public:
    DrawsAText(QColor ink, QWidget* parent) : QWidget(parent), m_ink(ink) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(m_ink);
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("Changed"));
    }

private:
    QColor m_ink;
};

class DrawsASymbol : public QWidget {
public:
    DrawsASymbol(QColor ink, QWidget* parent) : QWidget(parent), m_ink(ink) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0xE2, 0xB7, 0x7F));
        // A round symbol: its box shows the fill around it.
        QImage shape(16, 16, QImage::Format_ARGB32_Premultiplied);
        shape.fill(Qt::transparent);
        QPainter dot(&shape);
        dot.setRenderHint(QPainter::Antialiasing);
        dot.setPen(Qt::NoPen);
        dot.setBrush(m_ink);
        dot.drawEllipse(QRectF(2, 2, 12, 12));
        dot.end();
        painter.drawImage(QRectF(8, 8, 16, 16), shape);
    }

private:
    QColor m_ink;
};

} // namespace
} // namespace KelvorTrevix::ui

TEST_F(ReadableViews, AWidgetThatPaintsItsOwnFaintTextOrSymbolIsMeasured)
{
    Findings found;
    inspect({"painted-marks",
             [](Stage&) -> QWidget* {
                 auto* window = new QWidget;
                 window->resize(400, 200);
                 const std::tuple<const char*, QWidget*, QRect> widgets[] = {
                     {"faint text", new DrawsAText(QColor(0xC8, 0xC4, 0xBE), window), QRect(10, 10, 120, 30)},
                     {"readable text", new DrawsAText(QColor(0x1D, 0x1D, 0x1F), window), QRect(10, 60, 120, 30)},
                     {"white on the light accent", new DrawsASymbol(Qt::white, window), QRect(200, 10, 32, 32)},
                     {"dark on the light accent", new DrawsASymbol(QColor(0x1B, 0x31, 0x49), window), QRect(200, 60, 32, 32)},
                 };
                 for (const auto& [name, widget, place] : widgets) {
                     widget->setObjectName(QLatin1String(name));
                     widget->setGeometry(place);
                 }
                 return window;
             },
             Appearance::light, QSize(400, 200)},
            found);
    ASSERT_EQ(found.inspected, 1) << (found.broken.empty() ? "" : found.broken.front());
    std::set<std::string> named;
    for (const auto& finding : found.drawn)
        named.insert(finding.widget);
    EXPECT_EQ(named, (std::set<std::string>{"QWidget faint text", "QWidget white on the light accent"})) << report(found.drawn);
}

TEST_F(ReadableViews, TheChooseFilesSheetWithNothingFoundShowsEveryButtonsTitle)
{
    Findings found;
    inspect({"choose-files-nothing-found",
             [](Stage& stage) -> QWidget* {
                 ChooseFilesRequest request;
                 request.top = stage.home() / "shop-api";
                 return makeChooseFilesSheet(stage.model(), request, nullptr);
             },
             Appearance::light, QSize()},
            found);
    ASSERT_EQ(found.inspected, 1) << (found.broken.empty() ? "" : found.broken.front());
    EXPECT_TRUE(found.texts.empty()) << report(found.texts);
}

TEST_F(ReadableViews, ARequestThatInheritsItsAuthShowsTheWholeNote)
{
    Findings found;
    const std::pair<QSize, std::string> cases[] = {
        {QSize(1100, 800), "Store"},
        {QSize(760, 560), "Store"},
        {QSize(1100, 800), "The storefront's public API, with orders, billing and the live order updates"},   // two lines
    };
    for (const auto& [size, name] : cases) {
        inspect({"request-auth-inherited",
                 [size, name](Stage& stage) -> QWidget* {
                     TrevixKit::Request request("GET", "https://api.example.com/users");
                     TrevixKit::Item item("List users", request);
                     item.id = "inherits";
                     TrevixKit::Collection collection(name, {TrevixKit::Item::folder("Users", {item})}, "store");
                     TrevixKit::Auth auth("bearer");
                     auth.setValue("{{token}}", "token");
                     collection.auth = auth;
                     stage.seed(collection);
                     auto tab = std::make_shared<RequestTab>(item, "store");
                     tab->section.set(RequestSection::auth);
                     auto* window = new QWidget;
                     stage.context().window = window;
                     auto* layout = new QVBoxLayout(window);
                     layout->addWidget(new RequestEditorView(stage.context(), tab, window));
                     window->resize(size);
                     return window;
                 },
                 Appearance::light, size},
                found);
    }
    ASSERT_EQ(found.inspected, 3) << (found.broken.empty() ? "" : found.broken.front());
    EXPECT_TRUE(found.texts.empty()) << report(found.texts);
}

TEST_F(ReadableViews, ASymbolUnderAnOpenMenuIsNotJudgedButOneBesideItIs)
{
    Findings found;
    inspect({"faint-symbols-and-a-menu",
             [](Stage&) -> QWidget* {
                 auto* window = new QWidget;
                 window->resize(400, 300);
                 const QIcon faint = tintedIcon(Icons::icon("plus"), QColor(0xe8, 0xe8, 0xe8));
                 for (const auto& [name, x] : {std::pair{"covered", 30}, std::pair{"beside", 300}}) {
                     auto* button = new QToolButton(window);
                     button->setObjectName(QLatin1String(name));
                     button->setIcon(faint);
                     button->setIconSize(QSize(16, 16));
                     button->setAutoRaise(true);
                     button->setGeometry(x, 20, 26, 26);
                 }
                 // A menu shown open in the window, as the scenes of a menu do, over the first.
                 auto* menu = new QMenu(window);
                 menu->addAction(QStringLiteral("Personal"));
                 menu->addAction(QStringLiteral("Add Team Space…"));
                 menu->setWindowFlags(Qt::Widget);
                 menu->adjustSize();
                 menu->move(10, 10);
                 menu->show();
                 menu->raise();
                 return window;
             },
             Appearance::light, QSize(400, 300)},
            found);
    ASSERT_EQ(found.inspected, 1) << (found.broken.empty() ? "" : found.broken.front());
    ASSERT_EQ(found.symbols.size(), 1u) << report(found.symbols);
    EXPECT_EQ(found.symbols.front().widget, "QToolButton beside");
}

// ---- Outside text acts on no screen
// Every scene once more with its outside names hostile (each carries an override, an isolate,
// a right-to-left mark and a joiner): no text a widget shows, no item's display or tooltip, no
// window title and no text a view paints itself may hold one of them raw. Light scenes are
// walked in English, dark ones in Italian: the two appearances of a scene show the same texts,
// so each builder is seen in both languages at the cost of one run.

namespace {

// The first bidi control, or C0 control other than tab and line feed, a text holds raw.
std::optional<char32_t> rawControl(const QString& text)
{
    for (const char32_t c : text.toUcs4()) {
        const bool bidi = (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E || c == 0x200F || c == 0x061C;
        if (bidi || (c < 0x20 && c != U'\t' && c != U'\n'))
            return c;
    }
    return std::nullopt;
}

struct ControlFindings {
    int inspected = 0;
    std::vector<std::string> broken;
    std::vector<Finding> found;
};

class ControlWalker {
public:
    ControlWalker(const Scene& scene, ControlFindings& findings) : m_scene(scene), m_findings(findings) {}

    void walk(QWidget* top)
    {
        check(top, top->windowTitle(), "window title");
        QList<QWidget*> widgets = top->findChildren<QWidget*>();
        widgets.prepend(top);
        for (QWidget* widget : widgets) {
            if (!widget->isVisibleTo(top) && widget != top)
                continue;
            walkWidget(widget);
        }
    }

private:
    void check(const QWidget* widget, const QString& text, const std::string& where)
    {
        const auto control = rawControl(text);
        if (!control)
            return;
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(*control));
        m_findings.found.push_back({m_scene.name, describe(widget), visibleText(text.left(80).toStdString()),
                                    where + " holds a raw " + code});
    }

    void walkModel(const QWidget* widget, const QAbstractItemModel* model, const QModelIndex& parent, int depth)
    {
        const int rows = std::min(model->rowCount(parent), 300);
        const int columns = model->columnCount(parent);
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < columns; ++column) {
                const QModelIndex index = model->index(row, column, parent);
                check(widget, index.data(Qt::DisplayRole).toString(), "item display");
                check(widget, index.data(Qt::ToolTipRole).toString(), "item tooltip");
                if (column == 0 && depth < 4 && model->hasChildren(index))
                    walkModel(widget, model, index, depth + 1);
            }
        }
        if (!parent.isValid()) {
            for (int column = 0; column < columns; ++column)
                check(widget, model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString(), "column title");
        }
    }

    void walkWidget(QWidget* widget)
    {
        check(widget, widget->toolTip(), "tooltip");
        if (widget->isWindow())
            check(widget, widget->windowTitle(), "window title");
        if (const auto* label = qobject_cast<const QLabel*>(widget))
            check(widget, label->text(), "text");
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
            check(widget, button->text(), "text");
        if (const auto* field = qobject_cast<const QLineEdit*>(widget)) {
            check(widget, field->text(), "text");
            check(widget, field->placeholderText(), "placeholder");
        }
        if (const auto* edit = qobject_cast<const QPlainTextEdit*>(widget)) {
            check(widget, edit->toPlainText(), "text");
            check(widget, edit->placeholderText(), "placeholder");
        }
        if (const auto* edit = qobject_cast<const QTextEdit*>(widget)) {
            check(widget, edit->toPlainText(), "text");
            check(widget, edit->placeholderText(), "placeholder");
        }
        if (const auto* box = qobject_cast<const QComboBox*>(widget); box && box->model())
            walkModel(widget, box->model(), box->rootModelIndex(), 0);
        if (const auto* tabs = qobject_cast<const QTabBar*>(widget)) {
            for (int index = 0; index < tabs->count(); ++index) {
                check(widget, tabs->tabText(index), "tab");
                check(widget, tabs->tabToolTip(index), "tab tooltip");
            }
        }
        if (const auto* menu = qobject_cast<const QMenu*>(widget)) {
            for (const QAction* action : menu->actions()) {
                check(widget, action->text(), "menu item");
                check(widget, action->toolTip(), "menu item tooltip");
            }
        }
        if (const auto* view = qobject_cast<const QAbstractItemView*>(widget); view && view->model())
            walkModel(widget, view->model(), view->rootIndex(), 0);
        if (const auto* painter = dynamic_cast<const PaintedTexts*>(widget)) {
            for (const auto& placed : painter->paintedTexts())
                check(widget, QString::fromStdString(placed.shown), "painted text");
        }
        walkPainted(widget);
    }

    // What the program's own widgets and every list's rows paint, found as the contrast rule
    // finds it: painted once more into a recorder.
    void walkPainted(QWidget* widget)
    {
        const auto* scroll = qobject_cast<const QAbstractScrollArea*>(widget->parentWidget());
        const bool viewport = scroll && scroll->viewport() == widget;
        const auto* rows = viewport ? qobject_cast<const QAbstractItemView*>(scroll) : nullptr;
        if (!rows && (viewport || !isOwnClass(widget)))
            return;
        const QRegion inSight = widget->visibleRegion();
        if (inSight.isEmpty())
            return;
        DrawingRecorder recorder(widget->size());
        widget->render(&recorder, inSight.boundingRect().topLeft(), inSight, {});
        const QWidget* named = rows ? static_cast<const QWidget*>(rows) : widget;
        for (const auto& drawn : recorder.texts())
            check(named, drawn.text, rows ? "text drawn in a row" : "drawn text");
    }

    const Scene& m_scene;
    ControlFindings& m_findings;
};

void inspectControls(const Scene& scene, ControlFindings& found)
{
    try {
        inspectScene(scene, [&](QWidget* window) {
            ControlWalker walker(scene, found);
            walker.walk(window);
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (top != window && top->isVisible() && qobject_cast<QDialog*>(top) && top->parentWidget()
                    && top->parentWidget()->window() == window)
                    walker.walk(top);
            }
        });
        ++found.inspected;
    } catch (const std::exception& problem) {
        found.broken.push_back(problem.what());
    }
}

const ControlFindings& hostileFindings()
{
    static const ControlFindings all = [] {
        ControlFindings found;
        setHostileNames(true);
        for (const auto& [area, scene] : scenes()) {
            if (scene.appearance == Appearance::light)
                inspectControls(scene, found);
        }
        installTranslations(QLocale(QLocale::Italian, QLocale::Italy));
        for (auto [area, scene] : scenes()) {
            if (scene.appearance == Appearance::dark) {
                scene.name += " (it)";
                inspectControls(scene, found);
            }
        }
        installTranslations(QLocale(QLocale::English));
        setHostileNames(false);
        return found;
    }();
    return all;
}

} // namespace

TEST_F(ScreensReadable, NoOutsideControlActs)
{
    const auto& hostile = hostileFindings();
    ASSERT_GT(hostile.inspected, 0);
    EXPECT_TRUE(hostile.broken.empty()) << hostile.broken.size() << " scenes not built with hostile names, the first: " << hostile.broken.front();
    EXPECT_TRUE(hostile.found.empty()) << hostile.found.size() << " outside texts with their controls in effect:" << report(hostile.found);
}
