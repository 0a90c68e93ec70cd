// Every text the libraries hand to tr() has its Italian, and no translation loses or invents a
// placeholder. The texts are found afresh in the sources at each run, so a new one needs no
// entry here, only its translation in the catalogue.
#include "../support/GuiTesting.h"

#include <KelvorTrevix/ui/foundation/Foundation.h>
#include <platform/Translate.h>

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <fstream>
#include <map>

using namespace KelvorTrevix::ui;
namespace fs = std::filesystem;

namespace {

class LibraryTexts : public Testing::GuiTest {};

struct Translation {
    QString text;
    bool finished = false;
};

struct Found {
    QString source;
    QString place;   // file:line of one use
};

// The catalogue, its lupdate options and the libraries' sources, as configuring wrote them.
struct Listing {
    QString catalogue;
    QStringList options;
    QStringList sources;
};

Listing readListing()
{
    Listing listing;
    std::ifstream file(KT_BINARY_DIR "/KelvorTrevix/ui/library_texts.txt");
    std::string line;
    if (std::getline(file, line))
        listing.catalogue = QString::fromStdString(line);
    bool inSources = false;
    while (std::getline(file, line)) {
        if (line.empty())
            continue;
        if (line == "--")
            inSources = true;
        else
            (inSources ? listing.sources : listing.options) << QString::fromStdString(line);
    }
    return listing;
}

QDomDocument readDocument(const QString& path)
{
    QDomDocument document;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        document.setContent(&file);
    return document;
}

// Source text to translation, over every context: the libraries' texts share one.
std::map<QString, Translation> translations(const QDomDocument& document)
{
    std::map<QString, Translation> entries;
    const auto messages = document.elementsByTagName("message");
    for (int index = 0; index < messages.size(); ++index) {
        const auto message = messages.at(index).toElement();
        const auto translation = message.firstChildElement("translation");
        entries[message.firstChildElement("source").text()]
            = {translation.text(), translation.attribute("type").isEmpty() && !translation.text().isEmpty()};
    }
    return entries;
}

// "%1" … "%9" (KelvorPlatform::tr's) and Qt's "%n" and "%L1", each as often as it appears.
QStringList placeholders(const QString& text)
{
    static const QRegularExpression placeholder(QStringLiteral("%L?[1-9]|%n"));
    QStringList found;
    for (auto match = placeholder.globalMatch(text); match.hasNext();)
        found << match.next().captured();
    found.sort();
    return found;
}

std::vector<Found> textsInSources(const Listing& listing, std::string& error)
{
    Testing::TempFolder scratch;
    const QString found = QString::fromStdString((scratch.path() / "found_it.ts").string());
    QProcess lupdate;
    lupdate.start(KT_LUPDATE, QStringList {"-silent", "-locations", "absolute"} + listing.options + listing.sources
                                  + QStringList {"-ts", found});
    if (!lupdate.waitForFinished(300000) || lupdate.exitCode() != 0) {
        error = lupdate.readAllStandardError().toStdString();
        return {};
    }
    std::vector<Found> texts;
    const auto messages = readDocument(found).elementsByTagName("message");
    for (int index = 0; index < messages.size(); ++index) {
        const auto message = messages.at(index).toElement();
        const auto location = message.firstChildElement("location");
        // Locations are relative to the .ts file's folder.
        const QString file = QDir::cleanPath(QDir(QString::fromStdString(scratch.path().string()))
                                                 .absoluteFilePath(location.attribute("filename")));
        texts.push_back({message.firstChildElement("source").text(),
                         QDir(KT_SOURCE_DIR).relativeFilePath(file) + ":" + location.attribute("line")});
    }
    return texts;
}

} // namespace

TEST_F(LibraryTexts, EveryTextTheLibrariesTranslateHasItsItalian)
{
    const Listing listing = readListing();
    ASSERT_FALSE(listing.sources.isEmpty()) << "the listing is made by configuring";
    const auto catalogue = translations(readDocument(listing.catalogue));
    ASSERT_FALSE(catalogue.empty()) << listing.catalogue.toStdString();

    std::string error;
    const auto texts = textsInSources(listing, error);
    ASSERT_TRUE(error.empty()) << error;
    ASSERT_GT(texts.size(), 100u);   // lupdate found the libraries' texts at all
    for (const auto& [source, place] : texts) {
        const auto entry = catalogue.find(source);
        if (entry == catalogue.end() || !entry->second.finished) {
            ADD_FAILURE() << place.toStdString() << ": no Italian for \"" << source.toStdString()
                          << "\" (refresh with the kt_ui_lupdate target, then translate "
                          << QDir(KT_SOURCE_DIR).relativeFilePath(listing.catalogue).toStdString() << ")";
        } else if (placeholders(entry->second.text) != placeholders(source)) {
            ADD_FAILURE() << place.toStdString() << ": the Italian of \"" << source.toStdString() << "\" has placeholders "
                          << placeholders(entry->second.text).join(' ').toStdString();
        }
    }
}

TEST_F(LibraryTexts, EveryTranslationKeepsItsPlaceholders)
{
    QStringList catalogues {readListing().catalogue};
    for (const auto& file : fs::recursive_directory_iterator(KT_SOURCE_DIR "/KelvorTrevix/ui")) {
        if (file.path().string().ends_with("_it.ts"))
            catalogues << QString::fromStdString(file.path().string());
    }
    for (const QString& path : catalogues) {
        SCOPED_TRACE(QDir(KT_SOURCE_DIR).relativeFilePath(path).toStdString());
        for (const auto& [source, translation] : translations(readDocument(path))) {
            if (translation.finished)
                EXPECT_EQ(placeholders(translation.text), placeholders(source))
                    << "\"" << source.toStdString() << "\" → \"" << translation.text.toStdString() << "\"";
        }
    }
}

// One Italian word for each thing across every catalogue, and none that clashes with a button
// beside it: "Annulla" is Cancel, so nothing else may say "annullare".
TEST_F(LibraryTexts, EveryCatalogueNamesEachThingOneWay)
{
    struct Rule {
        const char* source;   // a pattern over the English text
        const char* unwanted; // a pattern its Italian must not match
    };
    const Rule rules[] = {
        {"(?i)collection", "(?i)raccolt"},
        {"^Clear$", "^(?!Svuota$)"},
        {"^Automatic\\b", "^(?!Automatica)"},
        {"^Download$", "^Scarica$"},
        {"can’t be undone", "(?i)annullar"},
        // Swagger's own "body" and "formData" parameters keep their names.
        {"(?i)\\bbody\\b(?! parameter)(?!.*formData)", "\\bbody\\b"},
        {"both changed", "entrambi questo|entrambi questa|entrambi questi"},
        {".", "quindi allora|sono compilate|come inviate|Trovata 1"},
    };
    QStringList catalogues {readListing().catalogue};
    for (const auto& file : fs::recursive_directory_iterator(KT_SOURCE_DIR "/KelvorTrevix/ui")) {
        if (file.path().string().ends_with("_it.ts"))
            catalogues << QString::fromStdString(file.path().string());
    }
    for (const QString& path : catalogues) {
        SCOPED_TRACE(QDir(KT_SOURCE_DIR).relativeFilePath(path).toStdString());
        for (const auto& [source, translation] : translations(readDocument(path))) {
            for (const Rule& rule : rules) {
                if (QRegularExpression(QString::fromUtf8(rule.source)).match(source).hasMatch()
                    && QRegularExpression(QString::fromUtf8(rule.unwanted)).match(translation.text).hasMatch())
                    ADD_FAILURE() << "\"" << source.toStdString() << "\" → \"" << translation.text.toStdString() << "\"";
            }
        }
    }
}

// Qt's own file dialog asks its type column under a context Qt's Italian doesn't carry.
TEST_F(LibraryTexts, QtsFileDialogReadsItalianWhereQtsCatalogueHasNoText)
{
    ASSERT_TRUE(installTranslations(QLocale(QLocale::Italian, QLocale::Italy)));
    EXPECT_EQ(QCoreApplication::translate("QAbstractFileIconProvider", "Folder", "All other platforms"), "Cartella");
    EXPECT_EQ(QCoreApplication::translate("QAbstractFileIconProvider", "Drive"), "Unità");
    installTranslations(QLocale(QLocale::English));
}

TEST_F(LibraryTexts, TheLibrariesTextsReachTheirReaderInItalian)
{
    ASSERT_TRUE(installTranslations(QLocale(QLocale::Italian, QLocale::Italy)));
    EXPECT_EQ(KelvorPlatform::tr("Banned"), "Bandito");
    EXPECT_EQ(KelvorPlatform::tr("%1 commits to push", {"3"}), "3 commit da inviare");
    installTranslations(QLocale(QLocale::English));
    EXPECT_EQ(KelvorPlatform::tr("Banned"), "Banned");
}
