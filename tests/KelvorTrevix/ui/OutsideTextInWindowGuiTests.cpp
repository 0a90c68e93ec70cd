// Outside text can't restyle the window or reorder its words: every tooltip and label is plain
// text unless marked ours, and names and values keep the window's own words in order.
#include "connection/ConnectionEditing.h"
#include "support/GuiTesting.h"

#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/app/Tab.h>
#include <KelvorTrevix/model/connection/ConnectionTab.h>
#include <KelvorTrevix/model/git/GitModel.h>
#include <KelvorTrevix/model/mock/SpaceMocks.h>
#include <KelvorTrevix/model/request/RequestPlace.h>
#include <KelvorTrevix/model/request/RequestTab.h>
#include <KelvorTrevix/model/shared/OutsideText.h>
#include <KelvorTrevix/ui/connection/ConnectionEditor.h>
#include <KelvorTrevix/ui/connection/MQTTViews.h>
#include <KelvorTrevix/ui/connection/ProtocolPanes.h>
#include <KelvorTrevix/ui/foundation/MarkedField.h>
#include <KelvorTrevix/ui/foundation/PlainToolTip.h>
#include <KelvorTrevix/ui/git/GitSheets.h>
#include <KelvorTrevix/ui/git/GitToolbar.h>
#include <KelvorTrevix/ui/grpc/GRPCViews.h>
#include <KelvorTrevix/ui/request/BodyEditor.h>
#include <KelvorTrevix/ui/foundation/Slots.h>
#include <KelvorTrevix/ui/mock/MockPanes.h>
#include <KelvorTrevix/ui/mock/MockViews.h>
#include <KelvorTrevix/ui/mock/MocksList.h>
#include <KelvorTrevix/ui/request/RequestEditorView.h>
#include <KelvorTrevix/ui/shared/AuthEditor.h>
#include <KelvorTrevix/ui/shared/CodeTextView.h>
#include <KelvorTrevix/ui/shared/KeyValueEditor.h>
#include <KelvorTrevix/ui/shared/ResponseSections.h>
#include <KelvorTrevix/ui/shared/TabStrip.h>
#include <KelvorTrevix/ui/shared/VariableTextField.h>
#include <KelvorTrevix/ui/shell/MainWindow.h>
#include <KelvorTrevix/ui/sidebar/CollectionsSection.h>
#include <KelvorTrevix/ui/sidebar/SidebarView.h>
#include <TrevixKit/model/ConnectionSettings.h>
#include <TrevixKit/storage/WorkspaceFiles.h>

#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QStandardItemModel>
#include <QTableView>
#include <QTextLayout>
#include <QToolButton>
#include <QToolTip>
#include <QTreeView>

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <optional>
#include <tuple>

using namespace KelvorTrevix;
using namespace KelvorTrevix::ui;
using Testing::GuiTest;
using Testing::TempFolder;
using Testing::waitFor;

namespace {

QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

QLabel* shownToolTipLabel()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->inherits("QTipLabel") && widget->isVisible())
            return static_cast<QLabel*>(widget);
    }
    return nullptr;
}

void hideToolTip()
{
    QToolTip::hideText();
    waitFor([] { return shownToolTipLabel() == nullptr; });
}

// Asks `widget` for its tooltip at `at` as the mouse resting there does.
QLabel* hoverForToolTip(QWidget* widget, QPoint at)
{
    hideToolTip();
    QHelpEvent help(QEvent::ToolTip, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &help);
    waitFor([] { return shownToolTipLabel() != nullptr; }, std::chrono::seconds(2));
    return shownToolTipLabel();
}

// Counts the times a file is opened while the watch lives.
class OpenWatch {
public:
    explicit OpenWatch(const std::filesystem::path& file)
        : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        ::inotify_add_watch(m_fd, file.c_str(), IN_OPEN);
    }
    ~OpenWatch() { ::close(m_fd); }
    int opens() const
    {
        alignas(inotify_event) char buffer[4096];
        int count = 0;
        for (;;) {
            const ssize_t length = ::read(m_fd, buffer, sizeof buffer);
            if (length <= 0)
                return count;
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                count += (event->mask & IN_OPEN) ? 1 : 0;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
    }

private:
    int m_fd;
};

// The characters of a one-line text in the order they're drawn, left to right, as Qt lays them
// out; the invisible format characters, which draw nothing, are left out.
QString visualOrder(const QString& text)
{
    QTextLayout layout(text, QApplication::font());
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(100000);
    layout.endLayout();
    std::vector<std::pair<qreal, int>> placed;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i].category() == QChar::Other_Format || text[i].isLowSurrogate())
            continue;
        const auto runs = line.glyphRuns(i, 1);
        if (runs.isEmpty() || runs.first().positions().isEmpty())
            continue;
        placed.emplace_back(runs.first().positions().first().x(), i);
    }
    std::stable_sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QString out;
    for (const auto& [x, i] : placed)
        out += text[i];
    return out;
}

QString withoutFormatCharacters(QString text)
{
    text.removeIf([](QChar c) { return c.category() == QChar::Other_Format; });
    return text;
}

// Whether a left-to-right text is drawn in the order it is written, each line on its own.
bool drawnAsWritten(const QString& text)
{
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (visualOrder(line) != withoutFormatCharacters(line))
            return false;
    }
    return true;
}

// Copies or cuts the field's selection through its context menu, as a right click does (on a
// multi-line editor, on its viewport).
QString throughMenu(QWidget* field, const char* action)
{
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(4, 4), field->mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(field, &event);
    QMenu* menu = nullptr;
    waitFor([&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* shown = qobject_cast<QMenu*>(widget); shown && shown->isVisible())
                menu = shown;
        return menu != nullptr;
    });
    if (!menu)
        return QStringLiteral("(no menu)");
    QApplication::clipboard()->clear();
    QString listed;
    for (QAction* each : menu->actions()) {
        listed += each->objectName() + QLatin1Char('=') + each->text() + QLatin1Char(' ');
        if (each->objectName() == QLatin1String(action)) {
            each->trigger();
            listed.clear();
            break;
        }
    }
    menu->close();
    return listed.isEmpty() ? QApplication::clipboard()->text() : QStringLiteral("(not in the menu: ") + listed + QLatin1Char(')');
}

// The git strip's notices, as the window would show them.
struct NoticeLink final : GitLink {
    void showNotice(const std::string& text) override { notices.push_back(text); }
    std::vector<std::string> notices;
};


} // namespace

// One suite over this file and its sibling: the same fixture in both.
using OutsideTextInWindow = GuiTest;

// A marked field keeps what the user types as typed, a mark's letters among them, and gives
// back a control the user left alone: typing a mark's letters over the mark, or the shown text
// pasted over all of it, made the control come back, and a backslash typed over a selected
// mark was lost.
TEST_F(OutsideTextInWindow, AMarkedFieldKeepsTypedMarksAsTextAndUntouchedControls)
{
    const std::string override = "\u202E";
    struct Case {
        const char* name;
        std::function<void(QLineEdit&)> edit;
        std::string expected;
    };
    const auto typed = [](const QString& text) {
        return [text](QLineEdit& field) {
            QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, text);   // QTest's keys are ASCII only
            QApplication::sendEvent(&field, &key);
        };
    };
    const auto pasted = [](const QString& text) {
        return [text](QLineEdit& field) {
            QGuiApplication::clipboard()->setText(text);
            QTest::keySequence(&field, QKeySequence::Paste);
        };
    };
    const auto selecting = [](int start, int length, std::function<void(QLineEdit&)> then) {
        return [=](QLineEdit& field) {
            field.setSelection(start, length);
            then(field);
        };
    };
    for (const auto& c : std::initializer_list<Case> {
             {"the caret moved through it", [](QLineEdit& f) { for (int i = 0; i < 8; ++i) QTest::keyClick(&f, Qt::Key_Right); },
              "a" + override + "b"},
             {"typed after all of it", [](QLineEdit& f) { f.end(false); QTest::keyClicks(&f, "x"); }, "a" + override + "bx"},
             {"the mark's letters typed over the selected mark", selecting(1, 6, [](QLineEdit& f) { QTest::keyClicks(&f, "\\u202E"); }),
              "a\\u202Eb"},
             {"the mark's letters pasted over the selected mark", selecting(1, 6, pasted(QStringLiteral("\\u202E"))), "a\\u202Eb"},
             {"the shown text pasted over all of it", selecting(0, 8, pasted(QStringLiteral("a\\u202Eb"))), "a\\u202Eb"},
             {"a backslash typed over the selected mark", selecting(1, 6, [](QLineEdit& f) { QTest::keyClicks(&f, "\\"); }), "a\\b"},
             {"a control typed", selecting(7, 0, typed(QStringLiteral("\u2066"))), "a" + override + "\u2066b"},
             {"backspace at the mark's end", selecting(7, 0, [](QLineEdit& f) { QTest::keyClick(&f, Qt::Key_Backspace); }), "ab"},
         }) {
        // Owners follow the field's edits (a name field) or every change of its text (the
        // rename sheet, the sign-in sheet's username).
        for (const bool everyChange : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (everyChange ? ", every change followed" : ""));
            auto kept = std::make_shared<std::string>("a" + override + "b");
            std::string& exact = *kept;
            QLineEdit field;
            showMarked(&field, exact);
            copyExactText(&field, [&] { return exact; });
            if (everyChange)
                followEveryChange(&field, kept);
            else
                QObject::connect(&field, &QLineEdit::textEdited, &field, [&] { exact = markedEdit(&field, exact); });
            field.show();
            field.setFocus();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&field));
            ASSERT_EQ(field.text(), q("a\\u202Eb"));
            c.edit(field);
            EXPECT_EQ(exact, c.expected) << visibleText(exact);
            EXPECT_EQ(field.text(), q(visibleText(c.expected)));
        }
    }

    // A field that hands its text back unedited, its mark selected after an edit (a table cell's
    // editor closing), replaced nothing: the control stays.
    std::string exact = "a" + override + "b";
    QLineEdit field;
    showMarked(&field, exact);
    copyExactText(&field, [&] { return exact; });
    QObject::connect(&field, &QLineEdit::textEdited, &field, [&] { exact = markedEdit(&field, exact); });
    field.show();
    field.setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&field));
    field.end(false);
    QTest::keyClicks(&field, "x");
    QTest::keyClick(&field, Qt::Key_Backspace);
    QApplication::processEvents();
    ASSERT_EQ(exact, "a" + override + "b");
    field.setSelection(1, 6);
    exact = markedEdit(&field, exact);
    EXPECT_EQ(exact, "a" + override + "b") << visibleText(exact);
}

// The code editors and the address fields hold to the same: what the user types over a
// selected mark is kept as typed.
TEST_F(OutsideTextInWindow, EditorsKeepWhatIsTypedOverAMarkAsTyped)
{
    const std::string override = "\u202E";
    for (const auto& [name, typed, expected] : std::initializer_list<std::tuple<const char*, const char*, std::string>> {
             {"a backslash", "\\", "a\\b"},
             {"the mark's letters", "\\u202E", "a\\u202Eb"},
             {"a letter", "x", "axb"},
         }) {
        SCOPED_TRACE(name);
        CodeTextView view;
        view.setEditable(true);
        view.setText("a" + override + "b");
        view.resize(400, 200);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        ASSERT_EQ(view.editor()->toPlainText(), QStringLiteral("a\\u202Eb"));
        view.editor()->setFocus();
        QTextCursor mark = view.editor()->textCursor();
        mark.setPosition(1);
        mark.setPosition(7, QTextCursor::KeepAnchor);
        view.editor()->setTextCursor(mark);
        QTest::keyClicks(view.editor(), typed);
        ASSERT_TRUE(waitFor([&] { return view.text() == expected; })) << view.text();
        EXPECT_EQ(view.editor()->toPlainText(), q(visibleText(expected)));

        // The address fields, whose text is theirs alone.
        VariableTextField field;
        field.setText("a" + override + "b");
        field.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&field));
        field.setFocus();
        QTextCursor inField = field.textCursor();
        inField.setPosition(1);
        inField.setPosition(7, QTextCursor::KeepAnchor);
        field.setTextCursor(inField);
        QTest::keyClicks(&field, typed);
        EXPECT_EQ(field.text(), expected);
        EXPECT_EQ(field.toPlainText(), q(visibleText(expected)));
    }
}

TEST_F(OutsideTextInWindow, TooltipsShowMarkupLiterally)
{
    TempFolder folder;
    const std::filesystem::path red = folder.path() / "red.png";
    QImage image(400, 400, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(QString::fromStdString(red.string())));
    const QString texts[] = {
        QStringLiteral("<b>B</b><img src=\"file://%1\">").arg(QString::fromStdString(red.string())),
        QStringLiteral("<font size=7>") + QString(400, QLatin1Char('W')) + QStringLiteral("</font>"),
    };

    // Each way a tooltip reaches the screen, as the places that show outside text use them.
    struct Place {
        const char* name;
        std::function<std::pair<QWidget*, QPoint>(QWidget& window, const QString& text)> make;
    };
    const Place places[] = {
        {"tool button (the sync button)",
         [](QWidget& window, const QString& text) {
             auto* button = new QToolButton(&window);
             button->setText(QStringLiteral("Sync"));
             button->setToolTip(text);
             return std::pair<QWidget*, QPoint> {button, QPoint(4, 4)};
         }},
        {"label (a tab's title, the breadcrumb, the last-change strip)",
         [](QWidget& window, const QString& text) {
             auto* label = new QLabel(QStringLiteral("Title"), &window);
             label->setToolTip(text);
             return std::pair<QWidget*, QPoint> {label, QPoint(4, 4)};
         }},
        {"table cell (the mock's log and operations, headers, cookies)",
         [](QWidget& window, const QString& text) {
             auto* view = new QTableView(&window);
             auto* model = new QStandardItemModel(1, 1, view);
             auto* item = new QStandardItem(QStringLiteral("/items"));
             item->setToolTip(text);
             model->setItem(0, 0, item);
             view->setModel(model);
             view->resize(300, 200);
             return std::pair<QWidget*, QPoint> {view->viewport(), view->visualRect(model->index(0, 0)).center()};
         }},
        {"menu item",
         [](QWidget& window, const QString& text) {
             auto* menu = new QMenu(&window);
             menu->setToolTipsVisible(true);
             QAction* action = menu->addAction(QStringLiteral("main"));
             action->setToolTip(text);
             menu->popup(QPoint(0, 0));
             waitFor([menu] { return menu->isVisible(); });
             return std::pair<QWidget*, QPoint> {menu, menu->actionGeometry(action).center()};
         }},
    };

    for (const Place& place : places) {
        for (const QString& text : texts) {
            SCOPED_TRACE(std::string(place.name) + ": " + text.left(60).toStdString());
            QWidget window;
            window.resize(400, 300);
            const auto [widget, at] = place.make(window, text);
            window.show();
            ASSERT_TRUE(waitFor([&window] { return window.isVisible(); }));
            const OpenWatch watch(red);
            QLabel* tip = hoverForToolTip(widget, at);
            ASSERT_TRUE(tip);
            EXPECT_EQ(tip->textFormat(), Qt::PlainText);
            EXPECT_EQ(tip->text(), text);
            tip->grab();   // laid out and drawn as on the screen
            QCoreApplication::processEvents();
            EXPECT_EQ(watch.opens(), 0) << "the tooltip opened the image file";
            hideToolTip();
        }
    }

    // Shown by code rather than by the widget (a delegate's own help): plain as well.
    {
        QWidget window;
        window.show();
        const OpenWatch watch(red);
        QToolTip::showText(window.mapToGlobal(QPoint(2, 2)), texts[0], &window);
        ASSERT_TRUE(waitFor([] { return shownToolTipLabel() != nullptr; }));
        EXPECT_EQ(shownToolTipLabel()->textFormat(), Qt::PlainText);
        shownToolTipLabel()->grab();
        EXPECT_EQ(watch.opens(), 0);
        hideToolTip();
    }

    // A real place: a request named with markup, its tab's title and tooltip.
    {
        Stage stage;
        TrevixKit::Item item(texts[0].toStdString(), TrevixKit::Request("GET", "https://example.test/"));
        item.id = "marked";
        stage.seed(TrevixKit::Collection("Shop", {item}, "shop"));
        stage.model().openItem("marked", "shop");
        TabStrip strip(stage.model());
        strip.resize(600, 40);
        strip.show();
        stage.settle();
        QLabel* title = strip.findChild<QLabel*>(QStringLiteral("tab.title"));
        ASSERT_TRUE(title);
        EXPECT_EQ(title->textFormat(), Qt::PlainText);
        const OpenWatch watch(red);
        QLabel* tip = hoverForToolTip(title, QPoint(2, 2));
        ASSERT_TRUE(tip);
        EXPECT_EQ(tip->textFormat(), Qt::PlainText);
        EXPECT_EQ(tip->text(), isolatedText(texts[0]));
        tip->grab();
        title->grab();
        EXPECT_EQ(watch.opens(), 0);
    }
}

TEST_F(OutsideTextInWindow, OnlyWidgetsMarkedOursShowRichText)
{
    QWidget window;
    auto* ours = new QToolButton(&window);
    setRichToolTip(ours, QStringLiteral("<b>Ours</b>"));
    auto* plain = new QLabel(QStringLiteral("<b>theirs</b>"), &window);
    plain->move(0, 40);
    auto* rich = new QLabel(&window);
    rich->setTextFormat(Qt::RichText);
    rich->setText(QStringLiteral("<b>ours</b>"));
    rich->move(0, 80);
    auto* automatic = new QLabel(QStringLiteral("<b>ours</b>"), &window);
    keepAutomaticTextFormat(automatic);
    automatic->move(0, 120);
    window.show();
    ASSERT_TRUE(waitFor([&window] { return window.isVisible(); }));

    QLabel* tip = hoverForToolTip(ours, QPoint(2, 2));
    ASSERT_TRUE(tip);
    EXPECT_NE(tip->textFormat(), Qt::PlainText);
    // The next tooltip, outside text, reuses the window: plain again.
    ours->setProperty("kt.richToolTip", false);
    tip = hoverForToolTip(ours, QPoint(2, 2));
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->textFormat(), Qt::PlainText);

    EXPECT_EQ(plain->textFormat(), Qt::PlainText);
    EXPECT_EQ(rich->textFormat(), Qt::RichText);
    EXPECT_EQ(automatic->textFormat(), Qt::AutoText);
    // A label made once the window shows is polished (and made plain) when it shows.
    auto* late = new QLabel(QStringLiteral("<font size=7>late</font>"), &window);
    late->show();
    EXPECT_EQ(late->textFormat(), Qt::PlainText);
}

TEST_F(OutsideTextInWindow, OutsideTextKeepsTheWindowsWordsInOrder)
{
    const std::string texts[] = {
        "invoice\u202Efdp.exe",          // right-to-left override
        "abc\u202Ecod.exe",
        "/items/\u202Egnp.exe",
        "open\u2067\u05D0\u05D1",        // an isolate left open, Hebrew inside
        "close\u2069\u202Eagain",        // a closer without an opener, then an override
        "\u202Dltr\u202B\u05E9\u05DC\u05D5\u05DD",   // embeddings
        "\u05E9\u05DC\u05D5\u05DD",      // plain right-to-left text
    };
    // Names shown beside the window's own words: kept as written, isolated. A place whose
    // widget is not found shows nothing to judge: that fails.
    struct Place {
        const char* name;
        std::function<std::optional<QString>(const std::string&)> shown;
        QString caption;   // the window's words that follow the name
    };
    const Place named[] = {
        {"tab title",
         [](const std::string& name) -> std::optional<QString> {
             // The title of a request's tab, as the tab strip shows it.
             Stage stage;
             TrevixKit::Item item(name, TrevixKit::Request("GET", "https://example.test/"));
             item.id = "named";
             stage.seed(TrevixKit::Collection("Shop", {item}, "shop"));
             stage.model().openItem("named", "shop");
             TabStrip strip(stage.model());
             stage.settle();
             auto* title = strip.findChild<QLabel*>(QStringLiteral("tab.title"));
             return title ? std::optional(title->text()) : std::nullopt;
         },
         QStringLiteral(" \u2022 edited")},
        {"sidebar row",
         [](const std::string& name) -> std::optional<QString> {
             // A mock's row in the sidebar's mocks section.
             Stage stage;
             stage.tweak = [](AppModel::Services& services) { services.mocks = std::make_shared<SpaceMocks>(services.executor); };
             SpaceMocks& mocks = *SpaceMocks::of(stage.model());
             mocks.createMock(stage.model(), std::filesystem::path(stage.space().path) / "api.yaml", name, 4010);
             MocksList list(stage.model(), mocks, nullptr);
             stage.settle();
             for (auto* label : list.rows()->findChildren<QLabel*>())
                 if (label->objectName().isEmpty())
                     return label->text();
             return std::nullopt;
         },
         QStringLiteral(" 3 requests")},
        {"space button",
         [](const std::string& name) -> std::optional<QString> {
             // The sidebar's button of a team space in a folder of that name (which can't hold "/").
             Stage stage;
             std::string folderName = name;
             std::replace(folderName.begin(), folderName.end(), '/', '_');
             const std::filesystem::path folder = stage.home() / folderName;
             std::filesystem::create_directories(folder);
             TrevixKit::WorkspaceFiles::createSpace(folder);
             stage.model().switchSpace(Space {"0d9f1c7a-0c1e-4d0e-9a51-8f1d2f3e4a10", folder.string(), std::nullopt});
             stage.settle();
             SidebarView sidebar(stage.context());
             sidebar.resize(300, 700);
             stage.settle();
             auto* button = sidebar.findChild<QToolButton*>(QStringLiteral("sidebar.space"));
             return button ? std::optional(button->text().section(QLatin1Char('\n'), 0, 0)) : std::nullopt;
         },
         QStringLiteral(" in ~/Team")},
        {"breadcrumb",
         [](const std::string& name) -> std::optional<QString> {
             TrevixKit::Item item("Get", TrevixKit::Request("GET", "https://example.test/"));
             item.id = "get";
             const TrevixKit::Collection collection("Shop", {TrevixKit::Item::folder(name, {item})}, "shop");
             const auto place = requestPlace(collection, std::string("get"));
             return place ? std::optional(q(*place)) : std::nullopt;
         },
         QStringLiteral(" Get user")},
        {"branch menu",
         [](const std::string& name) -> std::optional<QString> {
             // A branch's entry in the toolbar's branch menu, the menu's own words after it.
             Stage stage;
             GitModel::Options options;
             options.findGit = [] { return std::optional<std::filesystem::path>(); };
             auto git = GitModel::create(stage.model(), std::move(options));
             git->branches.set({TrevixKit::GitBranch {"main", true}, TrevixKit::GitBranch {name}});
             GitToolbar toolbar(stage.model(), git);
             Q_EMIT toolbar.branchMenu()->aboutToShow();
             for (QAction* action : toolbar.branchMenu()->actions())
                 if (action->objectName() == q("branch." + name))
                     return action->text();
             return std::nullopt;
         },
         QString()},
    };
    for (const Place& place : named) {
        for (const std::string& text : texts) {
            SCOPED_TRACE(std::string(place.name) + ": " + visibleText(text));
            // The branch menu's entry holds its own words after the name; the others get theirs here.
            const QString caption = place.caption.isEmpty() ? QStringLiteral("    only on this computer") : place.caption;
            const auto shown = place.shown(text);
            ASSERT_TRUE(shown) << place.name << ": the widget that shows the name is missing";
            const QString drawn = visualOrder(*shown + place.caption);
            // The window's words come after the outside text, in their own order, as they do
            // after the text's isolated form.
            EXPECT_TRUE(drawn.endsWith(caption)) << drawn.toStdString();
            EXPECT_EQ(drawn.right(caption.size()), visualOrder(q(isolated(text)) + caption).right(caption.size()));
        }
    }
    // Names keep their characters.
    EXPECT_EQ(withoutFormatCharacters(isolatedText(texts[0])), withoutFormatCharacters(q(texts[0])));
    EXPECT_TRUE(isolatedText(texts[0]).contains(QChar(0x202E)));

    // Values whose characters matter, read back from the views that show them: nothing
    // invisible is left, so left-to-right text is drawn exactly as written.
    struct Value {
        const char* name;
        std::function<QString(const std::string&)> shown;
    };
    const Value values[] = {
        {"header name", [](const std::string& text) { return HeaderTable({{text, "v"}}).model()->index(0, 0).data().toString(); }},
        {"header value", [](const std::string& text) { return HeaderTable({{"X-Name", text}}).model()->index(0, 1).data().toString(); }},
        {"cookie value",
         [](const std::string& text) {
             TrevixKit::CookieInfo cookie;
             cookie.name = "session";
             cookie.value = text;
             cookie.domain = "example.test";
             cookie.path = "/";
             CookiesTable table({cookie});
             return table.table()->model()->index(0, 1).data().toString();
         }},
        {"git file name", [](const std::string& text) { return exactText(text); }},
    };
    for (const Value& place : values) {
        for (const std::string& text : texts) {
            SCOPED_TRACE(std::string(place.name) + ": " + visibleText(text));
            const QString shown = place.shown(text);
            EXPECT_EQ(shown, q(visibleText(text)));
            EXPECT_EQ(withoutFormatCharacters(shown), shown);
            if (!std::any_of(shown.begin(), shown.end(), [](QChar c) { return c.direction() == QChar::DirR; }))
                EXPECT_EQ(visualOrder(shown), shown);
        }
    }
    // Copying a header gives its exact characters back.
    HeaderTable table({{"X-Name", texts[1]}});
    EXPECT_EQ(table.model()->index(0, 1).data(Qt::EditRole).toString(), q(texts[1]));
}

TEST_F(OutsideTextInWindow, AnOpenAPITitleCantTurnTheWindowsSentencesAround)
{
    TempFolder folder;
    const std::filesystem::path file = folder.path() / "pets.yaml";
    std::ofstream(file) << "openapi: 3.0.3\ninfo:\n  title: \"Pets\\u202Eevil\"\n  version: '1'\n"
                           "paths:\n  /pets:\n    get:\n      responses:\n        '200':\n          description: ok\n";
    const std::string title = "Pets\u202Eevil";
    Stage stage;
    auto git = std::make_shared<NoticeLink>();
    stage.tweak = [git](AppModel::Services& services) {
        services.mocks = std::make_shared<SpaceMocks>(services.executor);
        services.makeGit = [git](AppModel&) { return git; };
    };
    QWidget window;
    stage.context().window = &window;
    QPointer<QDialog> sheet(makeNewMockSheet(stage.context(), &window));
    chooseSheetFile(sheet, file);
    auto* create = sheet->findChild<QPushButton*>(QStringLiteral("newMock.create"));
    ASSERT_TRUE(create);
    ASSERT_TRUE(waitFor([&] { return create->isEnabled(); }));

    // The name field shows the override as a mark.
    auto* name = sheet->findChild<QLineEdit*>(QStringLiteral("newMock.name"));
    ASSERT_TRUE(name);
    EXPECT_EQ(name->text(), q(visibleText(title)));
    // The sheet's sentences that name the title: the note, the file's line.
    QStringList sentences;
    for (auto* label : sheet->findChildren<QLabel*>())
        if (label->text().contains(QStringLiteral("Pets")))
            sentences << label->text();
    auto* files = sheet->findChild<QListWidget*>(QStringLiteral("newMock.files"));
    ASSERT_TRUE(files && files->count() == 1);
    sentences << files->item(0)->text();
    ASSERT_GE(sentences.size(), 2) << sentences.join(QStringLiteral(" | ")).toStdString();

    QTest::mouseClick(create, Qt::LeftButton);
    SpaceMocks& mocks = *SpaceMocks::of(stage.model());
    ASSERT_TRUE(waitFor([&] { return mocks.mocks->size() == 1 && !git->notices.empty(); }));
    EXPECT_EQ(mocks.mocks->front()->record->name, title) << "kept as written";
    sentences << q(git->notices.back());
    MainWindow main(stage.model(), {});
    stage.settle();
    sentences << main.windowTitle();
    for (const QString& sentence : sentences) {
        SCOPED_TRACE(sentence.toStdString());
        EXPECT_TRUE(sentence.contains(QStringLiteral("Pets\\u202Eevil")));
        EXPECT_TRUE(drawnAsWritten(sentence));
    }
    EXPECT_TRUE(main.windowTitle().endsWith(QStringLiteral(" \u2014 KelvorTrevix")));
}

// A mock made from a document whose title and summary hold an override: every view that shows
// them on their own, read back from the view, shows the override as a mark; the name's field
// keeps the exact name through an edit.
TEST_F(OutsideTextInWindow, AMocksNamesShowTheirMarksInEveryViewOfThem)
{
    TempFolder folder;
    const std::filesystem::path file = folder.path() / "shop.yaml";
    std::ofstream(file) << "openapi: 3.0.3\ninfo:\n  title: \"Shop \\u202Elive.exe\"\n  version: '1'\n"
                           "paths:\n  /pets/\\u202Egnp:\n    get:\n      summary: \"List \\u202Epets gnp.exe\"\n"
                           "      responses:\n        '200':\n          description: ok\n";
    const std::string title = "Shop \u202Elive.exe";
    const QString marked = QStringLiteral("Shop \\u202Elive.exe");
    Stage stage;
    auto git = std::make_shared<NoticeLink>();
    stage.tweak = [git](AppModel::Services& services) {
        services.mocks = std::make_shared<SpaceMocks>(services.executor);
        services.makeGit = [git](AppModel&) { return git; };
    };
    QWidget window;
    window.resize(1000, 700);
    stage.context().window = &window;
    QPointer<QDialog> sheet(makeNewMockSheet(stage.context(), &window));
    chooseSheetFile(sheet, file);
    auto* create = sheet->findChild<QPushButton*>(QStringLiteral("newMock.create"));
    ASSERT_TRUE(create);
    ASSERT_TRUE(waitFor([&] { return create->isEnabled(); }));
    QTest::mouseClick(create, Qt::LeftButton);
    SpaceMocks& mocks = *SpaceMocks::of(stage.model());
    ASSERT_TRUE(waitFor([&] { return mocks.mocks->size() == 1 && !git->notices.empty(); }));
    const auto item = mocks.mocks->front();
    ASSERT_EQ(item->record->name, title);

    // Each place, as its view shows it.
    QWidget* page = Slots::detailPage(stage.context(), Tab::mock(item->id()), &window);
    page->resize(1000, 700);
    ASSERT_TRUE(waitFor([&] { return !*item->isReading && (item->fileStatus->readAt || item->fileStatus->problem); }));
    ASSERT_EQ(item->operations->size(), 1u) << (item->fileStatus->problem ? item->fileStatus->problem->message : "");
    MocksList list(stage.model(), mocks, nullptr);
    list.resize(300, 400);
    MainWindow main(stage.model(), {});
    window.show();
    list.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    stage.settle();

    auto* name = page->findChild<QLineEdit*>(QStringLiteral("mock.name"));
    ASSERT_TRUE(name);
    QString row;
    for (auto* label : list.findChildren<QLabel*>())
        if (label->text().contains(QStringLiteral("Shop")))
            row = label->text();
    QString picked;
    auto* picker = main.findChild<QComboBox*>(QStringLiteral("toolbar.environment"));
    ASSERT_TRUE(picker);
    for (int index = 0; index < picker->count(); ++index)
        if (picker->itemText(index).contains(QStringLiteral("Shop")))
            picked = picker->itemText(index);
    auto* operations = page->findChild<QTableView*>(QStringLiteral("mock.operations"));
    ASSERT_TRUE(operations);
    const auto cell = [&](int column, int role) { return operations->model()->index(0, column).data(role).toString(); };
    struct Shown {
        const char* place;
        QString text;
        QString expected;
    };
    for (const Shown& shown : std::initializer_list<Shown> {
             {"the page's heading", name->text(), marked},
             {"the sidebar's row", row, marked},
             {"the environment picker", picked, QStringLiteral("Mock \u00B7 ") + marked},
             {"an operation's summary", cell(MockOperationsModel::summary, Qt::DisplayRole), QStringLiteral("List \\u202Epets gnp.exe")},
             {"an operation's summary, its tooltip", cell(MockOperationsModel::summary, Qt::ToolTipRole),
              QStringLiteral("List \\u202Epets gnp.exe")},
         }) {
        SCOPED_TRACE(shown.place);
        EXPECT_EQ(withoutFormatCharacters(shown.text), shown.expected) << shown.text.toStdString();
        EXPECT_TRUE(drawnAsWritten(shown.text)) << shown.text.toStdString();
    }

    // A letter typed after the heading's mark: the override the user didn't touch is kept, and
    // a copy takes it whole.
    name->setFocus();
    name->end(false);
    QTest::keyClicks(name, QStringLiteral("s"));
    EXPECT_EQ(item->record->name, title + "s");
    EXPECT_EQ(name->text(), marked + QStringLiteral("s"));
    name->selectAll();
    QTest::keyClick(name, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), q(title + "s"));
    QTest::keyClick(name, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(item->record->name, title);
}

// An environment named in a teammate's file: the move-token sheet's environment picker shows
// its override as a mark.
TEST_F(OutsideTextInWindow, TheMoveTokenSheetsPickerShowsAnEnvironmentsMarks)
{
    Stage stage;
    TrevixKit::Request request("GET", "https://example.test/users", {TrevixKit::KeyValue("Authorization", "Bearer abc-123")});
    TrevixKit::Item item("Get user", request);
    item.id = "get";
    stage.seed(TrevixKit::Collection("Shop", {item}, "shop"));
    stage.seedEnvironment(TrevixKit::VariableEnvironment("Staging \u202Elive.exe", {}, "e1", "environment"));
    stage.model();
    stage.settle();
    QWidget window;
    std::unique_ptr<QDialog> sheet(makeMoveTokenSheet(stage.model(), "get", &window));
    auto* picker = sheet->findChild<QComboBox*>(QStringLiteral("token.environment"));
    ASSERT_TRUE(picker);
    ASSERT_EQ(picker->count(), 1);
    EXPECT_EQ(withoutFormatCharacters(picker->itemText(0)), QStringLiteral("Staging \\u202Elive.exe")) << picker->itemText(0).toStdString();
    EXPECT_TRUE(drawnAsWritten(picker->itemText(0)));
}

TEST_F(OutsideTextInWindow, TheRequestSideShowsControlsAsMarksAndKeepsThemExact)
{
    const std::string url = "https://example.test/items?a=1&b=\u202Elmth";
    const std::string name = "Get user \u202Egnp.exe";
    Stage stage;
    TrevixKit::Request request("GET", url);
    request.headers = {TrevixKit::KeyValue("X-Check", "\u202Elave")};
    TrevixKit::Item item(name, request);
    item.id = "get";
    stage.seed(TrevixKit::Collection("Shop", {item}, "shop"));
    stage.model().openItem("get", "shop");
    stage.settle();
    const auto tab = stage.model().selectedTab()->requestTab();
    ASSERT_TRUE(tab);
    QWidget window;
    stage.context().window = &window;
    auto* view = new RequestEditorView(stage.context(), tab, &window);
    window.resize(1000, 760);
    view->resize(1000, 760);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    stage.settle();

    // The URL field: marks on screen, the exact text underneath.
    VariableTextField* field = view->urlField();
    EXPECT_EQ(field->toPlainText(), q(visibleText(url)));
    EXPECT_TRUE(drawnAsWritten(field->toPlainText()));
    EXPECT_EQ(field->text(), url);
    // Typed at the end and copied whole: the override the user didn't touch is still there.
    field->setFocus();
    field->moveCursor(QTextCursor::End);
    QTest::keyClicks(field, QStringLiteral("x"));
    EXPECT_EQ(tab->request->url.raw, url + "x");
    field->selectAll();
    field->copy();
    EXPECT_EQ(QApplication::clipboard()->text(), q(url + "x"));
    // A pasted control shows as a mark at once.
    field->moveCursor(QTextCursor::End);
    QApplication::clipboard()->setText(QStringLiteral("\u2066y"));
    field->paste();
    EXPECT_EQ(tab->request->url.raw, url + "x\u2066y");
    EXPECT_TRUE(field->toPlainText().endsWith(QStringLiteral("x\\u2066y"))) << field->toPlainText().toStdString();

    // Params and headers: the cells show marks; typing in a cell keeps the rest exact.
    const auto cell = [](KeyValueEditor* editor, const std::string& key) {
        auto* model = editor->model();
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->index(row, model->columnOf(KeyValueEditor::Model::Column::key)).data(Qt::EditRole).toString() == q(key))
                return model->index(row, model->columnOf(KeyValueEditor::Model::Column::value));
        return QModelIndex();
    };
    const QModelIndex param = cell(view->queryEditor(), "b");
    ASSERT_TRUE(param.isValid());
    EXPECT_TRUE(param.data().toString().startsWith(QStringLiteral("\\u202Elmth"))) << param.data().toString().toStdString();
    EXPECT_TRUE(drawnAsWritten(param.data().toString()));
    const QModelIndex header = cell(view->headersEditor(), "X-Check");
    ASSERT_TRUE(header.isValid());
    EXPECT_EQ(header.data().toString(), QStringLiteral("\\u202Elave"));
    EXPECT_TRUE(drawnAsWritten(header.data().toString()));
    QTableView* table = view->headersEditor()->table();
    table->setFocus();
    table->setCurrentIndex(header);
    table->edit(header);
    auto* cellField = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(cellField);
    EXPECT_EQ(cellField->text(), QStringLiteral("\\u202Elave"));
    cellField->end(false);
    QTest::keyClicks(cellField, QStringLiteral("!"));
    ASSERT_EQ(tab->request->headers.size(), 1u);
    EXPECT_EQ(tab->request->headers.at(0).value, "\u202Elave!");
    cellField->selectAll();
    QTest::keyClick(cellField, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("\u202Elave!")) << "copied exact";

    // The request's name in its header field, its tab and the sidebar.
    auto* nameField = view->findChild<QLineEdit*>(QStringLiteral("request.name"));
    ASSERT_TRUE(nameField);
    EXPECT_EQ(nameField->text(), q(visibleText(name)));
    TabStrip strip(stage.model());
    strip.resize(600, 40);
    strip.show();
    stage.settle();
    QLabel* tabTitle = strip.findChild<QLabel*>(QStringLiteral("tab.title"));
    ASSERT_TRUE(tabTitle);
    QStringList shown {tabTitle->text()};
    stage.model().expanded.modify([](std::set<std::string>& ids) { ids.insert("shop"); });
    SidebarView sidebar(stage.context());
    sidebar.resize(300, 700);
    sidebar.show();
    stage.settle();
    auto* collections = qobject_cast<CollectionsSection*>(sidebar.section(SidebarSection::collections));
    ASSERT_TRUE(collections);
    QTreeView* outline = collections->view();
    for (QModelIndex at = outline->model()->index(0, 0); at.isValid(); at = outline->indexBelow(at))
        if (at.data().toString().startsWith(QStringLiteral("Get user")))
            shown << at.data().toString();
    ASSERT_EQ(shown.size(), 2);
    for (const QString& text : shown) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_TRUE(text.contains(QStringLiteral("Get user \\u202Egnp.exe")));
        EXPECT_TRUE(drawnAsWritten(text));
    }
    // Renaming in the header field keeps the override where the user left it.
    nameField->setFocus();
    nameField->home(false);
    QTest::keyClicks(nameField, QStringLiteral("A "));
    EXPECT_EQ(tab->name().get(), "A " + name);
    nameField->selectAll();
    QTest::keyClick(nameField, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), q("A " + name)) << "copied exact";
}

// The multi-line editors (a request body, a composer's message, a gRPC message) show controls
// as marks; what they hand back, what undo brings back and what is copied or cut is exact.
TEST_F(OutsideTextInWindow, TheMultiLineEditorsShowControlsAsMarksAndKeepThemExact)
{
    const std::string override = "\u202E";
    const std::string exact = "{\"a\":\"" + override + "lave\"}";   // drawn as written, it reads "eval"
    Stage stage;
    TrevixKit::Request request("POST", "https://example.test/");
    request.body.mode = TrevixKit::RequestBody::Mode::raw;
    request.body.language = TrevixKit::RequestBody::Language::json;
    request.body.raw = exact;
    TrevixKit::Item item("Post", request);
    item.id = "post";
    stage.seed(TrevixKit::Collection("Shop", {item}, "shop"));
    stage.model().openItem("post", "shop");
    stage.settle();
    const auto requestTab = stage.model().selectedTab()->requestTab();
    ASSERT_TRUE(requestTab);
    requestTab->section.set(RequestSection::body);
    QWidget window;
    window.resize(1000, 760);
    stage.context().window = &window;
    auto* requestView = new RequestEditorView(stage.context(), requestTab, &window);
    requestView->resize(1000, 760);

    // A connection tab of `kind` with the message in it, its editor on the message.
    const auto connectionEditor = [&](TrevixKit::Connection::Kind kind) {
        stage.model().newConnectionTab(kind);
        auto tab = stage.model().selectedTab()->connectionTab();
        tab->editConnection([&](TrevixKit::Connection& connection) { connection.message.text = exact; });
        tab->section.set(ConnectionSection::message);
        auto editor = std::make_unique<ConnectionEditor>(stage.context(), tab);
        editor->resize(1000, 760);
        return std::pair(tab, std::move(editor));
    };
    auto [mqttTab, mqttEditor] = connectionEditor(TrevixKit::Connection::Kind::mqtt);
    auto [grpcTab, grpcEditor] = connectionEditor(TrevixKit::Connection::Kind::grpc);
    window.show();
    mqttEditor->show();
    grpcEditor->show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    stage.settle();

    // Each editor as its pane has it when the turn comes, and where its owner keeps the text.
    struct Editor {
        const char* name;
        std::function<CodeTextView*()> view;
        std::function<std::string()> kept;
    };
    // The view around the pane's message editor (the view itself has no meta-object to find it by).
    const auto within = [](QWidget* pane) -> CodeTextView* {
        auto* text = pane ? pane->findChild<QPlainTextEdit*>(QStringLiteral("connection.message")) : nullptr;
        return text ? dynamic_cast<CodeTextView*>(text->parentWidget()) : nullptr;
    };
    for (const Editor& each : std::initializer_list<Editor> {
             {"request body", [&] { return requestView->bodyEditor()->rawView(); }, [&] { return requestTab->request->body.raw; }},
             {"MQTT message", [&] { return within(mqttEditor->findChild<MQTTMessageEditor*>()); },
              [&] { return mqttTab->connection()->message.text; }},
             {"gRPC message", [&] { auto* pane = grpcEditor->findChild<GRPCMessageEditor*>(); return pane ? pane->messageText() : nullptr; },
              [&] { return grpcTab->connection()->message.text; }},
         }) {
        SCOPED_TRACE(each.name);
        CodeTextView* view = each.view();
        ASSERT_TRUE(view);
        QPlainTextEdit* editor = view->editor();
        QApplication::setActiveWindow(editor->window());
        editor->setFocus();
        const auto shown = [editor] { return editor->toPlainText(); };
        EXPECT_EQ(shown(), QStringLiteral("{\"a\":\"\\u202Elave\"}"));
        EXPECT_TRUE(drawnAsWritten(shown()));
        EXPECT_EQ(view->text(), exact);

        // Typed at the end: the override the user didn't touch is still there, and copied whole.
        editor->moveCursor(QTextCursor::End);
        QTest::keyClicks(editor, QStringLiteral("x"));
        EXPECT_EQ(each.kept(), exact + "x");
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(editor, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QApplication::clipboard()->text(), q(exact + "x")) << "copied exact";

        // Backspace at the mark's end removes the character it stands for, and the whole mark;
        // undo brings the character back, not the letters of its mark, and redo takes it again.
        QTextCursor afterMark = editor->textCursor();
        afterMark.setPosition(int(shown().indexOf(QStringLiteral("lave"))));
        editor->setTextCursor(afterMark);
        QTest::keyClick(editor, Qt::Key_Backspace);
        EXPECT_EQ(each.kept(), "{\"a\":\"lave\"}x");
        EXPECT_EQ(shown(), QStringLiteral("{\"a\":\"lave\"}x"));
        QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(each.kept(), exact + "x");
        EXPECT_EQ(shown(), q(visibleText(exact + "x")));
        editor->redo();
        EXPECT_EQ(each.kept(), "{\"a\":\"lave\"}x");
        QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(each.kept(), exact + "x");

        // A pasted control shows as a mark at once; its undo takes it away whole.
        editor->moveCursor(QTextCursor::End);
        QApplication::clipboard()->setText(QStringLiteral("\u2066y"));
        editor->paste();
        EXPECT_EQ(each.kept(), exact + "x\u2066y");
        EXPECT_TRUE(shown().endsWith(QStringLiteral("x\\u2066y"))) << shown().toStdString();
        QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(each.kept(), exact + "x");
        editor->moveCursor(QTextCursor::End);
        editor->paste();

        // A cut from the context menu takes the exact characters; undo puts them back.
        editor->selectAll();
        EXPECT_EQ(throughMenu(editor->viewport(), "edit-cut"), q(exact + "x\u2066y"));
        EXPECT_EQ(each.kept(), "");
        QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(each.kept(), exact + "x\u2066y");
        EXPECT_EQ(shown(), q(visibleText(exact + "x\u2066y")));
    }

    // A text with no controls: typed as written, nothing marked.
    CodeTextView* body = requestView->bodyEditor()->rawView();
    requestTab->request.modify([](TrevixKit::Request& changed) { changed.body.raw = "{}"; });
    stage.settle();
    body->editor()->setFocus();
    body->editor()->moveCursor(QTextCursor::End);
    QTest::keyClicks(body->editor(), QStringLiteral("\\u202E"));
    EXPECT_EQ(requestTab->request->body.raw, "{}\\u202E");
    EXPECT_EQ(body->editor()->toPlainText(), QStringLiteral("{}\\u202E"));
}

// The auth fields show a value's controls as marks; typing, copying and cutting, by the keys or
// the context menu, keep the exact characters.
TEST_F(OutsideTextInWindow, AuthFieldsShowControlsAsMarksAndKeepThemExact)
{
    Stage stage;
    std::optional<TrevixKit::Auth> auth = TrevixKit::Auth("bearer");
    auth->setValue("\u202Elave", "token");
    AuthEditor editor([&] { return auth; }, [&](std::optional<TrevixKit::Auth> changed) { auth = std::move(changed); }, false);
    editor.show();
    QApplication::setActiveWindow(&editor);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));

    QLineEdit* token = editor.field("token")->field();
    EXPECT_EQ(token->text(), QStringLiteral("\\u202Elave"));
    EXPECT_TRUE(drawnAsWritten(token->text()));
    token->setFocus();
    token->end(false);
    QTest::keyClicks(token, QStringLiteral("!"));
    EXPECT_EQ(auth->value("token"), "\u202Elave!");
    EXPECT_EQ(token->text(), QStringLiteral("\\u202Elave!"));
    token->selectAll();
    EXPECT_EQ(throughMenu(token, "edit-copy"), QStringLiteral("\u202Elave!"));
    QTest::keyClick(token, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("\u202Elave!"));
    // A cut from the menu takes the exact characters and empties the value.
    token->selectAll();
    EXPECT_EQ(throughMenu(token, "edit-cut"), QStringLiteral("\u202Elave!"));
    EXPECT_EQ(auth->value("token"), "");

    // API key: the key and the value alike.
    Q_EMIT editor.typePicker()->activated(3);
    ASSERT_EQ(auth->type, "apikey");
    auth->setValue("X-\u200BKey", "key");
    auth->setValue("v\u2066al", "value");
    editor.refresh();
    EXPECT_EQ(editor.field("key")->field()->text(), QStringLiteral("X-\\u200BKey"));
    EXPECT_EQ(editor.field("value")->field()->text(), QStringLiteral("v\\u2066al"));
    QTest::keyClicks(editor.field("key")->field(), QStringLiteral("s"));
    EXPECT_EQ(auth->value("key"), "X-\u200BKeys");

    // Basic: the user name, and the password once revealed.
    Q_EMIT editor.typePicker()->activated(1);
    ASSERT_EQ(auth->type, "basic");
    auth->setValue("ada\u202E", "username");
    auth->setValue("p\u202Ew", "password");
    editor.refresh();
    EXPECT_EQ(editor.field("username")->field()->text(), QStringLiteral("ada\\u202E"));
    SecretAwareField* password = editor.field("password");
    password->setReveals(true);
    EXPECT_EQ(password->field()->text(), QStringLiteral("p\\u202Ew"));
    password->field()->setFocus();
    password->field()->end(false);
    QTest::keyClicks(password->field(), QStringLiteral("d"));
    EXPECT_EQ(auth->value("password"), "p\u202Ewd");
}

// A connection's plain fields over outside text: a Socket.IO event name and handshake path,
// MQTT topics, the will's payload, the client ID and a message property, a gRPC server name. Each shows its controls as marks; typing, pasting, copying
// and cutting keep the exact characters.
TEST_F(OutsideTextInWindow, ConnectionFieldsShowControlsAsMarksAndKeepThemExact)
{
    using TrevixKit::Connection;
    using Kind = TrevixKit::Connection::Kind;
    const auto setting = [](std::string_view key) {
        return [key](Connection& c, const std::string& value) { c.setSetting(TrevixKit::JSONValue(value), key); };
    };
    struct Case {
        const char* field;
        Kind kind;
        ConnectionSection section;
        std::function<void(Connection&, const std::string&)> set;
        std::function<std::string(const Connection&)> get;
    };
    const Case cases[] = {
        {"connection.event", Kind::socketio, ConnectionSection::message,
         [](Connection& c, const std::string& value) { c.message.event = value; },
         [](const Connection& c) { return c.message.event.value_or(""); }},
        {"connection.setting.handshakePath", Kind::socketio, ConnectionSection::settings,
         setting(TrevixKit::SocketIOSettings::handshakePathKey),
         [](const Connection& c) { return TrevixKit::SocketIOSettings(c.settings).handshakePath; }},
        {"connection.topic", Kind::mqtt, ConnectionSection::message,
         [](Connection& c, const std::string& value) { c.message.topic = value; },
         [](const Connection& c) { return c.message.topic.value_or(""); }},
        {"connection.will.topic", Kind::mqtt, ConnectionSection::will,
         [](Connection& c, const std::string& value) { c.will.topic = value; },
         [](const Connection& c) { return c.will.topic; }},
        {"connection.will.text", Kind::mqtt, ConnectionSection::will,
         [](Connection& c, const std::string& value) { c.will.text = value; },
         [](const Connection& c) { return c.will.text; }},
        {"connection.setting.clientId", Kind::mqtt, ConnectionSection::settings,
         setting(TrevixKit::MQTTSettings::clientIDKey),
         [](const Connection& c) { return TrevixKit::MQTTSettings(c.settings).clientID; }},
        {"connection.property.contentType", Kind::mqtt, ConnectionSection::message,
         [](Connection& c, const std::string& value) { c.message.properties.contentType = value; },
         [](const Connection& c) { return c.message.properties.contentType; }},
        {"connection.setting.serverName", Kind::grpc, ConnectionSection::settings,
         setting(TrevixKit::GRPCSettings::serverNameKey),
         [](const Connection& c) { return TrevixKit::GRPCSettings(c.settings).serverName; }},
    };
    const std::string exact = "a/\u202Eb";
    for (const Case& test : cases) {
        SCOPED_TRACE(test.field);
        Testing::ConnectionEditing editing(test.kind, QSize(1000, 760), {}, test.section);
        editing.tab->editConnection([&](Connection& c) { test.set(c, exact); });
        QApplication::setActiveWindow(editing.editor.get());
        // A message's properties show once their switch is opened.
        if (std::string_view(test.field).starts_with("connection.property.")) {
            QPushButton* properties = nullptr;
            ASSERT_TRUE(waitFor([&] {
                properties = editing.editor->findChild<QPushButton*>(QStringLiteral("connection.properties"));
                return properties && properties->isVisible();
            }));
            properties->click();
        }
        QLineEdit* field = nullptr;
        ASSERT_TRUE(waitFor([&] {
            field = editing.editor->findChild<QLineEdit*>(QLatin1String(test.field));
            return field && field->isVisible() && field->text() == QStringLiteral("a/\\u202Eb");
        })) << (field ? field->text().toStdString() : "no field");
        EXPECT_TRUE(drawnAsWritten(field->text()));

        field->setFocus();
        field->end(false);
        QTest::keyClicks(field, QStringLiteral("!"));
        EXPECT_EQ(test.get(*editing.tab->connection()), exact + "!");
        QApplication::clipboard()->setText(QStringLiteral("\u2066c"));
        field->paste();
        EXPECT_EQ(test.get(*editing.tab->connection()), exact + "!\u2066c");
        EXPECT_EQ(field->text(), QStringLiteral("a/\\u202Eb!\\u2066c"));
        field->selectAll();
        QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QApplication::clipboard()->text(), q(exact + "!\u2066c")) << "copied exact";
        // Cutting the first mark from the menu takes the one character it stands for.
        field->setSelection(2, 6);
        EXPECT_EQ(throughMenu(field, "edit-cut"), QStringLiteral("\u202E"));
        EXPECT_EQ(test.get(*editing.tab->connection()), "a/b!\u2066c");
    }
}

// The MQTT subscription rows show a filter's controls as marks, and an edit of the row keeps
// the characters it didn't touch.
TEST_F(OutsideTextInWindow, SubscriptionRowsShowControlsAsMarksAndKeepThemExact)
{
    Testing::ConnectionEditing editing(TrevixKit::Connection::Kind::mqtt, QSize(1000, 760), {}, ConnectionSection::topics);
    editing.tab->editConnection([](TrevixKit::Connection& c) { c.topics = {{"sensors/\u202E#", 0, true}}; });
    QApplication::setActiveWindow(editing.editor.get());
    auto* pane = editing.editor->findChild<MQTTTopicsView*>();
    ASSERT_TRUE(pane);
    QTableView* table = pane->table();
    QModelIndex filter;
    ASSERT_TRUE(waitFor([&] {
        for (int column = 0; column < table->model()->columnCount(); ++column) {
            const QModelIndex at = table->model()->index(0, column);
            if (at.data(Qt::EditRole).toString() == QStringLiteral("sensors/\u202E#"))
                filter = at;
        }
        return filter.isValid();
    }));
    EXPECT_EQ(filter.data().toString(), QStringLiteral("sensors/\\u202E#"));
    EXPECT_TRUE(drawnAsWritten(filter.data().toString()));

    table->setFocus();
    table->setCurrentIndex(filter);
    table->edit(filter);
    auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(field);
    EXPECT_EQ(field->text(), QStringLiteral("sensors/\\u202E#"));
    field->home(false);
    QTest::keyClicks(field, QStringLiteral("x/"));
    ASSERT_EQ(editing.tab->connection()->topics.size(), 1u);
    EXPECT_EQ(editing.tab->connection()->topics[0].filter, "x/sensors/\u202E#");
    EXPECT_EQ(field->text(), QStringLiteral("x/sensors/\\u202E#"));
    field->selectAll();
    QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("x/sensors/\u202E#")) << "copied exact";
    // Leaving the row writes nothing of the marks.
    QTest::keyClick(field, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(editing.tab->connection()->topics[0].filter, "x/sensors/\u202E#");
}
