// kt_screens: renders the registered scenes to PNG files.
//   kt_screens --all | --area NAME | --list   [--out DIR]   [--language it]   [--hostile]   (default DIR: build/screens)
// --hostile gives the scenes' outside names bidi controls and a joiner (see Screens.h).
// Every scene that fails is named on stderr and the exit status is non-zero.
#include <KelvorTrevix/ui/foundation/Foundation.h>
#include <KelvorTrevix/ui/foundation/Icons.h>
#include <KelvorTrevix/ui/foundation/screens/Screens.h>

#include <QApplication>
#include <QDir>
#include <QStyleFactory>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#ifndef KT_SCREENS_DEFAULT_OUT
#define KT_SCREENS_DEFAULT_OUT "build/screens"
#endif

namespace {

int usage()
{
    std::fprintf(stderr, "usage: kt_screens --all | --area NAME | --list [--out DIR] [--language it] [--hostile]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    bool all = false;
    bool list = false;
    std::set<std::string> areas;
    std::string out = KT_SCREENS_DEFAULT_OUT;
    std::string language = "en";
    for (int index = 1; index < argc; ++index) {
        const std::string argument = argv[index];
        if (argument == "--all")
            all = true;
        else if (argument == "--list")
            list = true;
        else if (argument == "--hostile")
            KelvorTrevix::ui::setHostileNames(true);
        else if (argument == "--area" && index + 1 < argc)
            areas.insert(argv[++index]);
        else if (argument == "--out" && index + 1 < argc)
            out = argv[++index];
        else if (argument == "--language" && index + 1 < argc)
            language = argv[++index];
        else
            return usage();
    }
    if (!all && !list && areas.empty())
        return usage();

    // Without a display (a listing, a plain terminal) draw offscreen; under xvfb-run use it.
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication application(argc, argv);
    KelvorTrevix::ui::startFoundation(application, QLocale(QString::fromStdString(language)));

    const auto scenes = KelvorTrevix::ui::scenes();
    if (list) {
        for (const auto& [area, scene] : scenes)
            std::printf("%s\t%s\n", area.c_str(), scene.name.c_str());
        return 0;
    }

    for (const auto& area : areas) {
        bool known = false;
        for (const auto& registered : scenes)
            known = known || registered.area == area;
        if (!known) {
            std::fprintf(stderr, "kt_screens: no scenes in area %s\n", area.c_str());
            return 1;
        }
    }

    std::error_code error;
    std::filesystem::create_directories(out, error);
    if (error) {
        std::fprintf(stderr, "kt_screens: cannot make %s: %s\n", out.c_str(), error.message().c_str());
        return 1;
    }
    std::vector<std::string> failed;
    int rendered = 0;
    for (const auto& [area, scene] : scenes) {
        if (!all && !areas.count(area))
            continue;
        const auto file = std::filesystem::path(out) / (scene.name + ".png");
        try {
            const QImage image = KelvorTrevix::ui::renderScene(scene);
            if (!image.save(QString::fromStdString(file.string()), "PNG"))
                throw std::runtime_error("cannot write " + file.string());
            std::printf("%s\n", file.string().c_str());
            ++rendered;
        } catch (const std::exception& problem) {
            std::fprintf(stderr, "kt_screens: FAILED %s: %s\n", scene.name.c_str(), problem.what());
            failed.push_back(scene.name);
        }
    }
    // A view that asked for an unmapped symbol shows a placeholder; screens must not.
    for (const auto& symbol : KelvorTrevix::ui::Icons::unknownAsked()) {
        std::fprintf(stderr, "kt_screens: FAILED: no icon is mapped for the symbol \"%s\"\n", symbol.c_str());
        failed.push_back("icon " + symbol);
    }
    std::printf("kt_screens: %d rendered, %zu failed\n", rendered, failed.size());
    return failed.empty() ? 0 : 1;
}
