#include <KelvorTrevix/ui/foundation/screens/Screens.h>

#include <QApplication>
#include <QDialog>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include <memory>
#include <stdexcept>

namespace KelvorTrevix::ui {
namespace {

std::vector<RegisteredScene>& registry()
{
    static std::vector<RegisteredScene> all;
    return all;
}

// The window's own picture with every visible dialog that belongs to it drawn on top, where
// a sheet sits: centred, near the top.
QImage grabWithSheets(QWidget* window)
{
    QImage image = window->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    QPainter painter(&image);
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top == window || !top->isVisible() || !qobject_cast<QDialog*>(top))
            continue;
        if (!top->parentWidget() || top->parentWidget()->window() != window)
            continue;
        const QImage sheet = top->grab().toImage();
        const int x = std::max(0, (image.width() - sheet.width()) / 2);
        const int y = std::max(0, std::min(40, image.height() - sheet.height()));
        // The shade a sheet casts on its window, a little below it and fading out, as a
        // desktop's shadow does: the window under it reads as under, not as cut.
        const QRect place(QPoint(x, y), sheet.size());
        for (int spread = 10; spread >= 1; --spread)
            painter.fillRect(place.adjusted(-spread, -spread + 3, spread, spread + 3), QColor(0, 0, 0, 9));
        painter.drawImage(QPoint(x, y), sheet);
    }
    return image;
}

} // namespace

namespace {
bool hostile = false;
}

void setHostileNames(bool on)
{
    hostile = on;
}

bool hostileNames()
{
    return hostile;
}

std::string outsideName(std::string_view name)
{
    if (!hostile || name.empty())
        return std::string(name);
    // The override reverses what follows it, the isolate is left open, the mark and the joiner
    // draw nothing: shown raw, each changes how the name or the words after it read.
    const std::size_t half = name.size() / 2;
    std::size_t cut = half;
    while (cut < name.size() && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
        ++cut;
    return std::string(name.substr(0, cut)) + "\u202E" + std::string(name.substr(cut)) + "\u2067\u200F\u200D";
}

void registerScene(const std::string& area, Scene scene)
{
    registry().push_back({area, std::move(scene)});
}

std::vector<RegisteredScene> scenes()
{
    return registry();
}

namespace {

QImage showScene(const Scene& scene, const std::function<void(QWidget*)>& inspect)
{
    if (!scene.build)
        throw std::runtime_error("scene " + scene.name + " has no builder");
    Stage stage(scene.appearance);
    std::unique_ptr<QWidget> window;
    try {
        window.reset(scene.build(stage));
    } catch (const std::exception& error) {
        throw std::runtime_error("scene " + scene.name + " failed to build: " + error.what());
    }
    if (!window)
        throw std::runtime_error("scene " + scene.name + " built no window");
    if (scene.size.isValid())
        window->resize(scene.size);
    else
        window->resize(window->sizeHint().expandedTo(QSize(320, 200)));
    window->show();
    stage.settle();
    QImage image = inspect ? QImage() : grabWithSheets(window.get());
    if (inspect)
        inspect(window.get());
    // Sheets and alerts go with their window, before the models they show.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top != window.get() && top->parentWidget() && top->parentWidget()->window() == window.get())
            top->hide();
    }
    window.reset();
    stage.settle();
    if (!inspect && image.isNull())
        throw std::runtime_error("scene " + scene.name + " gave an empty picture");
    return image;
}

} // namespace

QImage renderScene(const Scene& scene)
{
    return showScene(scene, {});
}

void inspectScene(const Scene& scene, const std::function<void(QWidget*)>& inspect)
{
    showScene(scene, inspect);
}

} // namespace KelvorTrevix::ui
