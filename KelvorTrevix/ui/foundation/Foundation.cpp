#include <KelvorTrevix/ui/foundation/Foundation.h>

#include <KelvorTrevix/ui/Areas.h>
#include <KelvorTrevix/ui/foundation/Clipboard.h>
#include <KelvorTrevix/ui/foundation/Icons.h>
#include <KelvorTrevix/ui/foundation/MissedTexts.h>
#include <KelvorTrevix/ui/foundation/PlainToolTip.h>
#include <KelvorTrevix/ui/foundation/ReadableStyle.h>
#include <KelvorTrevix/ui/foundation/SheetEdges.h>
#include <KelvorTrevix/ui/foundation/ThemePalette.h>
#include <platform/FormattingLanguage.h>
#include <platform/Translate.h>

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QStyle>
#include <QTranslator>

#include <set>

namespace KelvorTrevix::ui {

void startFoundation(QApplication& application, const QLocale& locale)
{
    installPlainText(application);
    Clipboard::installPasteReading(application);
    Clipboard::installDropReading(application);
    drawSheetEdges(application);
    QApplication::setStyle(readableStyle(QApplication::style()->name()));
    followThemedPalette(application);
    registerAreas();
    Icons::useInstalledTheme();
    // Below the catalogues, so it hears only the lookups none of them answered.
    recordMissedTextsIfAsked();
    installTranslations(locale);
}

bool installTranslations(const QLocale& locale)
{
    static std::vector<QTranslator*> installed;
    for (QTranslator* translator : installed) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
    installed.clear();

    // Dates, times, numbers and lists in the language shown: Qt's for the views, ICU's for the
    // models' own texts.
    QLocale::setDefault(locale);
    KelvorPlatform::setFormattingLanguage(locale.bcp47Name().toStdString());

    bool found = false;
    if (locale.language() != QLocale::English && locale.language() != QLocale::C) {
        // Qt's own texts (file dialogs, standard buttons, shortcut names), from its installed
        // catalogue; asked after ours, which may word a text of Qt's our way.
        auto* qt = new QTranslator;
        if (qt->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            QCoreApplication::installTranslator(qt);
            installed.push_back(qt);
        } else {
            delete qt;
        }
        // Catalogues are compiled in as :/i18n/<area>_<language>.qm.
        std::set<QString> areas;
        for (const QString& file : QDir(QStringLiteral(":/i18n")).entryList({QStringLiteral("*.qm")}, QDir::Files)) {
            const auto underscore = file.indexOf(QLatin1Char('_'));
            if (underscore > 0)
                areas.insert(file.left(underscore));
        }
        for (const QString& area : areas) {
            auto* translator = new QTranslator;
            if (translator->load(locale, area, QStringLiteral("_"), QStringLiteral(":/i18n"))) {
                QCoreApplication::installTranslator(translator);
                installed.push_back(translator);
                found = true;
            } else {
                delete translator;
            }
        }
    }
    KelvorPlatform::setTranslator([](std::string_view english) {
        const std::string source(english);
        return QCoreApplication::translate("KelvorTrevix", source.c_str()).toStdString();
    });
    return found;
}

} // namespace KelvorTrevix::ui
