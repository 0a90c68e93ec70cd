/*
 * Keeps one process-wide table from symbol names to icons: areas fill it through add, and views
 * ask it through icon. A request goes from the symbol to its entry, then to the icon already made
 * for the current theme, and failing that to a resource file or the theme, with tinting as the
 * last step. Made icons are dropped when the theme name changes or the search paths are set up;
 * the mappings stay.
 */
#include <KelvorTrevix/ui/foundation/Icons.h>

#include <KelvorTrevix/ui/foundation/IconTint.h>

#include <platform/Log.h>

#include <QFile>
#include <QPainter>
#include <QPixmap>

#include <map>
#include <mutex>
#include <set>

namespace KelvorTrevix::ui::Icons {
namespace {

// The less<> comparators let a string_view be looked up without building a string first. unknown
// keeps the order of asking; unknownSet holds the same names, to tell a first request from a
// repeat.
struct Table {
    std::map<std::string, Registered, std::less<>> bySymbol;
    std::vector<Registered> conflicting;
    std::vector<std::string> unknown;
    std::set<std::string, std::less<>> unknownSet;
    // Each symbol's icon as made for the theme in use: one theme lookup per symbol, and one
    // tinting engine shared by every view that shows it, so its drawn pixmaps are reused.
    std::map<std::string, QIcon, std::less<>> made;
    QString madeForTheme;
};

Table& table()
{
    static Table shared;
    return shared;
}

void logLine(KelvorPlatform::LogLevel level, const std::string& line)
{
    KelvorPlatform::log(KelvorPlatform::LogCategory::app, level, line);
}

// A visible stand-in: a crossed box, so a missing icon shows in screens and reviews.
QIcon placeholder()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QPen(QColor(0xd0, 0x30, 0x30), 3));
    painter.drawRect(2, 2, 28, 28);
    painter.drawLine(4, 4, 28, 28);
    painter.drawLine(28, 4, 4, 28);
    return QIcon(pixmap);
}

} // namespace

void add(const std::string& area, std::vector<Entry> entries)
{
    auto& shared = table();
    for (auto& entry : entries) {
        auto found = shared.bySymbol.find(entry.symbol);
        if (found != shared.bySymbol.end()) {
            // A repeat with the same theme name passes silently and the first area stays its
            // owner; a different name is a conflict.
            if (found->second.entry.themeName != entry.themeName) {
                logLine(KelvorPlatform::LogLevel::fault, "icon symbol \"" + entry.symbol + "\" of area " + area
                                                             + " is already mapped by area " + found->second.area);
                shared.conflicting.push_back(Registered {area, std::move(entry)});
            }
            continue;
        }
        // Copied first: the Registered temporary moves the entry's strings away before emplace
        // makes its key.
        std::string symbol = entry.symbol;
        shared.bySymbol.emplace(std::move(symbol), Registered {area, std::move(entry)});
    }
}

bool isDrawn(const Entry& entry)
{
    return entry.themeName.starts_with(":/");
}

QIcon icon(std::string_view symbol)
{
    auto& shared = table();
    auto found = shared.bySymbol.find(symbol);
    if (found == shared.bySymbol.end()) {
        // The insertion succeeds only for a new name, so an unknown symbol is recorded and logged
        // once however often it is asked for.
        if (shared.unknownSet.emplace(symbol).second) {
            shared.unknown.emplace_back(symbol);
            logLine(KelvorPlatform::LogLevel::error, "no icon is mapped for the symbol \"" + std::string(symbol) + "\"");
        }
        return placeholder();
    }
    const QString theme = QIcon::themeName();
    if (theme != shared.madeForTheme) {
        shared.made.clear();
        shared.madeForTheme = theme;
    }
    if (auto made = shared.made.find(symbol); made != shared.made.end())
        return made->second;
    const QString name = QString::fromStdString(found->second.entry.themeName);
    if (isDrawn(found->second.entry)) {
        if (!QFile::exists(name)) {
            logLine(KelvorPlatform::LogLevel::error, "no drawn symbol " + found->second.entry.themeName);
            // The placeholder is not put in made, so the next request looks for the file again.
            return placeholder();
        }
        return shared.made.emplace(std::string(symbol), textTintedIcon(QIcon(name))).first->second;
    }
    if (!QIcon::hasThemeIcon(name)) {
        logLine(KelvorPlatform::LogLevel::error, "the icon theme has no icon " + found->second.entry.themeName);
        return placeholder();
    }
    return shared.made.emplace(std::string(symbol), textTintedIcon(QIcon::fromTheme(name))).first->second;
}

std::vector<Registered> registered()
{
    std::vector<Registered> all;
    // Goes in map order, so the result is sorted by symbol, not by time of registration.
    for (const auto& [symbol, entry] : table().bySymbol)
        all.push_back(entry);
    return all;
}

std::vector<Registered> conflicts()
{
    return table().conflicting;
}

std::vector<std::string> unknownAsked()
{
    return table().unknown;
}

void useInstalledTheme()
{
    // A desktop platform theme gives the freedesktop search paths and the user's theme; the
    // offscreen and plain X11 ones give neither. Add the standard folders and fall back on
    // Adwaita, the theme installed with the application and the one the tables name.
    QStringList paths = QIcon::themeSearchPaths();
    QStringList wanted;
    if (const QByteArray home = qgetenv("HOME"); !home.isEmpty()) {
        wanted << QString::fromLocal8Bit(home) + QStringLiteral("/.local/share/icons");
        wanted << QString::fromLocal8Bit(home) + QStringLiteral("/.icons");
    }
    QByteArray dataDirs = qgetenv("XDG_DATA_DIRS");
    if (dataDirs.isEmpty())
        dataDirs = "/usr/local/share:/usr/share";
    // Empty parts, as in "/usr/share::/opt", are skipped; they would otherwise give "/icons" at
    // the root.
    for (const QByteArray& dir : dataDirs.split(':')) {
        if (!dir.isEmpty())
            wanted << QString::fromLocal8Bit(dir) + QStringLiteral("/icons");
    }
    for (const QString& path : wanted) {
        // Checked against the growing list, so the paths Qt already had stay in front and a folder
        // named twice goes in once.
        if (!paths.contains(path))
            paths << path;
    }
    QIcon::setThemeSearchPaths(paths);
    // icon() notices a changed theme name but not changed paths, so icons made from the old paths
    // are dropped here.
    table().made.clear();
    // hicolor is treated as no theme chosen; another theme name is left as it is.
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
        QIcon::setThemeName(QStringLiteral("Adwaita"));
    QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
}

} // namespace KelvorTrevix::ui::Icons
