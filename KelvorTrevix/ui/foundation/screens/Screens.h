#pragma once
// Screens: named scenes that build a window part over real models, rendered to PNG files by
// kt_screens (`kt_screens --all | --area NAME | --list`, `--out DIR`, default build/screens/).
// Each area registers its scenes from its registration block (see Areas.h):
//
//     registerScene("shared", {"shared-kit-dark", [](Stage& stage) {
//         return new KitPreview(stage.context());   // a top-level widget; kt_screens owns it
//     }, Appearance::dark, QSize(900, 700)});
//
// A builder that throws fails its scene by name; kt_screens then exits non-zero.
//
// `kt_screens --hostile` builds every scene with its outside names hostile: each name a user
// did not type in this program (items, folders, files, branches, authors, servers' words…)
// carries bidi controls and a zero-width joiner. Fixtures take such names through
// outsideName(); a stage's seeded collections and environments take them on their own.
#include <KelvorTrevix/ui/foundation/screens/Stage.h>

#include <QImage>
#include <QSize>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace KelvorTrevix::ui {

struct Scene {
    std::string name;                         // the PNG's base name, starting with the area: "shared-kit-light"
    std::function<QWidget*(Stage&)> build;    // a new top-level widget over stage's models
    Appearance appearance = Appearance::light;
    QSize size;                               // the window's size; its size hint when not valid
};

struct RegisteredScene {
    std::string area;
    Scene scene;
};

void registerScene(const std::string& area, Scene);

// Whether scenes are built with hostile outside names; off unless set. GUI thread.
void setHostileNames(bool);
bool hostileNames();
// A name from outside in a scene's fixture: as written, or with an override, an isolate, a
// right-to-left mark and a zero-width joiner in it when names are hostile.
std::string outsideName(std::string_view name);
// Every scene in registration order (areas in name order).
std::vector<RegisteredScene> scenes();

// Builds the scene on a fresh stage, shows it, lets posted work and Qt events settle and
// grabs the window together with the sheets and alerts open on it. Throws std::runtime_error
// naming the scene when it cannot be built. GUI thread, with a QApplication.
QImage renderScene(const Scene&);
// Builds, shows and settles the scene as renderScene does and hands its window to `inspect`
// before taking it down (its sheets and alerts are the visible top-level dialogs whose
// parent is inside it). Throws as renderScene does.
void inspectScene(const Scene&, const std::function<void(QWidget* window)>& inspect);

} // namespace KelvorTrevix::ui
