// The console window over a real application model on temporary folders: opened by its menu
// command through the shell, a real send to the test server logged as a line, the filter, Clear,
// and the list following the console by row edits rather than resets.
#include "../support/GuiTesting.h"

#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/app/TermsAcceptance.h>
#include <KelvorTrevix/model/request/RequestTab.h>
#include <KelvorTrevix/model/shell/ShellTexts.h>
#include <KelvorTrevix/ui/foundation/Slots.h>
#include <KelvorTrevix/ui/shared/EmptyNote.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>
#include <KelvorTrevix/ui/shell/ConsoleWindow.h>
#include <KelvorTrevix/ui/shell/Shell.h>
#include <KelvorTrevix/ui/shell/ShellMenus.h>
#include <tests/support/HTTPTestServer.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPaintEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QScreen>
#include <QTest>

using namespace std::chrono_literals;
using namespace KelvorTrevix;
using namespace KelvorTrevix::ui;
using Level = TrevixKit::ConsoleLine::Level;

namespace {

class ConsoleGui : public Testing::GuiTest {
protected:
    AppModel& model() { return stage.model(); }

    ConsoleWindow& open()
    {
        window = std::make_unique<ConsoleWindow>(model());
        window->resize(820, 380);
        window->show();
        stage.settle();
        return *window;
    }

    QStringList shown() const
    {
        QStringList messages;
        auto* lines = window->lines();
        for (int row = 0; row < lines->rowCount(); ++row)
            messages << lines->index(row).data(ConsoleListModel::messageRole).toString();
        return messages;
    }

    bool showsEmptyNote() const
    {
        return window->emptyNote()->isVisible() && window->emptyNote()->titleLabel()->text() == QStringLiteral("Nothing logged yet")
               && window->emptyNote()->messageLabel()->text() == QStringLiteral("Requests and console.log output from scripts appear here.");
    }

    Stage stage;
    std::unique_ptr<ConsoleWindow> window;
};

} // namespace

TEST_F(ConsoleGui, CtrlAltCOpensItAndARealSendShowsItsLine)
{
    KtTest::HTTPTestServer server;
    auto terms = std::make_shared<TermsAcceptance>(stage.defaults());
    terms->isAccepted = true;
    AppModel app(AppModel::Services {stage.executor(), stage.defaults()}, stage.space(), stage.files(), terms);
    Shell::Options options;
    options.exit = [](int) {};
    options.openURL = [](const std::string&) { return true; };
    auto shell = std::make_unique<Shell>(app, stage.defaults(), std::move(options));
    shell->start();
    stage.settle();

    QAction* command = shell->menus().action(MenuCommand::console);
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+C")));
    command->trigger();
    stage.settle();
    auto* console = dynamic_cast<ConsoleWindow*>(shell->consoleWindow());
    ASSERT_NE(console, nullptr);
    EXPECT_TRUE(console->isVisible());
    EXPECT_EQ(console->windowTitle(), QStringLiteral("Console"));
    // 820 × 380, narrowed to the screen where that is smaller (the offscreen one is 800 wide).
    const int frameWidth = console->frameGeometry().width() - console->width();
    EXPECT_EQ(console->size(), QSize(std::min(820, console->screen()->availableGeometry().width() - frameWidth), 380));
    EXPECT_TRUE(console->emptyNote()->isVisible());

    openNewRequestTab(app);
    auto tab = app.selectedTab()->requestTab();
    auto request = tab->request.get();
    request.url = TrevixKit::RequestURL(server.url("/echo"));
    tab->request.set(request);
    app.sendOpenTab(tab);
    ASSERT_TRUE(Testing::waitFor([&] { return console->lines()->rowCount() == 1; }, 30s));
    const QString line = console->lines()->index(0).data(ConsoleListModel::messageRole).toString();
    const QRegularExpression expected(QStringLiteral("^GET http://127\\.0\\.0\\.1:%1/echo 200 · \\d+ ms$").arg(server.port()));
    EXPECT_TRUE(expected.match(line).hasMatch()) << line.toStdString();
    EXPECT_EQ(console->lines()->index(0).data(ConsoleListModel::levelRole).toString(), QStringLiteral("network"));
    EXPECT_FALSE(console->emptyNote()->isVisible());

    // The filter narrows case-insensitively; Clear empties the console and keeps the filter.
    QTest::keyClicks(console->filterField(), QStringLiteral("get"));
    EXPECT_EQ(console->lines()->rowCount(), 1);
    console->filterField()->clear();
    QTest::keyClicks(console->filterField(), QStringLiteral("zzz"));
    EXPECT_EQ(console->lines()->rowCount(), 0);
    EXPECT_TRUE(console->emptyNote()->isVisible());
    console->filterField()->setText(QStringLiteral("get"));
    QTest::mouseClick(console->clearButton(), Qt::LeftButton);
    stage.settle();
    EXPECT_TRUE(app.console->empty());
    EXPECT_EQ(console->filterField()->text(), QStringLiteral("get"));
    EXPECT_TRUE(console->emptyNote()->isVisible());

    // One console window: asking again brings the same one forward.
    command->trigger();
    EXPECT_EQ(shell->consoleWindow(), console);
    shell.reset();
    stage.settle();
}

TEST_F(ConsoleGui, FilterClearAndTheEmptyNote)
{
    open();
    EXPECT_TRUE(showsEmptyNote());
    // Clear on an empty console is enabled and changes nothing.
    EXPECT_TRUE(window->clearButton()->isEnabled());
    QTest::mouseClick(window->clearButton(), Qt::LeftButton);
    stage.settle();
    EXPECT_TRUE(showsEmptyNote());

    model().log(Level::network, "GET http://example.test/a 200 · 4 ms");
    model().log(Level::log, "two words");
    model().log(Level::error, "POST http://example.test/b – refused");
    stage.settle();
    EXPECT_EQ(shown(), (QStringList {"GET http://example.test/a 200 · 4 ms", "two words", "POST http://example.test/b – refused"}));
    EXPECT_FALSE(window->emptyNote()->isVisible());

    struct Row {
        const char* filter;
        QStringList lines;
    };
    const Row rows[] = {
        {"get", {"GET http://example.test/a 200 · 4 ms"}},
        {" ", {"GET http://example.test/a 200 · 4 ms", "two words", "POST http://example.test/b – refused"}},
        {"error", {}},   // the level's name is not searched
        {"TWO", {"two words"}},
        {"", {"GET http://example.test/a 200 · 4 ms", "two words", "POST http://example.test/b – refused"}},
    };
    for (const auto& [filter, lines] : rows) {
        window->filterField()->setText(QString::fromUtf8(filter));
        EXPECT_EQ(shown(), lines) << "'" << filter << "'";
        EXPECT_EQ(window->emptyNote()->isVisible(), lines.isEmpty()) << filter;
    }

    // A line the filter hides still arrives in the console; Clear removes it too.
    window->filterField()->setText(QStringLiteral("two"));
    model().log(Level::log, "hidden");
    stage.settle();
    EXPECT_EQ(shown(), (QStringList {"two words"}));
    QTest::mouseClick(window->clearButton(), Qt::LeftButton);
    stage.settle();
    EXPECT_TRUE(model().console->empty());
    EXPECT_EQ(window->filterField()->text(), QStringLiteral("two"));
    EXPECT_TRUE(showsEmptyNote());
}

TEST_F(ConsoleGui, NewLinesMoveOnlyTheirRowsAndScrollToTheLastMatch)
{
    for (int n = 0; n < 1999; ++n)
        model().log(Level::log, "line " + std::to_string(n));
    open();
    window->filterField()->setText(QStringLiteral("line 1"));
    stage.settle();
    QListView* list = window->list();
    ConsoleListModel* lines = window->lines();
    QSignalSpy resets(lines, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(lines, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(lines, &QAbstractItemModel::rowsRemoved);
    list->scrollToTop();

    // A line the filter hides changes the count: the list still goes to the last match.
    model().log(Level::log, "other");
    stage.settle();
    EXPECT_EQ(inserted.count(), 0);
    EXPECT_EQ(list->verticalScrollBar()->value(), list->verticalScrollBar()->maximum());
    EXPECT_GT(list->verticalScrollBar()->maximum(), 0);

    // At 2000 lines the oldest goes with each new one: the count stays and nothing scrolls.
    list->scrollToTop();
    model().log(Level::log, "line 1 new");
    stage.settle();
    EXPECT_EQ(model().console->size(), AppModel::consoleLimit);
    EXPECT_EQ(list->verticalScrollBar()->value(), 0);
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(lines->rowCount(), static_cast<int>(lines->rows().rows().size()));
    EXPECT_EQ(shown().back(), QStringLiteral("line 1 new"));

    // Ten lines in one loop turn: one insertion, one removal, no reset.
    inserted.clear();
    removed.clear();
    for (int n = 0; n < 10; ++n)
        model().log(Level::log, "line 1 batch " + std::to_string(n));
    stage.settle();
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(removed.count(), 1);   // "line 1" and "line 10" left the front, "line 2".."line 9" were hidden
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(shown().front(), QStringLiteral("line 11"));
    EXPECT_EQ(shown().back(), QStringLiteral("line 1 batch 9"));
}

TEST_F(ConsoleGui, RowsShowTimeSymbolAndTheMessageAsWritten)
{
    model().log(Level::warn, "<b>not bold</b>");
    model().log(Level::warn, "not bold");
    model().log(Level::log, "first\nsecond");
    open();
    QModelIndex row = window->lines()->index(0);

    // The tags are drawn as characters: the first row's ink runs past the second's by them.
    // A line break in a message starts a second line of ink.
    const QImage drawn = window->list()->viewport()->grab().toImage();
    const QColor surface = drawn.pixelColor(drawn.width() - 1, 0);
    const auto ink = [&](int line) {
        const QRect rect = window->list()->visualRect(window->lines()->index(line));
        QRect inked;
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                if (drawn.pixelColor(x, y) != surface)
                    inked |= QRect(x, y, 1, 1);
        return inked;
    };
    const QFontMetrics metrics(systemFont(12, QFont::Normal, true));
    EXPECT_GE(ink(0).right() - ink(1).right(), metrics.horizontalAdvance(QStringLiteral("<b></b>")) - 2);
    const QRect twoLines = window->list()->visualRect(window->lines()->index(2));
    EXPECT_GE(twoLines.height(), 2 * metrics.height());
    EXPECT_GT(ink(2).bottom(), twoLines.top() + metrics.height() + 2);

    EXPECT_EQ(row.data(ConsoleListModel::messageRole).toString(), QStringLiteral("<b>not bold</b>"));
    // The time carries seconds.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\\d{1,2}.\\d{2}.\\d{2}")).match(row.data(ConsoleListModel::timeRole).toString()).hasMatch())
        << row.data(ConsoleListModel::timeRole).toString().toStdString();

    // Only the message can be selected: its text opens over the message, and Ctrl+C on rows
    // copies their messages.
    QListView* list = window->list();
    list->setCurrentIndex(row);
    list->edit(row);
    stage.settle();
    auto* editor = window->findChild<QWidget*>(QStringLiteral("console.message"));
    ASSERT_NE(editor, nullptr);
    EXPECT_GT(editor->geometry().left(), 40);   // after the time and the symbol
    list->selectionModel()->select(row, QItemSelectionModel::ClearAndSelect);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("<b>not bold</b>"));
}

// A message too long for one line wraps to a taller row, whether it is there first, comes in
// among one-line rows, or wraps only once the window is narrower.
TEST_F(ConsoleGui, LongMessagesWrapToTallerRowsAmongOneLineRows)
{
    model().log(Level::log, "short one");
    model().log(Level::log, "short two");
    open();
    QListView* list = window->list();
    const auto height = [&](int row) { return list->visualRect(window->lines()->index(row)).height(); };
    const int one = height(0);
    ASSERT_GT(one, 0);
    EXPECT_EQ(height(1), one);

    const std::string longMessage(400, 'x');
    model().log(Level::log, longMessage);
    model().log(Level::log, "short three");
    std::string longIdeographs;
    for (int n = 0; n < 150; ++n)
        longIdeographs += "漢";
    model().log(Level::log, longIdeographs);
    stage.settle();
    ASSERT_EQ(window->lines()->rowCount(), 5);
    EXPECT_GT(height(2), one);
    EXPECT_EQ(height(3), one);
    EXPECT_GT(height(4), one);
    EXPECT_EQ(list->visualRect(window->lines()->index(3)).top(), list->visualRect(window->lines()->index(2)).bottom() + 1);

    // Filtered away, the rows are one height again; back, it is tall again.
    window->filterField()->setText(QStringLiteral("short"));
    stage.settle();
    ASSERT_EQ(window->lines()->rowCount(), 3);
    EXPECT_EQ(height(2), one);
    window->filterField()->clear();
    stage.settle();
    EXPECT_GT(height(2), one);

    // A message that fits at 820 wraps in a narrow window.
    model().console.set({});
    model().log(Level::log, "short");
    model().log(Level::log, std::string(70, 'y'));
    stage.settle();
    EXPECT_EQ(height(1), height(0));
    window->resize(window->minimumWidth(), 380);
    ASSERT_TRUE(Testing::waitFor([&] { return height(1) > height(0); }));
}

// Narrowed, a list that already holds a wrapped row lays its rows out again: a row that now wraps
// takes the height of its lines, and none is drawn over the next.
TEST_F(ConsoleGui, ARowThatWrapsOnceNarrowedGrowsAndOverlapsNone)
{
    model().log(Level::log, std::string(400, 'x'));
    model().log(Level::log, "short");
    model().log(Level::log, std::string(70, 'y'));
    model().log(Level::log, "last");
    open();
    QListView* list = window->list();
    const auto rect = [&](int row) { return list->visualRect(window->lines()->index(row)); };
    ASSERT_GT(rect(0).height(), rect(1).height());
    ASSERT_EQ(rect(2).height(), rect(1).height());
    window->resize(window->minimumWidth(), 380);
    EXPECT_TRUE(Testing::waitFor([&] { stage.settle(); return rect(2).height() > rect(1).height(); }))
        << rect(2).height() << " px, as one line";
    for (int row = 1; row < window->lines()->rowCount(); ++row)
        EXPECT_EQ(rect(row).top(), rect(row - 1).bottom() + 1) << "row " << row;
    EXPECT_EQ(rect(2).height(), list->itemDelegate()->sizeHint(QStyleOptionViewItem(), window->lines()->index(2)).height());
}

// A message breaks between its words, so a word that would fit whole is never cut in two; only
// a word longer than the line breaks inside it.
TEST_F(ConsoleGui, MessagesBreakBetweenWords)
{
    open();
    QListView* list = window->list();
    const auto heightOf = [&](const std::string& message) {
        model().console.set({});
        model().log(Level::log, message);
        stage.settle();
        return list->visualRect(window->lines()->index(0)).height();
    };
    const int one = heightOf("x");
    ASSERT_GT(one, 0);
    // The longest word one line holds.
    int fits = 1;
    while (heightOf(std::string(fits + 1, 'x')) == one)
        ++fits;
    ASSERT_GT(fits, 10);
    // Three words of three fifths of a line each: cut anywhere they take two lines, whole three.
    const std::string word(fits * 3 / 5, 'w');
    const int threeLines = heightOf("a\nb\nc");
    EXPECT_EQ(heightOf(word + " " + word + " " + word), threeLines);
    // A word longer than the line still breaks inside it.
    EXPECT_EQ(heightOf(std::string(fits * 2, 'x')), heightOf("a\nb"));
}

// Lines faster than frames are drawn at the next frame; meanwhile the list keeps the rows it
// last drew, the window never painting its bare surface over them.
TEST_F(ConsoleGui, ABurstOfLinesIsDrawnAtTheFrameAndTheListNeverGoesBlank)
{
    for (int n = 0; n < 1990; ++n)
        model().log(Level::log, "line " + std::to_string(n));
    open();
    QWidget* viewport = window->list()->viewport();
    ASSERT_TRUE(Testing::waitFor([&] { return !window->framePending(); }));

    struct Paints : QObject {
        QWidget* window = nullptr;
        QWidget* viewport = nullptr;
        int overList = 0;
        int ofList = 0;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() != QEvent::Paint)
                return false;
            if (watched == viewport) {
                ++ofList;
            } else {
                const QRect list(viewport->mapTo(window, QPoint()), viewport->size());
                if (static_cast<QPaintEvent*>(event)->region().intersects(list))
                    ++overList;
            }
            return false;
        }
    } paints;
    paints.window = window.get();
    paints.viewport = viewport;
    window->installEventFilter(&paints);
    viewport->installEventFilter(&paints);

    int drawnBeforeLast = 0;
    for (int n = 0; n < 60; ++n) {
        model().log(Level::log, "burst " + std::to_string(n));
        drawnBeforeLast = paints.ofList;
        stage.settle();
    }
    // The last line is drawn, at once or at the frame.
    ASSERT_TRUE(Testing::waitFor([&] { return !window->framePending() && paints.ofList > drawnBeforeLast; }));
    EXPECT_TRUE(viewport->updatesEnabled());
    EXPECT_EQ(paints.overList, 0);
    EXPECT_EQ(shown().back(), QStringLiteral("burst 59"));
    EXPECT_EQ(window->lines()->rowCount(), static_cast<int>(AppModel::consoleLimit));
}

TEST_F(ConsoleGui, IsTheWindowConsole)
{
    ASSERT_TRUE(Slots::hasWindow("console"));
    QWidget* made = Slots::window(stage.context(), "console", nullptr);
    EXPECT_TRUE(dynamic_cast<ConsoleWindow*>(made));
    delete made;
}
