// The screenshot program and the translation catalogues.
#include "../support/GuiTesting.h"

#include <KelvorTrevix/ui/foundation/Foundation.h>
#include <KelvorTrevix/ui/foundation/screens/Screens.h>
#include <platform/Translate.h>

#include <QDomDocument>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>

#include <fstream>
#include <set>

using namespace KelvorTrevix;
using namespace KelvorTrevix::ui;
namespace fs = std::filesystem;

namespace {

// Runs the screenshot program and lupdate as child processes and judges them by exit code, by what
// they print and by the files they leave in temporary folders. Failing scenes, the dark palette
// and the installed translators are checked in this process instead, through renderScene and
// installTranslations. The catalogue tests lean on one another: one wants every listed catalogue
// complete, one wants a catalogue in each area that has texts, and one reads the sources to see
// that texts are asked for under a context lupdate can file. Palette and translators belong to the
// whole process, so the tests that change them also check that they are back to light and English.
class FoundationScreens : public Testing::GuiTest {};
class FoundationTranslations : public Testing::GuiTest {};

// An exitCode of -1 stands for a run without a normal exit. As it is also the default, a run cut
// short never reads as success to a test that wants 0.
struct ProgramRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Blocks until the program ends or limitMs has passed (300000 ms is five minutes). Output is
// collected only after a finished run; a killed one gives back just the -1 and a short err.
ProgramRun run(const QString& program, const QStringList& arguments, const QString& platform = "offscreen",
               int limitMs = 300000)
{
    QProcess process;
    // The child keeps the rest of this process's environment, such as PATH; only the Qt platform
    // is replaced.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", platform);
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    ProgramRun result;
    // waitForFinished is also false when the program could not be started, so that case takes this
    // branch too.
    if (!process.waitForFinished(limitMs)) {
        process.kill();
        // Waits for the killed process to be gone before the QProcess is destroyed.
        process.waitForFinished();
        result.err = "timed out";
        return result;
    }
    // After a crash exitCode() means nothing, so -1 takes its place.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput().toStdString();
    result.err = process.readAllStandardError().toStdString();
    return result;
}

// True when the image has at least two colours.
bool hasContent(const QImage& image)
{
    // Each pixel is compared with the top left one, and the scan ends at the first that differs.
    // The image must have a pixel at 0, 0, so callers rule out a null image first.
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != first)
                return true;
        }
    }
    return false;
}

} // namespace

TEST_F(FoundationScreens, EveryRegisteredSceneIsRenderedUnderXvfb)
{
    Testing::TempFolder out;
    const ProgramRun listing = run(KT_SCREENS, {"--list"});
    ASSERT_EQ(listing.exitCode, 0) << listing.err;
    std::vector<std::string> names;
    std::istringstream lines(listing.out);
    for (std::string line; std::getline(lines, line);) {
        const auto tab = line.find('\t');
        ASSERT_NE(tab, std::string::npos) << line;
        // What follows the first tab is the scene's name and its picture's base name: in
        // "a\tmock-list" the tab is at 1, substr(2) gives "mock-list", and the file looked for
        // below is mock-list.png.
        names.push_back(line.substr(tab + 1));
    }
    ASSERT_FALSE(names.empty());
    // Two scenes of one name would share one picture, and the loop below would pass twice on the
    // same file.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size()) << "two scenes share a name";

    // On the X server, as the screens are made for review.
    const ProgramRun rendering
        = run(KT_WITH_XVFB, {KT_SCREENS, "--all", "--out", QString::fromStdString(out.path().string())}, "xcb");
    // Not an ASSERT: after a failed run the loop still goes on to name the first scene that has no
    // picture.
    EXPECT_EQ(rendering.exitCode, 0) << rendering.err;
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        const fs::path file = out.path() / (name + ".png");
        // Has to stop the test here, as file_size throws for a file that is missing.
        ASSERT_TRUE(fs::exists(file));
        EXPECT_GT(fs::file_size(file), 0u);
        const QImage image(QString::fromStdString(file.string()));
        // A file that does not decode gives a null image, which hasContent could not read.
        ASSERT_FALSE(image.isNull());
        EXPECT_GE(image.width(), 100);
        EXPECT_GE(image.height(), 100);
        EXPECT_TRUE(hasContent(image)) << "a single colour";
    }
}

TEST_F(FoundationScreens, AnUnknownAreaOrAFailingSceneIsNamedAndFails)
{
    const ProgramRun unknown = run(KT_SCREENS, {"--area", "no-such-area", "--out", "/nonexistent/never-written"});
    EXPECT_NE(unknown.exitCode, 0);
    // A non-zero exit alone could come from the output folder, so the message has to name the area
    // as well.
    EXPECT_NE(unknown.err.find("no-such-area"), std::string::npos) << unknown.err;
    EXPECT_NE(run(KT_SCREENS, {}).exitCode, 0);
    EXPECT_NE(run(KT_SCREENS, {"--bogus"}).exitCode, 0);

    // The return type is written out because a body that only throws would be deduced as void.
    const Scene broken {"test-broken", [](Stage&) -> QWidget* { throw std::runtime_error("no model for this"); }, Appearance::light, {}};
    try {
        renderScene(broken);
        ADD_FAILURE() << "a failing scene rendered";
    } catch (const std::runtime_error& error) {
        // The error must carry both the scene's name and the builder's own message, so that one
        // failing among many can be found.
        EXPECT_NE(std::string(error.what()).find("test-broken"), std::string::npos) << error.what();
        EXPECT_NE(std::string(error.what()).find("no model for this"), std::string::npos) << error.what();
    }
    const Scene empty {"test-empty", [](Stage&) -> QWidget* { return nullptr; }, Appearance::light, {}};
    EXPECT_THROW(renderScene(empty), std::runtime_error);
}

TEST_F(FoundationScreens, AStageSceneRunsOverItsOwnModelAndPalette)
{
    QColor window;
    const Scene scene {"test-dark", [&window](Stage& stage) -> QWidget* {
                           // Called only so that the scene has a model; the label takes nothing
                           // from it.
                           stage.model();
                           auto* label = new QLabel("Dark");
                           // Read while the scene is being built, when the stage's palette is in
                           // force; after renderScene it would be too late.
                           window = label->palette().color(QPalette::Window);
                           return label;
                       },
                       Appearance::dark, QSize(200, 120)};
    const QImage image = renderScene(scene);
    EXPECT_EQ(image.size(), QSize(200, 120));
    EXPECT_LT(window.lightness(), 128);   // the dark desktop's palette
    // Lightness runs from 0 to 255, so 128 parts dark from light. A dark palette left behind would
    // colour the tests that follow.
    EXPECT_GE(QApplication::palette().color(QPalette::Window).lightness(), 128);   // given back after
}

TEST_F(FoundationTranslations, EveryCatalogueIsCompleteForItsAreasSources)
{
    std::ifstream listing(KT_BINARY_DIR "/KelvorTrevix/ui/catalogues.txt");
    ASSERT_TRUE(listing) << "the catalogue list is made by configuring";
    int catalogues = 0;
    for (std::string line; std::getline(listing, line);) {
        if (line.empty())
            continue;
        ++catalogues;
        // A line is the catalogue, a bar, then sources parted by semicolons:
        // "a/x_it.ts|a/b.cpp;a/c.h" has its bar at 9 and gives a/x_it.ts with two sources.
        const auto bar = line.find('|');
        ASSERT_NE(bar, std::string::npos);
        const QString ts = QString::fromStdString(line.substr(0, bar));
        SCOPED_TRACE(ts.toStdString());
        const QStringList sources = QString::fromStdString(line.substr(bar + 1)).split(';', Qt::SkipEmptyParts);
        // lupdate on a copy: new texts in the sources come in as unfinished entries.
        Testing::TempFolder scratch;
        const QString copy = QString::fromStdString((scratch.path() / "check_it.ts").string());
        ASSERT_TRUE(QFile::copy(ts, copy));
        // QFile::copy carries the permissions over, so the copy of a read-only catalogue could not
        // be updated by lupdate.
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
        // With -no-obsolete, entries whose text has left the sources are dropped and cannot be
        // reported as untranslated.
        const ProgramRun update = run(KT_LUPDATE, QStringList {"-silent", "-no-obsolete", "-locations", "none"} + sources
                                               + QStringList {"-ts", copy});
        ASSERT_EQ(update.exitCode, 0) << update.err;
        QFile file(copy);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QDomDocument document;
        ASSERT_TRUE(document.setContent(&file));
        const auto messages = document.elementsByTagName("message");
        for (int index = 0; index < messages.size(); ++index) {
            const auto message = messages.at(index).toElement();
            const auto translation = message.firstChildElement("translation");
            // An entry without a translation element counts too: the null element's attribute and
            // text are both empty.
            const bool unfinished = translation.attribute("type") == "unfinished" || translation.text().isEmpty();
            EXPECT_FALSE(unfinished) << "untranslated: \"" << message.firstChildElement("source").text().toStdString() << "\"";
        }
    }
    // An empty list would otherwise pass with nothing checked.
    EXPECT_GT(catalogues, 0);
}

TEST_F(FoundationTranslations, ItalianIsInstalledAndEnglishNeedsNoCatalogue)
{
    ASSERT_TRUE(installTranslations(QLocale(QLocale::Italian, QLocale::Italy)));
    EXPECT_EQ(QCoreApplication::translate("Slots", "Not available yet"), "Non ancora disponibile");
    // Core texts go through the same translators; a text no catalogue holds stays English.
    EXPECT_EQ(KelvorPlatform::tr("A text no catalogue holds"), "A text no catalogue holds");
    // False is the expected answer for English, and the lookup after it shows that the Italian
    // texts are gone again. Keep English last, since translators outlive the test.
    EXPECT_FALSE(installTranslations(QLocale(QLocale::English)));
    EXPECT_EQ(QCoreApplication::translate("Slots", "Not available yet"), "Not available yet");
}

TEST_F(FoundationTranslations, EveryAreaWithTextsHasACatalogue)
{
    const fs::path ui = KT_SOURCE_DIR "/KelvorTrevix/ui";
    for (const auto& folder : fs::directory_iterator(ui)) {
        const auto name = folder.path().filename().string();
        if (!folder.is_directory())
            continue;
        SCOPED_TRACE(name);
        QStringList sources;
        // Sources in subfolders count towards the area, the folder directly under ui.
        for (const auto& file : fs::recursive_directory_iterator(folder.path())) {
            if (file.path().extension() == ".cpp" || file.path().extension() == ".h")
                sources << QString::fromStdString(file.path().string());
        }
        if (sources.isEmpty())
            continue;
        Testing::TempFolder scratch;
        // There is no catalogue here to begin with, so each message found comes from the sources.
        const QString found = QString::fromStdString((scratch.path() / "found_it.ts").string());
        const ProgramRun update = run(KT_LUPDATE, QStringList {"-silent", "-locations", "none"} + sources + QStringList {"-ts", found});
        ASSERT_EQ(update.exitCode, 0) << update.err;
        QFile file(found);
        QDomDocument document;
        // Without a readable file or a single message the area has no texts and needs no
        // catalogue. A folder "mock" with one text needs mock/translations/mock_it.ts.
        const bool hasTexts = file.open(QIODevice::ReadOnly) && document.setContent(&file)
                              && document.elementsByTagName("message").size() > 0;
        if (hasTexts)
            EXPECT_TRUE(fs::exists(folder.path() / "translations" / (name + "_it.ts")))
                << "the area's texts need translations/" << name << "_it.ts";
    }
}

// The context a view asks under is the one lupdate files the text under only when both read it
// from the same words: a literal context (QCoreApplication::translate("Mock", …), or a table's
// QT_TRANSLATE_NOOP) or an area's text struct whose name is its context (GitText::tr). A QObject's own tr() asks under the
// class's full name, which lupdate, not seeing the namespace of a class declared in a header,
// files under the bare name: those texts were never found.
TEST_F(FoundationTranslations, EveryTextIsAskedForUnderTheContextItsCatalogueFilesItUnder)
{
    // The lookbehind lets MockText::tr(, object.tr(, pointer->tr( and attr( pass; only a tr( with
    // no qualifier matches.
    const QRegularExpression bareTr(QStringLiteral(R"((?<![\w:.>])tr\()"));
    // Captures the struct's name and the macro's context, and matches only when the macro comes
    // first in the struct's body.
    const QRegularExpression declared(QStringLiteral(R"(struct\s+(\w+)\s*\{\s*Q_DECLARE_TR_FUNCTIONS\((\w+)\))"));
    const QRegularExpression anyDeclared(QStringLiteral(R"(Q_DECLARE_TR_FUNCTIONS\()"));
    const QRegularExpression lineComment(QStringLiteral(R"(//[^\n]*)"));
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(KT_SOURCE_DIR "/KelvorTrevix/ui")) {
        const auto extension = entry.path().extension();
        if (extension != ".cpp" && extension != ".h")
            continue;
        QFile file(QString::fromStdString(entry.path().string()));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Line comments go before any matching, so a tr() or macro merely mentioned in one is not
        // counted.
        const QString code = QString::fromUtf8(file.readAll()).remove(lineComment);
        ++files;
        const std::string name = entry.path().lexically_relative(KT_SOURCE_DIR).string();
        EXPECT_FALSE(bareTr.match(code).hasMatch()) << name << ": a bare tr() asks under its class's name; use the area's text struct";
        int named = 0;
        for (auto match = declared.globalMatch(code); match.hasNext();) {
            const auto found = match.next();
            ++named;
            EXPECT_EQ(found.captured(1), found.captured(2)) << name << ": a text struct is named as its context";
        }
        int all = 0;
        for (auto match = anyDeclared.globalMatch(code); match.hasNext(); match.next())
            ++all;
        // Each use of the macro must be one the struct pattern also found: a file with one use in
        // a text struct and one in a class gives all 2 and named 1, and fails.
        EXPECT_EQ(all, named) << name << ": Q_DECLARE_TR_FUNCTIONS only in a struct of its own name";
    }
    EXPECT_GT(files, 0);
}
