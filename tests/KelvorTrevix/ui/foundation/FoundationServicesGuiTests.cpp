// The window's services: clipboard, icons, slots, links, revealing files and file panels.
#include "../support/GuiTesting.h"

#include <KelvorTrevix/model/shared/PasteLimits.h>
#include <KelvorTrevix/ui/foundation/Clipboard.h>
#include <KelvorTrevix/ui/foundation/FilePanels.h>
#include <KelvorTrevix/ui/foundation/Foundation.h>
#include <KelvorTrevix/ui/foundation/FileRevealer.h>
#include <KelvorTrevix/ui/foundation/Icons.h>
#include <KelvorTrevix/ui/foundation/Slots.h>
#include <KelvorTrevix/ui/foundation/UrlOpener.h>
#include <KelvorTrevix/ui/shared/EmptyNote.h>

#include <QClipboard>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QTreeView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <fstream>
#include <set>

using namespace std::chrono_literals;
using namespace KelvorTrevix;
using namespace KelvorTrevix::ui;
using Testing::waitFor;
namespace fs = std::filesystem;

namespace {

class FoundationClipboard : public Testing::GuiTest {};
class HostileClipboard : public Testing::GuiTest {};
class FoundationIcons : public Testing::GuiTest {};
class FoundationSlots : public Testing::GuiTest {};
class FoundationLinks : public Testing::GuiTest {};
class FoundationRevealer : public Testing::GuiTest {};
class FoundationPanels : public Testing::GuiTest {};

// The average colour of an image's opaque pixels.
QColor inkOf(const QImage& image)
{
    long red = 0, green = 0, blue = 0, count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() < 200)
                continue;
            red += pixel.red();
            green += pixel.green();
            blue += pixel.blue();
            ++count;
        }
    }
    if (count == 0)
        return {};
    return QColor(int(red / count), int(green / count), int(blue / count));
}

} // namespace

TEST_F(FoundationClipboard, ASecretCarriesThePasswordManagerHint)
{
    Clipboard::copyText("Bearer abc123", true);
    const QMimeData* secret = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(secret);
    EXPECT_EQ(secret->text(), "Bearer abc123");
    EXPECT_EQ(secret->data(Clipboard::passwordManagerHint), "secret");

    Clipboard::copyText("GET /users", false);
    const QMimeData* plain = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->text(), "GET /users");
    EXPECT_FALSE(plain->hasFormat(Clipboard::passwordManagerHint));
}

TEST_F(FoundationClipboard, TheHintReachesOtherProgramsOnX11)
{
    // A program of its own on an Xvfb server: this one draws offscreen.
    struct Row {
        const char* mode;
        const char* offered;
        const char* hint;
    };
    for (const auto& [mode, offered, hint] : {Row {"secret", "yes", "secret"}, Row {"plain", "no", ""}}) {
        SCOPED_TRACE(mode);
        QProcess probe;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "xcb");
        probe.setProcessEnvironment(environment);
        probe.start(KT_WITH_XVFB, {KT_CLIPBOARD_PROBE, "token-\u00e9 42", mode});
        ASSERT_TRUE(probe.waitForFinished(60000));
        const QString output = QString::fromUtf8(probe.readAllStandardOutput());
        EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("offered=%1\n").arg(offered))) << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("hint=%1\n").arg(hint))) << output.toStdString();
        EXPECT_TRUE(output.contains(QString::fromUtf8("text=token-\u00e9 42\n"))) << output.toStdString();
    }
}

// Another program's clipboard, slow to answer and sending a large text in pieces, is read
// while the event loop goes on: the text comes later, whole and exact.
TEST_F(FoundationClipboard, ASlowOwnersLargeTextIsReadWhileTheWindowGoesOn)
{
    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "xcb");
    probe.setProcessEnvironment(environment);
    // 1 MiB and a bit, in pieces of 64 KiB, sent once the window's loop has turned 40 times
    // while the paste was under way: a loop held for the owner would never get it.
    probe.start(KT_WITH_XVFB, {KT_CLIPBOARD_PROBE, "paste", QString::number((1 << 20) + 3), "40"});
    ASSERT_TRUE(probe.waitForFinished(90000));
    const std::string said = (QString::fromUtf8(probe.readAllStandardOutput()) + QString::fromUtf8(probe.readAllStandardError())).toStdString();
    const QString output = QString::fromStdString(said);
    ASSERT_EQ(probe.exitCode(), 0) << said;
    EXPECT_TRUE(output.contains(QStringLiteral("later=yes\n"))) << said;
    EXPECT_TRUE(output.contains(QStringLiteral("exact=yes\n"))) << said;
    EXPECT_TRUE(output.contains(QStringLiteral("size=%1\n").arg((1 << 20) + 3))) << said;
    const auto match = QRegularExpression(QStringLiteral("turns=(\\d+)")).match(output);
    EXPECT_GE(match.hasMatch() ? match.captured(1).toInt() : -1, 40) << said;
}

// A middle click inside a mark, in every field that shows marks, the selection holding the
// mark's six letters (this program's own, read by Qt, or another program's, read off the
// window's thread): the letters go in as written, after the mark, which keeps its control.
// The rest of what these fields take in is offscreen (MarkedInsertion), which has no selection.
TEST_F(FoundationClipboard, AMiddleClicksPasteInsideAMarkGoesInAfterItInEveryMarkedField)
{
    const std::string expected = "a\u202E" + std::string("\\u202E") + "b";
    const QString hex = QString::fromLatin1(QByteArray(expected.data(), static_cast<qsizetype>(expected.size())).toHex());
    std::vector<std::pair<std::string, std::unique_ptr<QProcess>>> probes;
    for (const char* field : {"line", "address", "code"}) {
        for (const char* holder : {"own", "other"}) {
            auto probe = std::make_unique<QProcess>();
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert("QT_QPA_PLATFORM", "xcb");
            probe->setProcessEnvironment(environment);
            probe->start(KT_WITH_XVFB, {KT_CLIPBOARD_PROBE, "middle", field, holder});
            probes.emplace_back(std::string(field) + ", the selection " + holder, std::move(probe));
        }
    }
    for (auto& [name, probe] : probes) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(probe->waitForFinished(60000));
        const std::string said = (QString::fromUtf8(probe->readAllStandardOutput()) + QString::fromUtf8(probe->readAllStandardError())).toStdString();
        ASSERT_EQ(probe->exitCode(), 0) << said;
        EXPECT_TRUE(QString::fromStdString(said).contains(QStringLiteral("exact=%1\n").arg(hex))) << "wanted " << hex.toStdString() << ": " << said;
    }
}

// An owner of the clipboard that never answers, stops after announcing its pieces, sends pieces
// without end, or announces more than a paste takes: through readText itself and through the
// paste key of a one-line field and of a text editor, a middle click's paste of the selection
// and the editor's context menu (which opens without asking the owner) and its Paste, the
// paste says why and inserts nothing,
// the event loop goes on throughout (its timer turns again and again while an owner that never
// answers holds the paste until its deadline), and memory stays within the size limit. Each row
// is a probe on an X server of its own, all at once.
TEST_F(HostileClipboard, AnOwnerThatStallsOrFloodsNeitherHoldsTheLoopNorFillsMemory)
{
    using KelvorTrevix::PasteLimits::Problem;
    struct Row {
        const char* owner;
        const char* field;
        long long bytes;
        Problem problem;
    };
    const std::vector<Row> rows {
        {"silent", "read", 1000, Problem::tooSlow},
        {"silent", "line", 1000, Problem::tooSlow},
        {"silent", "middle", 1000, Problem::tooSlow},
        {"silent", "plain", 1000, Problem::tooSlow},
        {"silent", "menu", 1000, Problem::tooSlow},
        {"stalls", "line", 1000, Problem::tooSlow},
        {"endless", "read", 1 << 20, Problem::tooLarge},
        {"announces", "plain", 200LL * 1000 * 1000, Problem::tooLarge},
    };
    std::vector<std::unique_ptr<QProcess>> probes;
    for (const Row& row : rows) {
        auto probe = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "xcb");
        probe->setProcessEnvironment(environment);
        probe->start(KT_WITH_XVFB, {KT_CLIPBOARD_PROBE, "paste", QString::number(row.bytes), "0", row.owner, row.field});
        probes.push_back(std::move(probe));
    }
    const auto number = [](const QString& output, const char* name) {
        const auto match = QRegularExpression(QStringLiteral("%1=(-?\\d+)").arg(QLatin1String(name))).match(output);
        return match.hasMatch() ? match.captured(1).toLongLong() : -2;
    };
    for (std::size_t index = 0; index < rows.size(); ++index) {
        const Row& row = rows[index];
        SCOPED_TRACE(std::string(row.owner) + " owner, " + row.field);
        QProcess& probe = *probes[index];
        ASSERT_TRUE(probe.waitForFinished(90000));
        const std::string said = (QString::fromUtf8(probe.readAllStandardOutput()) + QString::fromUtf8(probe.readAllStandardError())).toStdString();
        const QString output = QString::fromStdString(said);
        ASSERT_EQ(probe.exitCode(), 0) << said;
        EXPECT_TRUE(output.contains(QStringLiteral("later=yes\n"))) << said;
        EXPECT_TRUE(output.contains(QString::fromStdString("problem=" + PasteLimits::problemText(row.problem) + "\n"))) << said;
        EXPECT_EQ(number(output, "size"), -1) << "a text came: " << said;
        if (std::string_view(row.field) != "read")
            EXPECT_EQ(number(output, "inserted"), 0) << said;
        // Held for an owner that keeps the paste to its deadline, the loop would not turn once
        // meanwhile; free, its 10 ms timer turns hundreds of times, tens even on a loaded machine.
        if (row.problem == Problem::tooSlow)
            EXPECT_GE(number(output, "turns"), 10) << said;
        EXPECT_LT(number(output, "grown"), 200 * 1024) << "KiB more at the peak: " << said;
    }
}

// Another program's drag dropped on the window's targets (a one-line field, a text editor, the
// code editor, the Import sheet's drop zone) by a source on the same X server: its data is read
// as a paste reads the clipboard. A source that answers has its text (or its address) dropped;
// one that never answers, stops after announcing its pieces, sends pieces without end or
// announces more than a paste takes has the drop say why beside its target and drop nothing,
// the event loop turning all the while it waits for its drop to be finished, memory within
// the size limit; and every source hears that the drop is finished. Each row is a probe on an
// X server of its own, all at once.
TEST_F(HostileClipboard, ADragFromAnotherProgramIsReadAsAPasteIs)
{
    using KelvorTrevix::PasteLimits::Problem;
    struct Row {
        const char* source;
        const char* target;
        long long bytes;
        std::optional<Problem> problem;
    };
    const std::vector<Row> rows {
        {"answers", "line", 1000, std::nullopt},
        {"answers", "plain", 100 * 1000, std::nullopt},
        {"answers", "code", 1000, std::nullopt},
        {"answers", "import", 0, std::nullopt},
        {"silent", "line", 1000, Problem::tooSlow},
        {"stalls", "plain", 1000, Problem::tooSlow},
        {"silent", "import", 0, Problem::tooSlow},
        {"endless", "code", 1 << 20, Problem::tooLarge},
        {"announces", "line", 200LL * 1000 * 1000, Problem::tooLarge},
    };
    std::vector<std::unique_ptr<QProcess>> probes;
    for (const Row& row : rows) {
        auto probe = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "xcb");
        probe->setProcessEnvironment(environment);
        probe->start(KT_WITH_XVFB, {KT_CLIPBOARD_PROBE, "drop", QString::number(row.bytes), "0", row.source, row.target});
        probes.push_back(std::move(probe));
    }
    const auto number = [](const QString& output, const char* name) {
        const auto match = QRegularExpression(QStringLiteral("%1=(-?\\d+)").arg(QLatin1String(name))).match(output);
        return match.hasMatch() ? match.captured(1).toLongLong() : -2;
    };
    for (std::size_t index = 0; index < rows.size(); ++index) {
        const Row& row = rows[index];
        SCOPED_TRACE(std::string(row.source) + " source, " + row.target);
        QProcess& probe = *probes[index];
        ASSERT_TRUE(probe.waitForFinished(90000));
        const std::string said = (QString::fromUtf8(probe.readAllStandardOutput()) + QString::fromUtf8(probe.readAllStandardError())).toStdString();
        const QString output = QString::fromStdString(said);
        ASSERT_EQ(probe.exitCode(), 0) << said;
        EXPECT_TRUE(output.contains(QStringLiteral("accepted=yes\n"))) << "the drag was refused: " << said;
        EXPECT_TRUE(output.contains(QStringLiteral("finished=yes\n"))) << said;
        const bool import = std::string_view(row.target) == "import";
        if (!row.problem) {
            EXPECT_TRUE(output.contains(QStringLiteral("taken=yes\n"))) << said;
            EXPECT_TRUE(output.contains(QStringLiteral("problem=\n"))) << said;
            if (import)
                EXPECT_TRUE(output.contains(QStringLiteral("addresses=https://example.invalid/dropped.json: "))) << said;
            else
                EXPECT_TRUE(output.contains(QStringLiteral("exact=yes\n"))) << said;
            continue;
        }
        EXPECT_TRUE(output.contains(QStringLiteral("taken=no\n"))) << said;
        EXPECT_TRUE(output.contains(QString::fromStdString("problem=" + PasteLimits::dropProblemText(*row.problem) + "\n"))) << said;
        EXPECT_EQ(number(output, "inserted"), 0) << said;
        if (import)
            EXPECT_TRUE(output.contains(QStringLiteral("addresses=\n"))) << said;
        // Held for the source, the loop would not turn until the drop ended.
        EXPECT_GE(number(output, "turned"), 10) << said;
        EXPECT_LT(number(output, "grown"), 200 * 1024) << "KiB more at the peak: " << said;
    }
}

TEST_F(FoundationIcons, EveryRegisteredSymbolResolvesToAThemeIcon)
{
    const auto all = Icons::registered();
    ASSERT_FALSE(all.empty());
    for (const auto& [area, entry] : all) {
        SCOPED_TRACE(area + ": " + entry.symbol + " -> " + entry.themeName);
        const QString name = QString::fromStdString(entry.themeName);
        EXPECT_TRUE(Icons::isDrawn(entry) ? QFile::exists(name) : QIcon::hasThemeIcon(name));
        const QImage drawn = Icons::icon(entry.symbol).pixmap(24, 24).toImage();
        ASSERT_FALSE(drawn.isNull());
        EXPECT_TRUE(inkOf(drawn).isValid()) << "nothing drawn";
    }
    EXPECT_TRUE(Icons::unknownAsked().empty());
}

TEST_F(FoundationIcons, EachSymbolMeansOneIconFromTheInstalledAdwaita)
{
    // A symbol mapped twice keeps whichever area registered first, so two areas naming it
    // with different icons would show one of them at random.
    for (const auto& [area, entry] : Icons::conflicts()) {
        const auto all = Icons::registered();
        const auto kept = std::find_if(all.begin(), all.end(), [&](const Icons::Registered& one) { return one.entry.symbol == entry.symbol; });
        ADD_FAILURE() << entry.symbol << ": " << area << " names " << entry.themeName << ", "
                      << (kept == all.end() ? std::string("?") : kept->area + " names " + kept->entry.themeName);
    }
    // The icon must come from Adwaita itself, not a fallback theme that happens to be installed here.
    std::set<std::string> adwaita;
    for (const QString& root : QIcon::themeSearchPaths()) {
        for (QDirIterator it(root + QStringLiteral("/Adwaita"), {QStringLiteral("*.svg"), QStringLiteral("*.png")}, QDir::Files,
                             QDirIterator::Subdirectories);
             it.hasNext();)
            adwaita.insert(it.nextFileInfo().completeBaseName().toStdString());
    }
    ASSERT_FALSE(adwaita.empty()) << "Adwaita is not installed";
    auto all = Icons::registered();
    const auto refused = Icons::conflicts();
    all.insert(all.end(), refused.begin(), refused.end());
    for (const auto& [area, entry] : all) {
        if (!Icons::isDrawn(entry))
            EXPECT_TRUE(adwaita.count(entry.themeName)) << area << ": " << entry.symbol << " -> " << entry.themeName;
    }
}

TEST_F(FoundationIcons, EverySymbolTheViewsNameIsRegistered)
{
    // Symbols written literally in the views; computed ones are caught by kt_screens, which
    // fails when a scene asks for an unmapped symbol.
    std::set<std::string> registered;
    for (const auto& [area, entry] : Icons::registered())
        registered.insert(entry.symbol);
    // The views that take a symbol name: icons, symbol views and empty notes.
    const QRegularExpression call(QStringLiteral(R"re(\b(?:Icons::icon|SymbolView|EmptyNote)\s*[({]\s*"([^"]+)")re"));
    for (const auto& file : fs::recursive_directory_iterator(KT_SOURCE_DIR "/KelvorTrevix/ui")) {
        if (file.path().extension() != ".cpp" && file.path().extension() != ".h")
            continue;
        std::ifstream in(file.path());
        const QString text = QString::fromStdString(std::string(std::istreambuf_iterator<char>(in), {}));
        for (auto match = call.globalMatch(text); match.hasNext();) {
            const std::string symbol = match.next().captured(1).toStdString();
            EXPECT_TRUE(registered.count(symbol)) << symbol << " in " << file.path().string();
        }
    }
}

TEST_F(FoundationIcons, AnUnknownSymbolGivesAPlaceholderAndALogLine)
{
    Testing::LogCapture log;
    const QIcon placeholder = Icons::icon("no.such.symbol");
    EXPECT_FALSE(placeholder.pixmap(16, 16).isNull());
    EXPECT_TRUE(log.contains("no.such.symbol"));
    const auto unknown = Icons::unknownAsked();
    EXPECT_NE(std::find(unknown.begin(), unknown.end(), "no.such.symbol"), unknown.end());
}

TEST_F(FoundationIcons, IconsAreDrawnInThePalettesTextColour)
{
    // A theme icon and one of our own drawn symbols alike.
    for (const char* symbol : {"puzzlepiece", "arrow.triangle.branch"}) {
        SCOPED_TRACE(symbol);
        QColor light, dark;
        {
            Stage stage(Appearance::light);
            light = inkOf(Icons::icon(symbol).pixmap(32, 32).toImage());
        }
        {
            Stage stage(Appearance::dark);
            dark = inkOf(Icons::icon(symbol).pixmap(32, 32).toImage());
        }
        ASSERT_TRUE(light.isValid() && dark.isValid());
        EXPECT_LT(light.lightness(), 100);
        EXPECT_GT(dark.lightness(), 160);
    }
}

TEST_F(FoundationSlots, AMissingEntryShowsANoteAndARegisteredOneItsView)
{
    Stage stage;
    QWidget parent;
    ViewContext& context = stage.context();
    struct Row {
        const char* what;
        std::function<QWidget*()> build;
    };
    // Only names no area fills: every sidebar section and the git strip have an owner.
    const Row missing[] = {
        {"connection pane", [&] { return Slots::connectionPane(context, TrevixKit::ConnectionKind::mqtt, "test.unset", nullptr, &parent); }},
        {"settings tab", [&] { return Slots::settingsTab(context, "test.unset", &parent); }},
        {"window", [&] { return Slots::window(context, "test.unset", &parent); }},
    };
    for (const auto& [what, build] : missing) {
        SCOPED_TRACE(what);
        QWidget* built = build();
        ASSERT_TRUE(built);
        EXPECT_EQ(built->objectName(), "slot.missing");
        EXPECT_EQ(built->parentWidget(), &parent);
        auto* note = dynamic_cast<EmptyNote*>(built);
        ASSERT_TRUE(note);
        EXPECT_EQ(note->titleLabel()->text(), "Not available yet");
        ASSERT_TRUE(note->messageLabel());
        EXPECT_TRUE(note->messageLabel()->text().startsWith(what));
    }

    Testing::LogCapture log;
    Slots::addSettingsTab("test.tab", [](ViewContext&, QWidget* parent) {
        auto* page = new QWidget(parent);
        page->setObjectName("first");
        return page;
    });
    Slots::addSettingsTab("test.tab", [](ViewContext&, QWidget* parent) {
        auto* page = new QWidget(parent);
        page->setObjectName("second");
        return page;
    });
    EXPECT_TRUE(Slots::hasSettingsTab("test.tab"));
    EXPECT_EQ(Slots::settingsTab(context, "test.tab", &parent)->objectName(), "first");
    EXPECT_TRUE(log.contains("registered twice"));

    Slots::addConnectionPane(TrevixKit::ConnectionKind::grpc, "test.pane", [](ViewContext&, const std::shared_ptr<ConnectionTab>&, QWidget* parent) {
        auto* pane = new QWidget(parent);
        pane->setObjectName("grpc pane");
        return pane;
    });
    EXPECT_EQ(Slots::connectionPane(context, TrevixKit::ConnectionKind::grpc, "test.pane", nullptr, &parent)->objectName(), "grpc pane");
    // The same slot of another kind is a different place.
    EXPECT_EQ(Slots::connectionPane(context, TrevixKit::ConnectionKind::websocket, "test.pane", nullptr, &parent)->objectName(),
              "slot.missing");
}

TEST_F(FoundationLinks, OnlyWebAndMailLinksReachTheOpenerAsOneArgument)
{
    Testing::FakeOpener opener;
    Testing::TempFolder folder;
    struct Row {
        std::string target;
        bool opens;
    };
    const Row rows[] = {
        {"https://example.test/a?b=1&c=2", true},
        {"http://example.test/a;rm -rf ~&x=$(id)", true},   // a shell would split and run this; the opener gets it whole
        {"mailto:team@example.test", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"--help", false},
        {"https://", false},
        {"custom-handler://run", false},
    };
    std::vector<std::string> expected;
    for (const auto& [target, opens] : rows) {
        SCOPED_TRACE(target);
        EXPECT_EQ(UrlOpener::open(target), opens);
        if (opens)
            expected.push_back(QUrl(QString::fromStdString(target)).toString(QUrl::FullyEncoded).toStdString());
    }
    EXPECT_TRUE(UrlOpener::openFolder(folder.path()));
    expected.push_back(folder.path().string());
    EXPECT_FALSE(UrlOpener::openFolder("relative/folder"));
    EXPECT_FALSE(UrlOpener::openFolder(folder.path() / "missing"));
    ASSERT_TRUE(waitFor([&] { return opener.calls().size() >= expected.size(); }));
    waitFor([] { return false; }, 200ms);   // a refused one would have come by now
    auto calls = opener.calls();
    std::sort(calls.begin(), calls.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(calls, expected);
}

namespace {

// The file manager's side of FileManager1, on its own connection to the private bus.
class FakeFileManager final : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.member() == QLatin1String("ShowItems") && message.arguments().size() == 2)
            shown << message.arguments().at(0).toStringList();
        connection.send(message.createReply());
        return true;
    }
    QStringList shown;
};

} // namespace

TEST_F(FoundationRevealer, TheFileManagerShowsTheFileElseItsFolderOpens)
{
    QProcess daemon;
    daemon.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
    ASSERT_TRUE(daemon.waitForStarted());
    ASSERT_TRUE(waitFor([&] { return daemon.canReadLine(); }));
    const QString address = QString::fromUtf8(daemon.readLine()).trimmed();
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8().constData(), 1);
    Testing::FakeOpener opener;
    Testing::TempFolder folder;
    const fs::path file = folder.path() / "Users collection" / "get user.json";
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "{}";
    FileRevealer reveal;

    // Nobody owns the name on this bus: the folder opens.
    reveal(file);
    ASSERT_TRUE(waitFor([&] { return !opener.calls().empty(); }));
    EXPECT_EQ(opener.calls(), std::vector<std::string> {file.parent_path().string()});

    FakeFileManager manager;
    QDBusConnection fake = QDBusConnection::connectToBus(address, "kt-fake-file-manager");
    ASSERT_TRUE(fake.isConnected());
    ASSERT_TRUE(fake.registerVirtualObject("/org/freedesktop/FileManager1", &manager));
    ASSERT_TRUE(fake.registerService("org.freedesktop.FileManager1"));
    reveal(file);
    ASSERT_TRUE(waitFor([&] { return !manager.shown.isEmpty(); }));
    EXPECT_EQ(manager.shown, QStringList {QUrl::fromLocalFile(QString::fromStdString(file.string())).toString(QUrl::FullyEncoded)});
    waitFor([] { return false; }, 200ms);
    EXPECT_EQ(opener.calls().size(), 1u);   // no folder opened besides

    fake.unregisterService("org.freedesktop.FileManager1");
    QDBusConnection::disconnectFromBus("kt-fake-file-manager");
    daemon.kill();
    daemon.waitForFinished();
}

namespace {

// What the user types into the panel's name field.
void typeName(QFileDialog* dialog, const QString& name)
{
    auto* field = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_TRUE(field);
    field->setText(name);
}

template<class T>
std::optional<T> runPanel(Stage& stage, KelvorPlatform::Task<T> task, const std::function<void(QFileDialog*)>& answer,
                          const char* name)
{
    std::optional<T> result;
    KelvorPlatform::spawn(stage.executor(), std::move(task), [&result](KelvorPlatform::Outcome<T> outcome) { result = outcome.get(); });
    QFileDialog* dialog = nullptr;
    waitFor([&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->isVisible() && top->objectName() == name)
                dialog = qobject_cast<QFileDialog*>(top);
        }
        return dialog != nullptr;
    });
    if (!dialog)
        return std::nullopt;
    answer(dialog);
    waitFor([&] { return result.has_value(); });
    return result;
}

} // namespace

TEST_F(FoundationPanels, AnOpenPanelGivesTheChosenFilesOrNothing)
{
    Stage stage;
    QWidget window;
    window.show();
    Testing::TempFolder folder;
    for (const char* name : {"a.json", "b.yaml", "c.txt"})
        std::ofstream(folder.path() / name) << "x";
    FilePanels panels(&window);
    OpenPanelRequest request;
    request.directory = folder.path();
    request.chooseFolders = false;
    request.chooseFiles = true;
    request.multiple = true;
    request.fileExtensions = {"json", "yaml"};
    request.prompt = "Import";

    auto chosen = runPanel<std::vector<fs::path>>(stage, panels.open(request), [&](QFileDialog* dialog) {
        EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
        EXPECT_EQ(dialog->parentWidget(), &window);
        EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
        EXPECT_EQ(dialog->nameFilters(), QStringList {"*.json *.yaml"});
        EXPECT_EQ(dialog->labelText(QFileDialog::Accept), "Import");
        typeName(dialog, "a.json");
        static_cast<QDialog*>(dialog)->accept();   // as the accept button does
    }, FilePanels::openPanelName);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, std::vector<fs::path> {folder.path() / "a.json"});

    auto cancelled = runPanel<std::vector<fs::path>>(stage, panels.open(request), [](QFileDialog* dialog) { dialog->reject(); },
                                                     FilePanels::openPanelName);
    ASSERT_TRUE(cancelled);
    EXPECT_TRUE(cancelled->empty());
}

// Italian titles are longer than the widths Qt's dialog gives its columns: none is cut.
TEST_F(FoundationPanels, AnOpenPanelsColumnsShowTheirWholeTitlesInItalian)
{
    ASSERT_TRUE(installTranslations(QLocale(QLocale::Italian, QLocale::Italy)));
    Stage stage;
    QWidget window;
    window.show();
    Testing::TempFolder folder;
    std::ofstream(folder.path() / "a.json") << "x";
    fs::create_directory(folder.path() / "sub");
    FilePanels panels(&window);
    OpenPanelRequest request;
    request.directory = folder.path();
    request.chooseFiles = true;
    runPanel<std::vector<fs::path>>(stage, panels.open(request), [&](QFileDialog* dialog) {
        auto* files = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_NE(files, nullptr);
        QHeaderView* header = files->header();
        for (int column = 1; column < header->count(); ++column) {
            const QString title = files->model()->headerData(column, Qt::Horizontal).toString();
            EXPECT_TRUE(waitFor([&] { return header->sectionSize(column) >= header->sectionSizeHint(column); }))
                << title.toStdString() << ": " << header->sectionSize(column) << " < " << header->sectionSizeHint(column);
        }
        dialog->reject();
    }, FilePanels::openPanelName);
    installTranslations(QLocale(QLocale::English));
}

TEST_F(FoundationPanels, ASavePanelStaysOpenShowingWhyALocationIsRefused)
{
    Stage stage;
    QWidget window;
    window.show();
    Testing::TempFolder folder;
    FilePanels panels(&window);
    SavePanelRequest request;
    request.directory = folder.path();
    request.suggestedName = "Users.json";
    request.nameLabel = "Export As:";
    std::vector<fs::path> checked;
    request.validate = [&checked](const fs::path& location) -> std::optional<std::string> {
        checked.push_back(location);
        if (location.filename() == "taken.json")
            return "A <b>collection</b> with that name is already there.";
        return std::nullopt;
    };

    auto saved = runPanel<std::optional<fs::path>>(stage, panels.save(request), [&](QFileDialog* dialog) {
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(dialog->labelText(QFileDialog::FileName), "Export As:");
        EXPECT_EQ(dialog->selectedFiles().value(0), QString::fromStdString((folder.path() / "Users.json").string()));
        typeName(dialog, "taken.json");
        static_cast<QDialog*>(dialog)->accept();   // as the accept button does
        settle();
        EXPECT_TRUE(dialog->isVisible());
        auto* refusal = dialog->findChild<QMessageBox*>("panel.save.refusal");
        ASSERT_TRUE(refusal);
        EXPECT_EQ(refusal->text(), "A <b>collection</b> with that name is already there.");
        EXPECT_EQ(refusal->textFormat(), Qt::PlainText);
        refusal->accept();
        typeName(dialog, "fresh.json");
        static_cast<QDialog*>(dialog)->accept();   // as the accept button does
    }, FilePanels::savePanelName);
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, std::optional<fs::path>(folder.path() / "fresh.json"));
    EXPECT_EQ(checked, (std::vector<fs::path> {folder.path() / "taken.json", folder.path() / "fresh.json"}));

    auto cancelled = runPanel<std::optional<fs::path>>(stage, panels.save(request), [](QFileDialog* dialog) { dialog->reject(); },
                                                       FilePanels::savePanelName);
    ASSERT_TRUE(cancelled);
    EXPECT_FALSE(cancelled->has_value());
}

TEST_F(FoundationPanels, ACancelledTaskClosesItsPanel)
{
    Stage stage;
    QWidget window;
    window.show();
    FilePanels panels(&window);
    KelvorPlatform::CancelToken token;
    bool finished = false;
    KelvorPlatform::spawn(stage.executor(), panels.open(OpenPanelRequest {}),
                          [&finished](KelvorPlatform::Outcome<std::vector<fs::path>>) { finished = true; }, token);
    QPointer<QFileDialog> dialog;
    ASSERT_TRUE(waitFor([&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->isVisible() && top->objectName() == FilePanels::openPanelName)
                dialog = qobject_cast<QFileDialog*>(top);
        }
        return !dialog.isNull();
    }));
    token.cancel();
    EXPECT_TRUE(waitFor([&] { return finished && (!dialog || !dialog->isVisible()); }));
}

TEST_F(FoundationPanels, TheModelSavesWhereTheWindowsPanelSays)
{
    Stage stage;
    QWidget window;
    window.show();
    Testing::TempFolder folder;
    stage.tweak = [&window](AppModel::Services& services) { services.panels = std::make_shared<FilePanels>(&window); };
    AppModel& model = stage.model();
    model.saveExportFile("{\"exported\": true}", "Users/Orders.json", std::string("Export the collection"));
    QFileDialog* dialog = nullptr;
    ASSERT_TRUE(waitFor([&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->isVisible() && top->objectName() == FilePanels::savePanelName)
                dialog = qobject_cast<QFileDialog*>(top);
        }
        return dialog != nullptr;
    }));
    EXPECT_EQ(dialog->windowTitle(), "Export the collection");
    EXPECT_TRUE(dialog->selectedFiles().value(0).endsWith("/Users-Orders.json"));
    dialog->setDirectory(QString::fromStdString(folder.path().string()));
    typeName(dialog, "Orders.json");
    static_cast<QDialog*>(dialog)->accept();
    const fs::path written = folder.path() / "Orders.json";
    ASSERT_TRUE(waitFor([&] {
        stage.settle();
        return fs::exists(written);
    }));
    std::ifstream in(written);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "{\"exported\": true}");
}
