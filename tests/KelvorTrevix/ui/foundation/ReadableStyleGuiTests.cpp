// The application's style reads a few of its icons when they are first drawn: the toolbar's
// overflow arrow and a text field's clear button must still look as the desktop style draws
// them, at each size, state and pixel ratio, and in a toolbar that overflows.
#include "../support/GuiTesting.h"

#include <KelvorTrevix/ui/foundation/ReadableStyle.h>
#include <design/Readable.h>

#include <QIcon>
#include <QImage>
#include <QMainWindow>
#include <QPushButton>
#include <QPainter>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QToolBar>
#include <QToolButton>

#include <memory>

using namespace KelvorTrevix::ui;
using namespace KelvorTrevix::ui::Testing;

namespace {

class ReadableStyleIcons : public GuiTest {};

QImage painted(const QIcon& icon, QSize size, QIcon::Mode mode, qreal ratio)
{
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    icon.paint(&painter, QRect(QPoint(), size), Qt::AlignCenter, mode);
    return image;
}

TEST_F(ReadableStyleIcons, DrawAsTheDesktopStyleDoes)
{
    const std::unique_ptr<QStyle> desktop(QStyleFactory::create(QStringLiteral("Fusion")));
    const std::unique_ptr<QStyle> ours(readableStyle(QStringLiteral("Fusion")));
    QStyleOption rightToLeft;
    rightToLeft.direction = Qt::RightToLeft;
    const struct {
        QStyle::StandardPixmap which;
        const QStyleOption* option;
    } cases[] = {
        {QStyle::SP_ToolBarHorizontalExtensionButton, nullptr},
        {QStyle::SP_ToolBarHorizontalExtensionButton, &rightToLeft},
        {QStyle::SP_ToolBarVerticalExtensionButton, nullptr},
        {QStyle::SP_LineEditClearButton, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.which));
        const QIcon expected = desktop->standardIcon(c.which, c.option);
        const QIcon icon = ours->standardIcon(c.which, c.option);
        ASSERT_FALSE(icon.isNull());
        EXPECT_EQ(icon.availableSizes(), expected.availableSizes());
        for (const QSize size : {QSize(16, 16), QSize(24, 24), QSize(10, 12)}) {
            for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active}) {
                EXPECT_EQ(icon.actualSize(size, mode), expected.actualSize(size, mode));
                for (const qreal ratio : {1.0, 2.0}) {
                    const QPixmap pixmap = icon.pixmap(size, ratio, mode);
                    const QPixmap wanted = expected.pixmap(size, ratio, mode);
                    EXPECT_EQ(pixmap.size(), wanted.size());
                    EXPECT_EQ(pixmap.devicePixelRatio(), wanted.devicePixelRatio());
                    EXPECT_EQ(pixmap.toImage(), wanted.toImage());
                    EXPECT_EQ(painted(icon, size, mode, ratio), painted(expected, size, mode, ratio));
                }
            }
        }
    }
}

// A toolbar too narrow for its buttons shows the arrow, drawn from the style's image.
TEST_F(ReadableStyleIcons, AnOverflowingToolbarShowsItsArrow)
{
    QMainWindow window;   // in the application's style, which the foundation set
    auto* toolbar = window.addToolBar(QStringLiteral("Tools"));
    for (int i = 0; i < 12; ++i)
        toolbar->addAction(QStringLiteral("Action %1").arg(i));
    window.resize(160, 120);
    window.show();
    QToolButton* arrow = nullptr;
    ASSERT_TRUE(waitFor([&] {
        for (auto* button : toolbar->findChildren<QToolButton*>())
            if (button->objectName() == QLatin1String("qt_toolbar_ext_button") && button->isVisible())
                arrow = button;
        return arrow != nullptr;
    }));
    const std::unique_ptr<QStyle> desktop(QStyleFactory::create(QStringLiteral("Fusion")));
    const QSize size = arrow->iconSize();
    EXPECT_EQ(arrow->icon().pixmap(size).toImage(),
              desktop->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton).pixmap(size).toImage());
}

class ReadableStyleButtons : public GuiTest {};

// The leftmost and rightmost columns of `image` holding a pixel unlike the one at (0, y-centre)
// within `rows`, i.e. where the button's label is drawn.
std::pair<int, int> inkColumns(const QImage& image, QRect rows)
{
    int first = -1, last = -1;
    for (int x = rows.left(); x <= rows.right(); ++x)
        for (int y = rows.top(); y <= rows.bottom(); ++y) {
            if (qGray(image.pixel(x, y)) < 110) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
        }
    return {first, last};
}

// A framed button keeps 12 px of room each side of a long title, where the desktop style gives
// it 2 to 4; an icon keeps a gap before its title.
TEST_F(ReadableStyleButtons, TitlesKeepRoomAtTheEdgesAndAfterTheIcon)
{
    const std::unique_ptr<QStyle> style(readableStyle(QStringLiteral("Fusion")));
    for (const char* title : {"Allow Until Quit", "Add to Codex", "Don\u2019t Send", "OK"}) {
        SCOPED_TRACE(title);
        QPushButton button(QString::fromUtf8(title));
        button.setStyle(style.get());
        const int text = button.fontMetrics().horizontalAdvance(button.text());
        EXPECT_GE(button.sizeHint().width(), text + 2 * 12);
    }
    // Icon then title: between the icon's last inked column and the title's first, a gap.
    QPixmap square(16, 16);
    square.fill(Qt::black);
    QPushButton button(QIcon(square), QStringLiteral("Disconnect"));
    button.setStyle(style.get());
    QPalette light = button.palette();
    light.setColor(QPalette::Button, Qt::white);
    light.setColor(QPalette::ButtonText, Qt::black);
    button.setPalette(light);
    button.resize(button.sizeHint());
    const QImage image = button.grab().toImage();
    const int middle = image.height() / 2;
    // The icon spans 16 columns from its first; the title's ink starts after a gap of 6 or so.
    const auto [iconLeft, ignored] = inkColumns(image, QRect(4, middle, image.width() - 8, 1));
    ASSERT_GE(iconLeft, 0);
    const auto [titleLeft, titleRight] = inkColumns(image, QRect(iconLeft + 17, 2, image.width() - iconLeft - 21, image.height() - 4));
    ASSERT_GE(titleLeft, 0);
    EXPECT_GE(titleLeft - (iconLeft + 16), 5) << "the title touches the icon";
    EXPECT_GE(image.width() - 1 - titleRight, 8) << "the title touches the right edge";
    Q_UNUSED(ignored);
}

class ReadableStyleMenus : public GuiTest {};

// A menu's edge shows over the dark window it opens on: the desktop style's outline, a shade
// darker than the menu, does not.
TEST_F(ReadableStyleMenus, ADarkMenuShowsItsEdge)
{
    const std::unique_ptr<QStyle> style(readableStyle(QStringLiteral("Fusion")));
    const QColor surface(0x25, 0x2B, 0x33);
    QPalette dark;
    dark.setColor(QPalette::Window, surface);
    dark.setColor(QPalette::WindowText, QColor(0xF0, 0xF0, 0xF0));
    dark.setColor(QPalette::Text, QColor(0xF0, 0xF0, 0xF0));
    const auto design = [](QColor colour) {
        return KelvorDesign::Color {static_cast<std::uint8_t>(colour.red()), static_cast<std::uint8_t>(colour.green()),
                                    static_cast<std::uint8_t>(colour.blue())};
    };
    // The menu's panel (which the desktop style edges itself) and its frame.
    for (const auto element : {QStyle::PE_PanelMenu, QStyle::PE_FrameMenu}) {
        SCOPED_TRACE(element);
        QImage image(80, 40, QImage::Format_RGB32);
        image.fill(surface);
        QStyleOption option;
        option.rect = image.rect();
        option.palette = dark;
        option.state = QStyle::State_Enabled;
        {
            QPainter painter(&image);
            style->drawPrimitive(element, &option, &painter, nullptr);
        }
        for (const QPoint edge : {QPoint(0, 20), QPoint(79, 20), QPoint(40, 0), QPoint(40, 39)}) {
            SCOPED_TRACE(edge.x() * 100 + edge.y());
            EXPECT_GE(KelvorDesign::contrastRatio(design(image.pixelColor(edge)), design(surface)), KelvorDesign::minimumEdgeContrast);
        }
    }
}

} // namespace
