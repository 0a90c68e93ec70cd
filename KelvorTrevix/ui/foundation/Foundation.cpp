#include <KelvorTrevix/ui/foundation/Foundation.h>

#include <KelvorTrevix/ui/Areas.h>
#include <KelvorTrevix/ui/foundation/Icons.h>
#include <KelvorTrevix/ui/foundation/PlainToolTip.h>
#include <KelvorTrevix/ui/foundation/ReadableStyle.h>
#include <KelvorTrevix/ui/foundation/ThemePalette.h>
#include <platform/Translate.h>

#include <QApplication>
#include <QDir>
#include <QStyle>
#include <QTranslator>

#include <set>

namespace KelvorTrevix::ui {

void startFoundation(QApplication& application, const QLocale& locale)
{
    installPlainText(application);
    QApplication::setStyle(readableStyle(QApplication::style()->name()));
    followThemedPalette(application);
    registerAreas();
    Icons::useInstalledTheme();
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

    bool found = false;
    if (locale.language() != QLocale::English && locale.language() != QLocale::C) {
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
