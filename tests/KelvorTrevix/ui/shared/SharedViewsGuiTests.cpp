// The shared small views: what they show, plain text from outside, and colours that follow
// the palette without a rebuild.
#include "../support/GuiTesting.h"

#include <KelvorTrevix/ui/shared/ConnectionBadge.h>
#include <KelvorTrevix/ui/shared/CountBadge.h>
#include <KelvorTrevix/ui/shared/EmptyNote.h>
#include <KelvorTrevix/ui/shared/FieldBox.h>
#include <KelvorTrevix/ui/shared/ItemBadge.h>
#include <KelvorTrevix/ui/shared/LiveDot.h>
#include <KelvorTrevix/ui/shared/MethodBadge.h>
#include <KelvorTrevix/ui/shared/SectionTabBar.h>
#include <KelvorTrevix/ui/shared/SurfaceList.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>
#include <TrevixKit/model/Item.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QMenu>

#include <algorithm>
#include <cstdlib>
#include <map>

using namespace KelvorTrevix;
using namespace KelvorTrevix::ui;
using Testing::GuiTest;

namespace {

class SharedViews : public GuiTest {};

QImage shot(QWidget& widget)
{
    widget.ensurePolished();
    if (!widget.testAttribute(Qt::WA_Resized))
        widget.resize(widget.sizeHint());
    return widget.grab().toImage();
}

QColor pixel(const QImage& image, int x, int y)
{
    return image.pixelColor(x, y).toRgb();
}

} // namespace

TEST_F(SharedViews, MethodAndConnectionBadges)
{
    Stage stage;
    MethodBadge remove("delete");
    EXPECT_EQ(remove.text(), "DEL");
    MethodBadge long_("PROPFIND", 38);
    EXPECT_EQ(long_.sizeHint().width(), 38);   // exactly the width given, whatever the text
    MethodBadge natural("PROPFIND");
    EXPECT_GT(natural.sizeHint().width(), natural.fontMetrics().horizontalAdvance("PROPFIN"));   // never cut

    ConnectionBadge socket(TrevixKit::ConnectionKind::socketio);
    EXPECT_EQ(socket.text(), "SIO");
    EXPECT_EQ(socket.toolTip(), "Socket.IO");
    ConnectionBadge framed(TrevixKit::ConnectionKind::mqtt, 60);
    EXPECT_EQ(framed.sizeHint().width(), 60);
    EXPECT_EQ(framed.sizeHint().height(), socket.sizeHint().height());
    // A frame narrower than the tag never squeezes it.
    ConnectionBadge narrow(TrevixKit::ConnectionKind::mqtt, 4);
    EXPECT_EQ(narrow.sizeHint(), ConnectionBadge(TrevixKit::ConnectionKind::mqtt).sizeHint());

    TrevixKit::Item bare;
    ItemBadge plain(bare, 38);
    ASSERT_TRUE(plain.methodBadge());
    EXPECT_FALSE(plain.connectionBadge());
    EXPECT_EQ(plain.methodBadge()->text(), "GET");
    ItemBadge live(TrevixKit::Item("Feed", TrevixKit::Connection(TrevixKit::ConnectionKind::websocket, "ws://127.0.0.1")), 38);
    ASSERT_TRUE(live.connectionBadge());
    EXPECT_EQ(live.connectionBadge()->text(), "WS");
}

TEST_F(SharedViews, CountBadgesAreAtLeastACircle)
{
    Stage stage;
    CountBadge one(7);
    EXPECT_EQ(one.text(), "7");
    EXPECT_GE(one.sizeHint().width(), 14);
    EXPECT_EQ(one.sizeHint().width(), one.sizeHint().height());   // one digit: a circle
    CountBadge many(100);
    EXPECT_EQ(many.text(), "99+");
    EXPECT_GT(many.sizeHint().width(), many.sizeHint().height());

    // The capsule is the accent of the palette's appearance.
    const QImage light = shot(one);
    const QPoint middleLeft(2, one.height() / 2);
    EXPECT_EQ(pixel(light, middleLeft.x(), middleLeft.y()), QColor(0x1B, 0x31, 0x49));
}

TEST_F(SharedViews, SectionBarSelectsOnClick)
{
    Stage stage;
    const auto label = [](const std::string& section) {
        return SectionTabBar::Label {QString::fromStdString(section), section == "headers" ? std::optional<QString>("3") : std::nullopt,
                                     section == "body"};
    };
    SectionTabBar bar("response.section", {"body", "headers", "cookies"}, label);
    bar.setSelection("tests");   // matches no item
    for (const char* section : {"body", "headers", "cookies"}) {
        auto* button = bar.findChild<QAbstractButton*>(QStringLiteral("response.section.") + section);
        ASSERT_TRUE(button) << section;
        EXPECT_FALSE(button->isChecked()) << section;
    }
    bar.show();
    QSignalSpy selected(&bar, &SectionTabBar::selected);
    QTest::mouseClick(bar.button("headers"), Qt::LeftButton);
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.front().front().toString(), "headers");
    EXPECT_EQ(bar.selection(), std::optional<std::string>("headers"));
    EXPECT_TRUE(bar.button("headers")->isChecked());
    EXPECT_FALSE(bar.button("body")->isChecked());
    // The owner moves the selection; the bar shows it.
    bar.setSelection("cookies");
    EXPECT_TRUE(bar.button("cookies")->isChecked());
    EXPECT_FALSE(bar.button("headers")->isChecked());
}

TEST_F(SharedViews, ANarrowSectionBarShowsWholeSectionsAndFoldsTheRestIntoItsMenu)
{
    Stage stage;
    const std::vector<std::string> items {"message", "metadata", "auth", "definition", "scripts", "settings"};
    const std::map<std::string, QString> titles {{"message", "Message"}, {"metadata", "Metadata"}, {"auth", "Authorization"},
                                                 {"definition", "Service Definition"}, {"scripts", "Scripts"}, {"settings", "Settings"}};
    // In a pane, as the editors hold it: the pane's width is the bar's.
    QWidget pane;
    auto* column = new QHBoxLayout(&pane);
    column->setContentsMargins(0, 0, 0, 0);
    auto* held = new SectionTabBar("connection.section", items, [&](const std::string& section) {
        return SectionTabBar::Label {titles.at(section), section == "metadata" ? std::optional<QString>("2") : std::nullopt, false};
    });
    column->addWidget(held);
    SectionTabBar& bar = *held;
    bar.setSelection("message");
    pane.show();
    const auto shownSections = [&] {
        std::vector<std::string> shown;
        for (const auto& item : items) {
            auto* tab = static_cast<SectionTab*>(bar.button(item));
            if (!tab->isVisible())
                continue;
            shown.push_back(item);
            // A section in the row reads whole, in the room it was given.
            const auto placed = tab->paintedTexts().front();
            EXPECT_EQ(placed.shown, placed.text) << item;
            EXPECT_LE(placed.needed, placed.room + 1) << item;
            EXPECT_TRUE(bar.rect().contains(tab->geometry())) << item;
        }
        return shown;
    };

    pane.resize(bar.sizeHint().width(), 60);
    QApplication::processEvents();
    EXPECT_EQ(shownSections(), items);
    EXPECT_FALSE(bar.moreButton()->isVisible()) << "all fit: no menu";

    pane.resize(300, 60);
    QApplication::processEvents();
    const auto narrow = shownSections();
    ASSERT_FALSE(narrow.empty());
    EXPECT_EQ(narrow.front(), "message") << "the selected section stays";
    ASSERT_LT(narrow.size(), items.size());
    ASSERT_TRUE(bar.moreButton()->isVisible());
    EXPECT_TRUE(bar.rect().contains(bar.moreButton()->geometry()));

    // The menu holds the folded sections in order; picking one selects it and brings it in.
    QStringList offered;
    QSignalSpy selected(&bar, &SectionTabBar::selected);
    QTimer::singleShot(0, &bar, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_TRUE(menu);
        for (QAction* action : menu->actions())
            offered << action->text();
        menu->actions().back()->trigger();
        menu->close();
    });
    QTest::mouseClick(bar.moreButton(), Qt::LeftButton);
    ASSERT_TRUE(Testing::waitFor([&] { return selected.count() == 1; }));
    QStringList folded;
    for (const auto& item : items)
        if (std::find(narrow.begin(), narrow.end(), item) == narrow.end())
            folded << titles.at(item);
    EXPECT_EQ(offered, folded);
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.front().front().toString(), "settings");
    QApplication::processEvents();
    const auto afterPick = shownSections();
    EXPECT_NE(std::find(afterPick.begin(), afterPick.end(), "settings"), afterPick.end());
    EXPECT_TRUE(bar.button("settings")->isChecked());

    // However narrow, the selected one shows whole.
    pane.resize(bar.minimumSizeHint().width(), 60);
    QApplication::processEvents();
    EXPECT_EQ(shownSections(), std::vector<std::string> {"settings"});
}

TEST_F(SharedViews, EmptyNoteShowsOutsideTextAsWritten)
{
    Stage stage;
    const QString message = QStringLiteral("The server said <a href=\"https://example.test\">click</a> and <b>more</b> "
                                           "and a good deal more besides, so that the line has to wrap at least once.");
    EmptyNote note("magnifyingglass", QStringLiteral("<i>Nothing</i>"), message);
    note.resize(800, 500);
    note.show();
    QApplication::processEvents();
    EXPECT_EQ(note.titleLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(note.titleLabel()->text(), "<i>Nothing</i>");
    ASSERT_TRUE(note.messageLabel());
    EXPECT_EQ(note.messageLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(note.messageLabel()->text(), message);
    // At most 360 wide, and tall enough for every wrapped line.
    EXPECT_LE(note.messageLabel()->width(), 360);
    EXPECT_GE(note.messageLabel()->height(), 2 * note.messageLabel()->fontMetrics().lineSpacing());
    EXPECT_GE(note.messageLabel()->height(), note.messageLabel()->heightForWidth(note.messageLabel()->width()));

    EmptyNote bare("magnifyingglass", QStringLiteral("No Response"));
    EXPECT_FALSE(bare.messageLabel());
}

TEST_F(SharedViews, BoxesFollowAPaletteChange)
{
    Stage stage;   // light
    auto* field = new QLineEdit;
    FieldBox box(field);
    EXPECT_FALSE(field->hasFrame());
    box.resize(200, 30);
    box.show();
    QApplication::processEvents();
    const QPoint inside(12, 15);   // within the field, where no text is
    EXPECT_EQ(pixel(shot(box), inside.x(), inside.y()), QColor(Qt::white));

    // The same widgets repaint in the dark palette's text background: nothing is rebuilt.
    QApplication::setPalette(stagePalette(Appearance::dark));
    QApplication::processEvents();
    EXPECT_EQ(pixel(shot(box), inside.x(), inside.y()), QColor(0x1e, 0x1e, 0x1e));
    EXPECT_EQ(appearanceOf(box.palette()), KelvorDesign::Appearance::dark);
    EXPECT_EQ(field->palette().color(QPalette::Text), QColor(0xee, 0xee, 0xee));   // its text follows too

    auto* code = new QPlainTextEdit;
    CardBackground card(code);
    card.resize(200, 80);
    card.show();
    QApplication::processEvents();
    // The card's fill is the text background at 60 % over the window.
    const QColor fill = pixel(shot(card), 20, 40);
    EXPECT_NE(fill, QColor(0x1e, 0x1e, 0x1e));
    EXPECT_NE(fill, QColor(0x30, 0x30, 0x30));
}

// A card repainted in parts (a scrolled or retyped content) shows the same pixels as the card
// drawn whole as one rounded shape over the window: the corners, the line and the fill.
TEST_F(SharedViews, CardRepaintedInPartsMatchesTheWholeShape)
{
    for (const auto appearance : {Appearance::light, Appearance::dark}) {
        Stage stage(appearance);
        auto* content = new QWidget;   // draws nothing: only the card shows
        CardBackground card(content);
        card.resize(120, 90);
        card.show();
        QApplication::processEvents();

        QImage expected(card.size(), QImage::Format_ARGB32_Premultiplied);
        {
            QPainter painter(&expected);
            painter.fillRect(expected.rect(), card.palette().window());
            painter.setRenderHint(QPainter::Antialiasing);
            QColor fill = textBackgroundColor(card.palette());
            fill.setAlphaF(fill.alphaF() * 0.6f);
            painter.setPen(QPen(separatorColor(card.palette()), 1));
            painter.setBrush(fill);
            painter.drawRoundedRect(QRectF(expected.rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        }
        // A part is shaded as the whole within one step of a channel: clipped anti-aliasing rounds
        // a little differently.
        const auto same = [&](const QRect& part) {
            const QImage shown = card.grab(part).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
            const QImage want = expected.copy(part);
            if (shown.size() != want.size())
                return false;
            for (int y = 0; y < want.height(); ++y) {
                for (int x = 0; x < want.width(); ++x) {
                    const QRgb a = shown.pixel(x, y);
                    const QRgb b = want.pixel(x, y);
                    if (std::abs(qRed(a) - qRed(b)) > 1 || std::abs(qGreen(a) - qGreen(b)) > 1 || std::abs(qBlue(a) - qBlue(b)) > 1)
                        return false;
                }
            }
            return true;
        };
        EXPECT_TRUE(same(card.rect()));
        EXPECT_TRUE(same(QRect(1, 1, 100, 88)));    // a content's area: reaches two corners
        EXPECT_TRUE(same(QRect(0, 30, 120, 20)));   // a band across the middle, through both sides
        EXPECT_TRUE(same(QRect(20, 20, 60, 40)));   // inside alone
        EXPECT_TRUE(same(QRect(110, 80, 10, 10)));  // one corner
    }
}

TEST_F(SharedViews, LiveDotIsSevenPixelsInItsColour)
{
    Stage stage(Appearance::dark);
    LiveDot dot(KelvorDesign::Shade::green);
    EXPECT_EQ(dot.sizeHint(), QSize(7, 7));
    const QImage image = shot(dot);
    EXPECT_EQ(pixel(image, 3, 3), QColor(0x30, 0xDB, 0x5B));   // the dark appearance's green
    dot.setColour(KelvorDesign::Shade::orange);
    EXPECT_EQ(pixel(shot(dot), 3, 3), QColor(0xFF, 0xB3, 0x40));
}

// A list on the surface that allows no choice: given the focus by a click or by its window, its
// current row looks like the others; moved in with the keyboard, the current row is marked, so
// a person who ticks rows with Space sees which one.
TEST_F(SharedViews, AListThatAllowsNoChoiceMarksItsCurrentRowOnlyForTheKeyboard)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* before = new QLineEdit(&window);
    auto* list = new QListWidget(&window);
    layout->addWidget(before);
    layout->addWidget(list);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    showOnSurface(list);
    for (const char* text : {"Orders", "Users", "Staging"}) {
        auto* item = new QListWidgetItem(QString::fromLatin1(text), list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    window.resize(300, 200);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    list->setCurrentRow(0);
    const QRect first = list->visualRect(list->model()->index(0, 0));
    const auto row = [&] { return list->viewport()->grab(first).toImage(); };
    const QImage unfocused = row();
    list->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(row(), unfocused) << "the first row reads as chosen once the list has the focus";
    before->setFocus();
    QTest::keyClick(&window, Qt::Key_Tab);
    ASSERT_TRUE(list->hasFocus());
    EXPECT_NE(row(), unfocused) << "the keyboard's row is not marked";
}
