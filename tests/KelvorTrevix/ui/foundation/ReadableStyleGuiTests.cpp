// The application's style reads a few of its icons when they are first drawn: the toolbar's
// overflow arrow and a text field's clear button must still look as the desktop style draws
// them, at each size, state and pixel ratio, and in a toolbar that overflows.
#include "../support/GuiTesting.h"

#include <KelvorTrevix/ui/foundation/ReadableStyle.h>

#include <QIcon>
#include <QImage>
#include <QMainWindow>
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

} // namespace
