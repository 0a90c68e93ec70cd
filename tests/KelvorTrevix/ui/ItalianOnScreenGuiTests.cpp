// An Italian window asks no catalogue in vain. Every scene is built in Italian with a translator
// installed below every catalogue that records each lookup none of them answered (context and
// text); each such miss is named, unless italian-kept-english.txt keeps it English on purpose,
// with its reason. The whole program under Xvfb is held to the same list (italian-flow.sh).
#include "support/GuiTesting.h"

#include <KelvorTrevix/ui/foundation/Foundation.h>
#include <KelvorTrevix/ui/foundation/MissedTexts.h>
#include <KelvorTrevix/ui/foundation/screens/Screens.h>
#include <platform/Translate.h>

#include <QApplication>

#include <fstream>
#include <map>
#include <sstream>

using namespace KelvorTrevix::ui;

namespace {

// Context and text of each lookup kept English on purpose, from the list beside this file.
std::map<std::pair<QString, QString>, std::string> keptEnglish()
{
    std::map<std::pair<QString, QString>, std::string> kept;
    std::ifstream file(KT_SOURCE_DIR "/tests/KelvorTrevix/ui/italian-kept-english.txt");
    for (std::string line; std::getline(file, line);) {
        if (line.empty() || line.front() == '#')
            continue;
        const QStringList fields = QString::fromStdString(line).split(QLatin1Char('\t'));
        if (fields.size() >= 3)
            kept[{fields[0], QString(fields[1]).replace(QStringLiteral("\\n"), QStringLiteral("\n"))}] = fields[2].toStdString();
    }
    return kept;
}

class ItalianOnScreen : public Testing::GuiTest {
protected:
    void SetUp() override
    {
        // Installed first, so asked last: after every catalogue, whichever are installed later.
        static MissedTexts* recorder = [] {
            auto* made = new MissedTexts;
            QCoreApplication::installTranslator(made);
            return made;
        }();
        m_recorder = recorder;
        ASSERT_TRUE(installTranslations(QLocale(QLocale::Italian, QLocale::Italy)));
        m_recorder->clear();
    }
    void TearDown() override { installTranslations(QLocale(QLocale::English)); }

    // The misses not kept English on purpose, one a line with the scene that asked.
    std::string unexpected(const std::map<std::pair<QString, QString>, std::string>& firstAskedBy) const
    {
        const auto kept = keptEnglish();
        std::ostringstream out;
        int count = 0;
        for (const auto& [miss, scene] : firstAskedBy) {
            if (kept.count(miss))
                continue;
            ++count;
            out << "\n  " << scene << ": [" << miss.first.toStdString() << "] \"" << miss.second.toStdString() << "\"";
        }
        return count ? std::to_string(count) + " texts in English:" + out.str() : std::string();
    }

    MissedTexts* m_recorder = nullptr;
};

} // namespace

TEST_F(ItalianOnScreen, EverySceneAsksOnlyForTextsACatalogueHolds)
{
    std::map<std::pair<QString, QString>, std::string> askedBy;
    int rendered = 0;
    for (const auto& [area, scene] : scenes()) {
        try {
            renderScene(scene);
            ++rendered;
        } catch (const std::exception& problem) {
            ADD_FAILURE() << problem.what();
        }
        for (const auto& miss : m_recorder->missed())
            askedBy.emplace(miss, scene.name);
    }
    ASSERT_GT(rendered, 0);
    const std::string problems = unexpected(askedBy);
    EXPECT_TRUE(problems.empty()) << problems;
}

TEST_F(ItalianOnScreen, ALookupNoCatalogueAnswersIsRecorded)
{
    // What the scene test rests on: a text no catalogue holds is heard, one the catalogues hold is not.
    EXPECT_EQ(QCoreApplication::translate("Slots", "Not available yet"), "Non ancora disponibile");
    EXPECT_EQ(KelvorPlatform::tr("A text no catalogue holds"), "A text no catalogue holds");
    const auto missed = m_recorder->missed();
    EXPECT_EQ(missed.size(), 1u);
    EXPECT_TRUE(missed.count({QStringLiteral("KelvorTrevix"), QStringLiteral("A text no catalogue holds")}));
}
