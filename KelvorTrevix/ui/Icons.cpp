#include <KelvorTrevix/ui/Icons.h>

#include <platform/Log.h>

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

#include <map>
#include <mutex>
#include <set>

namespace KelvorTrevix::ui::Icons {
namespace {

struct Table {
    std::map<std::string, Registered, std::less<>> bySymbol;
    std::vector<Registered> conflicting;
    std::vector<std::string> unknown;
    std::set<std::string, std::less<>> unknownSet;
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

// Draws the theme icon as a mask filled with the palette's text colour at paint time.
class TintedEngine final : public QIconEngine {
public:
    explicit TintedEngine(QIcon base) : m_base(std::move(base)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QPixmap drawn = scaledPixmap(rect.size(), mode, state, scale);
        painter->drawPixmap(rect, drawn);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        QPixmap mask = m_base.pixmap(size, scale, QIcon::Normal, state);
        if (mask.isNull())
            return mask;
        const QPalette palette = QApplication::palette();
        QColor color = palette.color(QPalette::Active, QPalette::WindowText);
        if (mode == QIcon::Disabled)
            color = palette.color(QPalette::Disabled, QPalette::WindowText);
        else if (mode == QIcon::Selected)
            color = palette.color(QPalette::Active, QPalette::HighlightedText);
        QPainter painter(&mask);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(QRect(QPoint(), mask.size()), color);
        return mask;
    }

    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return m_base.actualSize(size, mode, state);
    }

    QIconEngine* clone() const override { return new TintedEngine(m_base); }
    QString key() const override { return QStringLiteral("KelvorTintedIcon"); }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override { return m_base.availableSizes(mode, state); }
    QString iconName() override { return m_base.name(); }

private:
    QIcon m_base;
};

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
            if (found->second.entry.themeName != entry.themeName) {
                logLine(KelvorPlatform::LogLevel::fault, "icon symbol \"" + entry.symbol + "\" of area " + area
                                                             + " is already mapped by area " + found->second.area);
                shared.conflicting.push_back(Registered {area, std::move(entry)});
            }
            continue;
        }
        std::string symbol = entry.symbol;
        shared.bySymbol.emplace(std::move(symbol), Registered {area, std::move(entry)});
    }
}

QIcon icon(std::string_view symbol)
{
    auto& shared = table();
    auto found = shared.bySymbol.find(symbol);
    if (found == shared.bySymbol.end()) {
        if (shared.unknownSet.emplace(symbol).second) {
            shared.unknown.emplace_back(symbol);
            logLine(KelvorPlatform::LogLevel::error, "no icon is mapped for the symbol \"" + std::string(symbol) + "\"");
        }
        return placeholder();
    }
    const QString name = QString::fromStdString(found->second.entry.themeName);
    if (!QIcon::hasThemeIcon(name)) {
        logLine(KelvorPlatform::LogLevel::error, "the icon theme has no icon " + found->second.entry.themeName);
        return placeholder();
    }
    return QIcon(new TintedEngine(QIcon::fromTheme(name)));
}

std::vector<Registered> registered()
{
    std::vector<Registered> all;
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
    for (const QByteArray& dir : dataDirs.split(':')) {
        if (!dir.isEmpty())
            wanted << QString::fromLocal8Bit(dir) + QStringLiteral("/icons");
    }
    for (const QString& path : wanted) {
        if (!paths.contains(path))
            paths << path;
    }
    QIcon::setThemeSearchPaths(paths);
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
        QIcon::setThemeName(QStringLiteral("Adwaita"));
    QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
}

} // namespace KelvorTrevix::ui::Icons
